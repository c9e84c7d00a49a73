// The persistence operations of the game state store: one save per saved
// value, the settings save, the launch counter and the start-up load.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <type_traits>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "game/state/GameClock.h"
#include "game/state/Modules.h"
#include "game/state/SaveLoadData.h"

namespace {

void Save(const std::string& key, const std::string& value) { SaveLoadData::SaveData(key, value, true); }
void Save(const std::string& key, int value) { Save(key, std::to_string(value)); }

// Reads a scrambled value, taking `fallback` when nothing valid is stored.
std::string Read(const std::string& key, const std::string& fallback) {
    std::string s = SaveLoadData::LoadData(key, true);
    return s.empty() ? fallback : s;
}

// When each saved value is read at start-up (LoadDataSave's order).
enum class Group { progress, language, settings, track, goals };

// Every value the store saves under a key of its own, in one place: the
// field, the text it starts from when nothing valid is stored, and its
// stored form by the field's type: an int as its digits, a text as it is,
// a code list joined by ';', a float in thousandths (the best score: a
// whole number, its fallback the current score). The key is the one marked
// on the field in the store's reflection table (ENG_SSAVED in Modules.h).
// The saves and the load both go through this table; the keys and forms are
// the game's saved format and must not change.
struct SavedField {
    const char* name;   // the field's name in the store's table
    std::variant<int*, std::string*, std::vector<std::string>*, float*> field;
    const char* fallback;
    Group group;
    bool setting = false;          // saved with the settings (SaveSettingValue)
    bool dropOnNewFormat = false;  // forgotten when the save format changes
};

// A row: the field's name (for its key) and address, from one mention.
#define SAVED(field, ...) SavedField{#field, &Modules::field, __VA_ARGS__}
const SavedField kSaved[] = {
    SAVED(totalScore, nullptr, Group::progress),
    SAVED(totalCoin, "0", Group::progress),
    SAVED(totalKey, "0", Group::progress),
    SAVED(totalSkis, "5", Group::progress),
    SAVED(totalHeadStart, "3", Group::progress),
    SAVED(totalScoreBooster, "0", Group::progress),
    SAVED(codeHeroUse, "001", Group::progress),
    SAVED(codeSkisUse, "001", Group::progress),
    SAVED(levelUpgradeRocket, "0", Group::progress),
    SAVED(levelUpgradePower, "0", Group::progress),
    SAVED(levelUpgradeMagnet, "0", Group::progress),
    SAVED(levelUpgradeXPoint, "0", Group::progress),
    SAVED(levelUpgradeCable, "0", Group::progress),
    SAVED(levelUpgradeSkis, "0", Group::progress),
    SAVED(listHeroUnlock, "001", Group::progress),
    SAVED(listSkisUnlock, "001", Group::progress),
    SAVED(autoCheckLang, "1", Group::language),
    SAVED(volumeBackground, "1", Group::settings, true),
    SAVED(volumeAction, "1", Group::settings, true),
    SAVED(reducedEffect, "0", Group::settings, true),
    SAVED(valueSensitivity, "60", Group::settings, true),
    SAVED(countryEnemy, "1", Group::settings, true),
    SAVED(CurvedEarth, "1", Group::settings, true),
    SAVED(clickRate, "0", Group::settings),
    SAVED(indexTypeTerrain, "0", Group::track, false, true),
    SAVED(indexRunTerrain, "0", Group::track, false, true),
    SAVED(pointRunTerrain, "0", Group::track, false, true),
    SAVED(pointHeroTerrain, "0", Group::track),
    SAVED(listCodeTerrain, "", Group::track, false, true),
    SAVED(dataMissionsUse, "", Group::goals),
    SAVED(dataChallengeUse, "", Group::goals),
    SAVED(dataMissionsOld, "", Group::goals),
    SAVED(dataChallengeOld, "", Group::goals),
};
#undef SAVED

// Index of a two-letter code in the text table's codes, -1 when it is not there.
int IndexOfLanguage(const std::string& code) {
    if (!Modules::languageCodes) return -1;
    const auto& codes = *Modules::languageCodes;
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return static_cast<int>(i);
    return -1;
}

bool IsBestScore(const SavedField& f) { return f.fallback == nullptr; }

// The preference key marked on the field. A saved field without one is a
// mistake in the tables, caught by the tests of every save; saving it under
// no key would lose it, so the game stops at once instead.
const std::string& KeyOf(const SavedField& f) {
    static std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        const eng::StaticTable* table = eng::TypeRegistry::FindStatics("Modules");
        for (const SavedField& s : kSaved) {
            const eng::FieldInfo* info = table ? table->FindField(s.name) : nullptr;
            if (!info || info->prefKey.empty()) {
                std::cerr << "quorvex: Modules." << s.name << " is saved but has no key in its table\n";
                std::abort();
            }
            out.push_back(info->prefKey);
        }
        return out;
    }();
    return keys[static_cast<size_t>(&f - kSaved)];
}

