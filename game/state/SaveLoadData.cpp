/*
 * Keeps a saved value as two preference entries, the plain text and a scrambled copy, and compares
 * them on load when both are there. Scrambling and unscrambling take their shifts from the same
 * helper and differ only in adding or subtracting them. The key is shared static state, so a copy
 * has to be read under the key it was written with. LoadSettings fills that key from the config
 * file, using rules that are also registered as a content check.
 */
#include "game/state/SaveLoadData.h"

#include <filesystem>
#include <optional>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"

// Our own order; changing it makes every existing save unreadable.
const std::array<std::string, 67> SaveLoadData::banKyTu = {
    "f", "j", "V", "2", "3", "s", "n", "S", "T", "z", "8", "c", "y", "x", "D", "e", "4",
    "N", "O", "0", "u", "w", "H", "9", "h", "7", ".", "k", "d", "G", "r", "M", "Z", "i",
    "W", "v", "q", ":", "b", "L", "-", "5", "Y", "P", "1", "l", "X", "F", "R", "t", "B",
    "I", ";", "p", "U", "C", "o", "m", "g", "Q", "a", "J", "6", "_", "E", "A", "K"};

namespace {

constexpr int kAlphabetSize = static_cast<int>(std::tuple_size_v<decltype(SaveLoadData::banKyTu)>);

// One shift per text position from the key fitted to the text's length.
// Key characters outside the alphabet give no shift, so the shifts after
// them move forward and the tail stays 0.
std::vector<int> Shifts(const std::string& khoa, size_t length) {
    std::vector<int> shift(length, 0);
    if (khoa.empty()) return shift;  // no key: nothing to shift by
    std::string fitted;
    if (khoa.size() >= length) {
        fitted = khoa.substr(0, length);
    } else {
        // Whole repeats first, then the remainder: a key "abc" for 7 characters becomes "abcabca".
        fitted.reserve(length);
        for (size_t i = 0; i < length / khoa.size(); ++i) fitted += khoa;
        fitted += khoa.substr(0, length % khoa.size());
    }
    // `next` moves only on a valid character: "j#Vj" gives the shifts 1, 2, 1, 0.
    size_t next = 0;
    for (char c : fitted) {
        int index = SaveLoadData::IndexOf(c);
        if (index >= 0) shift[next++] = index;
    }
    return shift;
}

}  // namespace

// Compares the first character of each entry, and the first match wins, so the entries must stay
// distinct or a text would not survive the round trip.
int SaveLoadData::IndexOf(char c) {
    for (int i = 0; i < kAlphabetSize; ++i)
        if (banKyTu[static_cast<size_t>(i)][0] == c) return i;
    return -1;
}

// With key "V2" the shifts are 2 and 3, so "10" (indices 44 and 19) becomes indices 46 and 22,
// "XH". The modulo wraps the end: "K" (66) shifted by 2 gives index 1, "j".
std::string SaveLoadData::MaHoaVigenere(const std::string& banro, const std::string& khoa) {
    std::vector<int> shift = Shifts(khoa, banro.size());
    std::string out;
    out.reserve(banro.size());
    for (size_t i = 0; i < banro.size(); ++i) {
        int j = IndexOf(banro[i]);
        if (j < 0) continue;  // dropped: the copy will not match and the value is refused on load
        out += banKyTu[static_cast<size_t>((shift[i] + j) % kAlphabetSize)];
    }
    return out;
}

std::string SaveLoadData::GiaiMaVigenere(const std::string& banma, const std::string& khoa) {
    std::vector<int> shift = Shifts(khoa, banma.size());
    std::string out;
    out.reserve(banma.size());
    for (size_t i = 0; i < banma.size(); ++i) {
        int j = IndexOf(banma[i]);
        if (j < 0) continue;
        int k = j - shift[i];
        // Both indices lie in 0 to 66, so the difference is at least -66 and one addition is
        // enough: "j" (1) less 2 is -1, which becomes 66, "K".
        if (k < 0) k += kAlphabetSize;
        out += banKyTu[static_cast<size_t>(k)];
    }
    return out;
}

