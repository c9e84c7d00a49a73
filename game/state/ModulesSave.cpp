// The persistence operations of the game state store: one save per saved
// value, the settings save, the launch counter and the start-up load.
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "game/services/AllLanguages.h"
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
int ReadInt(const std::string& key, const std::string& fallback) { return Modules::IntParseFast(Read(key, fallback)); }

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

void Modules::SaveScore() { Save("SaveScore", eng::RoundToInt(totalScore)); }
void Modules::SaveCoin() { Save("SaveCoin", totalCoin); }
void Modules::SaveKey() { Save("SaveKey", totalKey); }
void Modules::SaveSkis() { Save("SaveSkis", totalSkis); }
void Modules::SaveHeadStart() { Save("SaveHeadStart", totalHeadStart); }
void Modules::SaveScoreBooster() { Save("SaveScoreBooster", totalScoreBooster); }
void Modules::SaveBodyHero() { Save("SaveBodyHero", codeHeroUse); }
void Modules::SaveSkisHero() { Save("SaveSkisHero", codeSkisUse); }
void Modules::SaveLevelPower() { Save("SaveLevelPower", levelUpgradePower); }
void Modules::SaveLevelMagnet() { Save("SaveLevelMagnet", levelUpgradeMagnet); }
void Modules::SaveLevelRocket() { Save("SaveLevelRocket", levelUpgradeRocket); }
void Modules::SaveLevelXPoint() { Save("SaveLevelXPoint", levelUpgradeXPoint); }
void Modules::SaveLevelCable() { Save("SaveLevelCable", levelUpgradeCable); }
void Modules::SaveLevelSkis() { Save("SaveLevelSkis", levelUpgradeSkis); }
void Modules::SaveListHeroUnlock() { Save("SaveHeroUnlock", JoinCodes(listHeroUnlock)); }
void Modules::SaveListSkisUnlock() { Save("SaveSkisUnlock", JoinCodes(listSkisUnlock)); }
void Modules::SaveDataMissions() { Save("SaveDataMissions", dataMissionsUse); }
void Modules::SaveDataChallenge() { Save("SaveDataChallenge", dataChallengeUse); }
void Modules::SaveDataMissionsOld() { Save("SaveDataMissionsOld", dataMissionsOld); }
void Modules::SaveDataChallengeOld() { Save("SaveDataChallengeOld", dataChallengeOld); }
void Modules::SaveCheckLanguage() { Save("SaveCheckLanguage", autoCheckLang); }
void Modules::SaveRateGame() { Save("SaveRateGame", clickRate); }
void Modules::SaveIndexTypeTerrain() { Save("SaveIndexTypeTerrain", indexTypeTerrain); }
void Modules::SaveIndexRunTerrain() { Save("SaveIndexRunTerrain", indexRunTerrain); }
void Modules::SaveCodeRunTerrain() { Save("SaveCodeRunTerrain", listCodeTerrain); }
void Modules::SavePointRunTerrain() { Save("SavePointRunTerrain", FormatThousandths(pointRunTerrain)); }
void Modules::SavePointHeroTerrain() { Save("SavePointHeroTerrain", FormatThousandths(pointHeroTerrain)); }