void Store(const SavedField& f) {
    std::visit(
        [&](auto* field) {
            using T = std::remove_pointer_t<decltype(field)>;
            if constexpr (std::is_same_v<T, int>) Save(KeyOf(f), *field);
            else if constexpr (std::is_same_v<T, std::string>) Save(KeyOf(f), *field);
            else if constexpr (std::is_same_v<T, std::vector<std::string>>) Save(KeyOf(f), Modules::JoinCodes(*field));
            else if (IsBestScore(f)) Save(KeyOf(f), eng::RoundToInt(*field));
            else Save(KeyOf(f), Modules::FormatThousandths(*field));
        },
        f.field);
}

void Load(const SavedField& f) {
    std::visit(
        [&](auto* field) {
            using T = std::remove_pointer_t<decltype(field)>;
            if constexpr (std::is_same_v<T, int>) {
                *field = Modules::IntParseFast(Read(KeyOf(f), f.fallback));
            } else if constexpr (std::is_same_v<T, std::string>) {
                *field = Read(KeyOf(f), f.fallback);
            } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                *field = Modules::SplitCodes(Read(KeyOf(f), f.fallback));
            } else if (IsBestScore(f)) {
                // The stored best score is a whole number; so is the fallback,
                // so a reload after a fractional best score parses the same way.
                *field = static_cast<float>(Modules::IntParseFast(Read(KeyOf(f), std::to_string(eng::RoundToInt(*field)))));
            } else {
                *field = Modules::ParseThousandths(Read(KeyOf(f), f.fallback));
            }
        },
        f.field);
}

template <class T> const SavedField& EntryOf(const T* field) {
    for (const SavedField& f : kSaved)
        if (const auto* p = std::get_if<T*>(&f.field); p && *p == field) return f;
    // Every save function names a field of the table; reaching here is a
    // programming mistake caught by the tests of every save.
    std::abort();
}

template <class T> void SaveField(const T* field) { Store(EntryOf(field)); }

void LoadGroup(Group group) {
    for (const SavedField& f : kSaved)
        if (f.group == group) Load(f);
}

}  // namespace

int Modules::IntParseFast(const std::string& value) {
    // Unsigned so that a text longer than an int wraps instead of being
    // undefined; the cast back is the usual two's-complement wrap.
    std::uint32_t v = 0;
    for (char c : value)
        v = v * 10u + static_cast<std::uint32_t>(static_cast<int>(static_cast<unsigned char>(c)) - 48);
    return static_cast<int>(v);
}

std::string Modules::FormatThousandths(float value) {
    // Anything the load could not read back (beyond an int of thousandths)
    // is clamped; a track offset never comes near it.
    double scaled = static_cast<double>(value) * 1000.0;
    if (std::isnan(scaled)) return "0";
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (scaled < lo) scaled = lo;
    if (scaled > hi) scaled = hi;
    return std::to_string(eng::RoundToLong(scaled));
}

float Modules::ParseThousandths(const std::string& text) {
    bool negative = !text.empty() && text[0] == '-';
    std::string digits;
    digits.reserve(text.size());
    for (char c : text)
        if (!negative || c != '-') digits += c;
    float v = static_cast<float>(IntParseFast(digits)) / 1000.0f;
    return negative ? -v : v;
}

std::string Modules::JoinCodes(const std::vector<std::string>& codes) {
    std::string out;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i) out += ';';
        out += codes[i];
    }
    return out;
}

std::vector<std::string> Modules::SplitCodes(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ';') parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

