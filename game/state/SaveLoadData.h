#pragma once
// The scrambled save layer. A value is stored as plain text under its key
// and, scrambled with a per-device key, under the key + "mh"; a value whose
// copy no longer matches it (edited by hand, copied from another device) is
// read as empty so the caller falls back to its default.
//
// The scrambling is a Vigenere cipher over a private 67-character alphabet.
// It deters casual editing of the save file; it is not encryption.
#include <array>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class SaveLoadData {
public:
    // Bound to the device by the start-up load (first five characters of
    // the device identifier). Before that the default from
    // content/config/save.json stands in.
    static inline std::string khoaBiMat;

    // Every character a saved value can hold: digits, letters and ";-._:".
    static const std::array<std::string, 67> banKyTu;

    // Reads "defaultKey" from <contentDir>/config/save.json into khoaBiMat.
    // A missing or malformed file is an error naming the file (relative to
    // the content folder, with line and column for a syntax error) and the
    // field, given in `error` or logged when there is none; the key then
    // stays empty (copies are written unscrambled but still checked, so
    // nothing is lost). Returns whether the key was read.
    static bool LoadSettings(const std::string& contentDir, std::string* error = nullptr);
    // The rules of the settings themselves: `key` gets "defaultKey",
    // `warnings` what is accepted but suspect. The content check uses them
    // too, so it refuses what the start-up refuses.
    static bool ReadSettings(const nlohmann::json& j, const std::string& displayName, std::string* key, std::string* error,
                             std::vector<std::string>* warnings);

    static void SaveData(const std::string& varName, const std::string& data, bool MaHoa);
    static std::string LoadData(const std::string& varName, bool MaHoa);
    static void DeleteVar(const std::string& varName);

    static std::string MaHoaVigenere(const std::string& banro, const std::string& khoa);
    static std::string GiaiMaVigenere(const std::string& banma, const std::string& khoa);

    // Index of a one-character text in the alphabet, -1 when it is not there.
    static int IndexOf(char c);
};