void Modules::SaveSettingValue() {
    const auto& codes = AllLanguages::listLangShort;
    if (indexLanguage >= 0 && indexLanguage < static_cast<int>(codes.size())) {
        Save("SaveSetLanguage", codes[static_cast<size_t>(indexLanguage)]);
    } else {
        // Keep the last good language rather than store a code that does not exist.
        eng::Log::Error("SaveSettingValue: indexLanguage ", indexLanguage, " is not one of the ", codes.size(),
                        " languages; \"SaveSetLanguage\" left as it was");
    }
    Save("SaveSetVolumeBG", volumeBackground);
    Save("SaveSetVolumeAT", volumeAction);
    Save("SaveReducedEffect", reducedEffect);
    Save("SaveSensitivity", valueSensitivity);
    Save("SaveCountryEnemy", countryEnemy);
    Save("SaveCurvedEarth", CurvedEarth);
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

    // The stored best score is a whole number; so is the fallback, so that
    // a reload after a fractional best score parses the same way.
    totalScore = static_cast<float>(ReadInt("SaveScore", std::to_string(eng::RoundToInt(totalScore))));

    totalCoin = ReadInt("SaveCoin", "0");
    totalKey = ReadInt("SaveKey", "0");
    totalSkis = ReadInt("SaveSkis", "5");
    totalHeadStart = ReadInt("SaveHeadStart", "3");
    totalScoreBooster = ReadInt("SaveScoreBooster", "0");

    codeHeroUse = Read("SaveBodyHero", "001");
    codeSkisUse = Read("SaveSkisHero", "001");

    levelUpgradeRocket = ReadInt("SaveLevelRocket", "0");
    levelUpgradePower = ReadInt("SaveLevelPower", "0");
    levelUpgradeMagnet = ReadInt("SaveLevelMagnet", "0");
    levelUpgradeXPoint = ReadInt("SaveLevelXPoint", "0");
    levelUpgradeCable = ReadInt("SaveLevelCable", "0");
    levelUpgradeSkis = ReadInt("SaveLevelSkis", "0");

    listHeroUnlock = SplitCodes(Read("SaveHeroUnlock", "001"));
    listSkisUnlock = SplitCodes(Read("SaveSkisUnlock", "001"));

    // Language: the device's, once, if the game has it; else the saved one.
    const auto& support = AllLanguages::listSupport;
    autoCheckLang = ReadInt("SaveCheckLanguage", "1");
    bool settled = false;
    if (autoCheckLang == 1) {
        int index = AllLanguages::IndexOfShort(LanguageCode(eng::Device::Language()));
        if (index >= 0 && static_cast<size_t>(index) < support.size() && support[static_cast<size_t>(index)]) {
            indexLanguage = index;
            autoCheckLang = 0;
            SaveCheckLanguage();
            SaveSettingValue();
            settled = true;
        }
    }
    if (!settled) {
        int index = AllLanguages::IndexOfShort(Read("SaveSetLanguage", "EN"));
        if (index < 0) index = 0;
        if (static_cast<size_t>(index) < support.size() && support[static_cast<size_t>(index)]) indexLanguage = index;
    }
    if (indexLanguage < 0) indexLanguage = 0;

    volumeBackground = ReadInt("SaveSetVolumeBG", "1");
    volumeAction = ReadInt("SaveSetVolumeAT", "1");
    reducedEffect = ReadInt("SaveReducedEffect", "0");
    valueSensitivity = ReadInt("SaveSensitivity", "60");
    countryEnemy = ReadInt("SaveCountryEnemy", "1");
    CurvedEarth = ReadInt("SaveCurvedEarth", "1");
    clickRate = ReadInt("SaveRateGame", "0");

    // A new save format invalidates the remembered track position (the
    // hero's height on it is kept).
    auto& prefs = eng::Preferences::Get();
    if (prefs.GetInt("SaveVersionCode", 0) != versionCode) {
        prefs.SetInt("SaveVersionCode", versionCode);
        SaveLoadData::DeleteVar("SaveIndexTypeTerrain");
        SaveLoadData::DeleteVar("SaveIndexRunTerrain");
        SaveLoadData::DeleteVar("SavePointRunTerrain");
        SaveLoadData::DeleteVar("SaveCodeRunTerrain");
    }

    indexTypeTerrain = ReadInt("SaveIndexTypeTerrain", "0");
    indexRunTerrain = ReadInt("SaveIndexRunTerrain", "0");
    pointRunTerrain = ParseThousandths(Read("SavePointRunTerrain", "0"));
    pointHeroTerrain = ParseThousandths(Read("SavePointHeroTerrain", "0"));
    listCodeTerrain = SaveLoadData::LoadData("SaveCodeRunTerrain", true);

    // A new day brings new missions and a new challenge.
    const DateTime today = GameClock::Now();
    std::vector<std::string> oldDay = SplitCodes(Read("SaveOldDay", "1;1;2000"));
    bool sameDay = oldDay.size() >= 3 && IntParseFast(oldDay[0]) == today.day && IntParseFast(oldDay[1]) == today.month &&
                   IntParseFast(oldDay[2]) == today.year;
    newMissions = newChallenge = !sameDay;
    if (!sameDay)
        Save("SaveOldDay", std::to_string(today.day) + ";" + std::to_string(today.month) + ";" + std::to_string(today.year));

    dataMissionsUse = SaveLoadData::LoadData("SaveDataMissions", true);
    dataChallengeUse = SaveLoadData::LoadData("SaveDataChallenge", true);
    dataMissionsOld = SaveLoadData::LoadData("SaveDataMissionsOld", true);
    dataChallengeOld = SaveLoadData::LoadData("SaveDataChallengeOld", true);
}