std::string Modules::LanguageCode(eng::SystemLanguage language) {
    using L = eng::SystemLanguage;
    switch (language) {
        case L::Afrikaans: return "ZA";
        case L::Arabic: return "SA";
        case L::Basque: return "US";
        case L::Belarusian: return "BY";
        case L::Bulgarian: return "BJ";
        case L::Catalan: return "ES";
        case L::Chinese: return "CN";
        case L::Czech: return "HK";
        case L::Danish: return "DK";
        case L::Dutch: return "BE";
        case L::English: return "US";  // not "EN": an English device keeps the saved or default language
        case L::Estonian: return "EE";
        case L::Faroese: return "FU";
        case L::Finnish: return "FI";
        case L::French: return "FR";
        case L::German: return "DE";
        case L::Greek: return "JR";
        case L::Hebrew: return "IL";
        case L::Hungarian: return "HU";
        case L::Icelandic: return "IS";
        case L::Indonesian: return "ID";
        case L::Italian: return "IT";
        case L::Japanese: return "JP";
        case L::Korean: return "KR";
        case L::Latvian: return "LV";
        case L::Lithuanian: return "LT";
        case L::Norwegian: return "NO";
        case L::Polish: return "PL";
        case L::Portuguese: return "PT";
        case L::Romanian: return "RO";
        case L::Russian: return "RU";
        case L::SerboCroatian: return "SP";
        case L::Slovak: return "SK";
        case L::Slovenian: return "SI";
        case L::Spanish: return "ES";
        case L::Swedish: return "SE";
        case L::Thai: return "TH";
        case L::Turkish: return "TR";
        case L::Ukrainian: return "UA";
        case L::Vietnamese: return "VN";
        case L::ChineseSimplified: return "CN";
        case L::ChineseTraditional: return "CN";
        case L::Unknown: return "Null";
    }
    return "Null";
}

// ---- one save per value ----------------------------------------------------

void Modules::SaveScore() { SaveField(&totalScore); }
void Modules::SaveCoin() { SaveField(&totalCoin); }
void Modules::SaveKey() { SaveField(&totalKey); }
void Modules::SaveSkis() { SaveField(&totalSkis); }
void Modules::SaveHeadStart() { SaveField(&totalHeadStart); }
void Modules::SaveScoreBooster() { SaveField(&totalScoreBooster); }
void Modules::SaveBodyHero() { SaveField(&codeHeroUse); }
void Modules::SaveSkisHero() { SaveField(&codeSkisUse); }
void Modules::SaveLevelPower() { SaveField(&levelUpgradePower); }
void Modules::SaveLevelMagnet() { SaveField(&levelUpgradeMagnet); }
void Modules::SaveLevelRocket() { SaveField(&levelUpgradeRocket); }
void Modules::SaveLevelXPoint() { SaveField(&levelUpgradeXPoint); }
void Modules::SaveLevelCable() { SaveField(&levelUpgradeCable); }
void Modules::SaveLevelSkis() { SaveField(&levelUpgradeSkis); }
void Modules::SaveListHeroUnlock() { SaveField(&listHeroUnlock); }
void Modules::SaveListSkisUnlock() { SaveField(&listSkisUnlock); }
void Modules::SaveDataMissions() { SaveField(&dataMissionsUse); }
void Modules::SaveDataChallenge() { SaveField(&dataChallengeUse); }
void Modules::SaveDataMissionsOld() { SaveField(&dataMissionsOld); }
void Modules::SaveDataChallengeOld() { SaveField(&dataChallengeOld); }
void Modules::SaveCheckLanguage() { SaveField(&autoCheckLang); }
void Modules::SaveRateGame() { SaveField(&clickRate); }
void Modules::SaveIndexTypeTerrain() { SaveField(&indexTypeTerrain); }
void Modules::SaveIndexRunTerrain() { SaveField(&indexRunTerrain); }
void Modules::SaveCodeRunTerrain() { SaveField(&listCodeTerrain); }
void Modules::SavePointRunTerrain() { SaveField(&pointRunTerrain); }
void Modules::SavePointHeroTerrain() { SaveField(&pointHeroTerrain); }

void Modules::SaveSettingValue() {
    static const std::vector<std::string> none;
    const auto& codes = languageCodes ? *languageCodes : none;
    if (indexLanguage >= 0 && indexLanguage < static_cast<int>(codes.size())) {
        Save("SaveSetLanguage", codes[static_cast<size_t>(indexLanguage)]);
    } else {
        // Keep the last good language rather than store a code that does not exist.
        eng::Log::Error("SaveSettingValue: indexLanguage ", indexLanguage, " is not one of the ", codes.size(),
                        " languages; \"SaveSetLanguage\" left as it was");
    }
    for (const SavedField& f : kSaved)
        if (f.setting) Store(f);
}