// Use the same MaHoa for a key throughout: a save without it leaves an older copy in place, and a
// later checked load would compare against that.
void SaveLoadData::SaveData(const std::string& varName, const std::string& data, bool MaHoa) {
    auto& prefs = eng::Preferences::Get();
    prefs.SetString(varName, data);
    if (MaHoa) prefs.SetString(varName + "mh", MaHoaVigenere(data, khoaBiMat));
    prefs.Save();
}

std::string SaveLoadData::LoadData(const std::string& varName, bool MaHoa) {
    const auto& prefs = eng::Preferences::Get();
    std::string plain = prefs.GetString(varName);
    if (!MaHoa) return plain;
    std::string copy = prefs.GetString(varName + "mh");
    // With no copy there is nothing to compare, so the plain text is returned as it stands.
    if (plain.empty() || copy.empty()) return plain;
    return plain == GiaiMaVigenere(copy, khoaBiMat) ? plain : std::string();
}

void SaveLoadData::DeleteVar(const std::string& varName) {
    auto& prefs = eng::Preferences::Get();
    prefs.DeleteKey(varName);
    prefs.DeleteKey(varName + "mh");
    prefs.Save();
}

// The output pointers may each be null, and `key` is written only once the settings are accepted.
bool SaveLoadData::ReadSettings(const nlohmann::json& j, const std::string& displayName, std::string* key,
                                std::string* error, std::vector<std::string>* warnings) {
    // The order matters: the type and presence tests must come before the indexing and the
    // conversion to text, which rely on them.
    if (!j.is_object() || !j.contains("defaultKey") || !j["defaultKey"].is_string() ||
        j["defaultKey"].get<std::string>().empty()) {
        if (error) *error = displayName + ": field \"defaultKey\" must be a non-empty text";
        return false;
    }
    const std::string value = j["defaultKey"].get<std::string>();
    if (warnings) {
        for (char c : value)
            if (IndexOf(c) < 0)
                warnings->push_back(displayName + ": field \"defaultKey\": character '" + std::string(1, c) +
                                    "' is not in the save alphabet and adds no scrambling");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "defaultKey") warnings->push_back(displayName + ": unknown field \"" + it.key() + "\" ignored");
    }
    if (key) *key = value;
    return true;
}

bool SaveLoadData::LoadSettings(const std::string& contentDir, std::string* error) {
    const std::string displayName = "config/save.json";
    const std::string file = (std::filesystem::path(contentDir) / displayName).string();
    auto fail = [&](const std::string& message) {
        // Clears any earlier key, so a failed load leaves the empty key and its zero shifts.
        khoaBiMat.clear();
        if (error) *error = message;
        else eng::Log::Error(message);
        return false;
    };
    std::string why;
    std::optional<eng::Json> j = eng::ReadJsonFile(file, displayName, why);
    if (!j) {
        // A file that exists but cannot be read or parsed keeps its own message; the hint about
        // the required field is added only when the file is absent.
        if (std::filesystem::exists(file)) return fail(why);
        return fail(why + "; field \"defaultKey\" is required. Saves made before the device key is set are not scrambled.");
    }
    std::string key;
    std::vector<std::string> warnings;
    if (!ReadSettings(*j, displayName, &key, &why, &warnings)) return fail(why);
    for (const std::string& w : warnings) eng::Log::Warning(w);
    khoaBiMat = key;
    return true;
}

namespace {
// The content check refuses the save settings the start-up refuses.
const bool settingsCheckRegistered = [] {
    // Runs during static initialisation. Null is passed for the key and the warnings, so checking
    // content leaves khoaBiMat untouched.
    eng::Content::RegisterConfigCheck("save", [](const eng::Json& j, const std::string& displayName, std::string* error) {
        return SaveLoadData::ReadSettings(j, displayName, nullptr, error, nullptr);
    });
    return true;
}();
}  // namespace
