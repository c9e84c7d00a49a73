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

class SaveLoadData {
public:
    // Bound to the device by the start-up load (first five characters of
    // the device identifier). Before that the default from
    // content/config/save.json stands in.
    static inline std::string khoaBiMat;

    // Every character a saved value can hold: digits, letters and ";-._:".
    static const std::array<std::string, 67> banKyTu;

    // Reads "defaultKey" from <contentDir>/config/save.json into khoaBiMat.
    // A missing or malformed file is logged as an error naming the file and
    // field; the key then stays empty (copies are written unscrambled but
    // still checked, so nothing is lost). Returns whether the key was read.
    static bool LoadSettings(const std::string& contentDir);

    static void SaveData(const std::string& varName, const std::string& data, bool MaHoa);
    static std::string LoadData(const std::string& varName, bool MaHoa);
    static void DeleteVar(const std::string& varName);

    static std::string MaHoaVigenere(const std::string& banro, const std::string& khoa);
    static std::string GiaiMaVigenere(const std::string& banma, const std::string& khoa);

    // Index of a one-character text in the alphabet, -1 when it is not there.
    static int IndexOf(char c);
};