// ---- time stamps -------------------------------------------------------------

void Modules::SaveNewDateTime(const std::string& firstSave) {
    DateTime now = GameClock::Now();
    auto& prefs = eng::Preferences::Get();
    prefs.SetInt(firstSave + "Year", now.year);
    prefs.SetInt(firstSave + "Month", now.month);
    prefs.SetInt(firstSave + "Day", now.day);
    prefs.SetInt(firstSave + "Hour", now.hour);
    prefs.SetInt(firstSave + "Minute", now.minute);
    prefs.SetInt(firstSave + "Second", now.second);
    prefs.Save();
}

DateTime Modules::LoadOldDateTime(const std::string& firstSave) {
    const DateTime now = GameClock::Now();
    const auto& prefs = eng::Preferences::Get();
    // A component never stamped reads as now.
    auto part = [&](const char* name, int current) {
        auto raw = prefs.GetRaw(firstSave + name);
        return raw && std::holds_alternative<int>(*raw) ? std::get<int>(*raw) : current;
    };
    DateTime t;
    t.year = part("Year", now.year);
    t.month = part("Month", now.month);
    t.day = part("Day", now.day);
    t.hour = part("Hour", now.hour);
    t.minute = part("Minute", now.minute);
    t.second = part("Second", now.second);
    return t;
}

// ---- start-up --------------------------------------------------------------------

void Modules::CountLaunch() {
    auto& prefs = eng::Preferences::Get();
    totalUseGame = prefs.GetInt("SaveTotalUseGame", 0);
    if (totalUseGame == 0) {
        SaveNewDateTime("GetSkis");
        SaveNewDateTime("GetKey");
    }
    // Compared before adding so that a hand-edited huge count cannot overflow.
    totalUseGame = totalUseGame >= 1000 ? 1000 : totalUseGame + 1;
    prefs.SetInt("SaveTotalUseGame", totalUseGame);
    prefs.Save();
}

void Modules::LoadDataSave() {
    // Bind the scrambled copies to this device.
    SaveLoadData::khoaBiMat = eng::Device::UniqueIdentifier().substr(0, 5);

    LoadGroup(Group::progress);

    // Language: the device's, once, if the game has it; else the saved one.
    static const std::vector<bool> noSupport;
    const auto& support = languageSupport ? *languageSupport : noSupport;
    LoadGroup(Group::language);
    bool settled = false;
    if (autoCheckLang == 1) {
        int index = IndexOfLanguage(LanguageCode(eng::Device::Language()));
        if (index >= 0 && static_cast<size_t>(index) < support.size() && support[static_cast<size_t>(index)]) {
            indexLanguage = index;
            autoCheckLang = 0;
            SaveCheckLanguage();
            SaveSettingValue();
            settled = true;
        }
    }
    if (!settled) {
        int index = IndexOfLanguage(Read("SaveSetLanguage", "EN"));
        if (index < 0) index = 0;
        if (static_cast<size_t>(index) < support.size() && support[static_cast<size_t>(index)]) indexLanguage = index;
    }
    if (indexLanguage < 0) indexLanguage = 0;

    LoadGroup(Group::settings);

    // A new save format invalidates the remembered track position (the
    // hero's height on it is kept).
    auto& prefs = eng::Preferences::Get();
    if (prefs.GetInt("SaveVersionCode", 0) != versionCode) {
        prefs.SetInt("SaveVersionCode", versionCode);
        for (const SavedField& f : kSaved)
            if (f.dropOnNewFormat) SaveLoadData::DeleteVar(KeyOf(f));
    }

    LoadGroup(Group::track);

    // A new day brings new missions and a new challenge.
    const DateTime today = GameClock::Now();
    std::vector<std::string> oldDay = SplitCodes(Read("SaveOldDay", "1;1;2000"));
    bool sameDay = oldDay.size() >= 3 && IntParseFast(oldDay[0]) == today.day && IntParseFast(oldDay[1]) == today.month &&
                   IntParseFast(oldDay[2]) == today.year;
    newMissions = newChallenge = !sameDay;
    if (!sameDay)
        Save("SaveOldDay", std::to_string(today.day) + ";" + std::to_string(today.month) + ";" + std::to_string(today.year));

    LoadGroup(Group::goals);
}
