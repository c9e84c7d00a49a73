/*
 * Checks how the static game state in Modules becomes stored text and comes back: conversions,
 * load defaults, day change, language choice, launch count and time stamps. The plain tests call
 * converters and tables directly, while the StateTest cases run over a preferences database and a
 * clock that starts at 10:30:00 on 5 March 2024. A typical case sets fields, calls their Save
 * methods, reopens to stand for a new process, launches and compares. Launch both loads the saves
 * and counts the launch. Since the fields are static, a leftover value can look like a loaded one,
 * so several cases change or reset a field before loading.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "game/services/AllLanguages.h"
#include "state/SavedValues.h"
#include "state/StateFixture.h"

using statetest::StateTest;
using Codes = std::vector<std::string>;

// Each character moves the result one decimal place and adds its code minus that of '0', with no
// check that it is a digit. So "1.5" runs 1, then 10 - 2 = 8, then 80 + 5 = 85. A caller whose
// text may hold a sign has to deal with the sign itself.
TEST(IntParseFast, ParsesDigitsAndWrapsLikeA32BitInt) {
    struct Row { const char* text; int expected; const char* why; };
    const Row rows[] = {
        {"", 0, "empty"},
        {"0", 0, ""},
        {"007", 7, "leading zeros"},
        {"123", 123, ""},
        {"2147483647", INT_MAX, "largest int"},
        {"2147483648", INT_MIN, "one past wraps to the smallest"},
        {"4294967296", 0, "2^32 wraps to 0"},
        {"4294967297", 1, ""},
        {"12345678901", -539222987, "12345678901 mod 2^32, read as signed"},
        {"99999999999999999999", 1661992959, "long runs keep wrapping"},
        {"-5", -25, "no sign handling: '-' counts as -3"},
        {"1a", 59, "'a' counts as 49"},
        {"1.5", 85, "'.' counts as -2"},
        {" 7", -153, "' ' counts as -16"},
    };
    for (const Row& r : rows) EXPECT_EQ(Modules::IntParseFast(r.text), r.expected) << '"' << r.text << "\" " << r.why;
}

// The value is multiplied by 1000 and rounded to a whole number, a tie going to the even
// neighbour. The tie rows use fractions that a float holds exactly, such as 0.0625, so that they
// really land on a half.
TEST(StoredForms, ThousandthsRoundHalvesToEven) {
    struct Row { float value; const char* text; };
    const Row rows[] = {
        {-0.25f, "-250"}, {-1.5f, "-1500"}, {12.345f, "12345"}, {0.0f, "0"},
        {0.0625f, "62"},   // 62.5 -> 62
        {0.1875f, "188"},  // 187.5 -> 188
        {-0.00048828125f, "0"},  // rounds to -0: written "0"
    };
    for (const Row& r : rows) EXPECT_EQ(Modules::FormatThousandths(r.value), r.text) << r.value;

    // Reading divides by 1000 again and takes empty text as 0. Two leading minus signs count as
    // one, so "--1500" gives -1.5 and not 1.5.
    struct Back { const char* text; float value; };
    const Back back[] = {{"-1500", -1.5f}, {"250", 0.25f}, {"0", 0.0f}, {"", 0.0f}, {"--1500", -1.5f}, {"-250", -0.25f}};
    for (const Back& b : back) EXPECT_FLOAT_EQ(Modules::ParseThousandths(b.text), b.value) << b.text;
}

TEST(StoredForms, CodeListsJoinAndSplitAtSemicolons) {
    EXPECT_EQ(Modules::JoinCodes({"001", "004"}), "001;004");
    EXPECT_EQ(Modules::JoinCodes({}), "");
    EXPECT_EQ(Modules::JoinCodes({"001"}), "001");
    // Splitting keeps empty pieces, so "001;" yields "001" and an empty code. Code that walks a
    // loaded list must expect empty entries.
    EXPECT_EQ(Modules::SplitCodes("001;;004"), (Codes{"001", "", "004"}));
    EXPECT_EQ(Modules::SplitCodes("001;"), (Codes{"001", ""}));
    EXPECT_EQ(Modules::SplitCodes("001"), (Codes{"001"}));
}

// Several languages can share one code: Catalan and Spanish both give "ES". A code from this table
// need not be one the game offers; "US" and "HK" are not, and the device language test below
// relies on that.
TEST(LanguageCode, FollowsTheGameTable) {
    using L = eng::SystemLanguage;
    struct Row { L language; const char* code; };
    const Row rows[] = {
        {L::English, "US"}, {L::German, "DE"}, {L::Czech, "HK"}, {L::Greek, "JR"}, {L::Catalan, "ES"},
        {L::Spanish, "ES"}, {L::Basque, "US"}, {L::ChineseTraditional, "CN"}, {L::Bulgarian, "BJ"},
        {L::Faroese, "FU"}, {L::Dutch, "BE"}, {L::SerboCroatian, "SP"}, {L::Vietnamese, "VN"}, {L::Unknown, "Null"},
    };
    for (const Row& r : rows) EXPECT_EQ(Modules::LanguageCode(r.language), r.code) << static_cast<int>(r.language);
}

// With an empty store the load replaces the process-start values by its own defaults, which need
// not agree with them.
TEST_F(StateTest, FreshInstallTakesTheLoadDefaults) {
    Launch();
    EXPECT_EQ(Modules::totalCoin, 0);
    EXPECT_EQ(Modules::totalKey, 0);          // process start was 10
    EXPECT_EQ(Modules::totalSkis, 5);
    EXPECT_EQ(Modules::totalHeadStart, 3);    // process start was 0
    EXPECT_EQ(Modules::totalScoreBooster, 0);
    EXPECT_EQ(Modules::totalScore, 100.0f);
    EXPECT_EQ(Modules::codeHeroUse, "001");
    EXPECT_EQ(Modules::codeSkisUse, "001");
    EXPECT_EQ(Modules::listHeroUnlock, Codes{"001"});
    EXPECT_EQ(Modules::listSkisUnlock, Codes{"001"});
    EXPECT_EQ(Modules::indexLanguage, 0);     // English device: "US" is not a game language
    EXPECT_EQ(Modules::autoCheckLang, 1);
    EXPECT_EQ(Modules::volumeBackground, 1);
    EXPECT_EQ(Modules::volumeAction, 1);
    EXPECT_EQ(Modules::reducedEffect, 0);
    EXPECT_EQ(Modules::valueSensitivity, 60);
    EXPECT_EQ(Modules::countryEnemy, 1);
    EXPECT_EQ(Modules::CurvedEarth, 1);
    EXPECT_EQ(Modules::clickRate, 0);
    EXPECT_EQ(Modules::totalUseGame, 1);
    EXPECT_EQ(Modules::listCodeTerrain, "");
    EXPECT_EQ(Modules::dataMissionsUse, "");
    EXPECT_TRUE(Modules::newMissions);
    EXPECT_TRUE(Modules::newChallenge);
    // The launch writes as well as reads: today's date is stored so that the checked read accepts
    // it, while the version is a plain integer.
    EXPECT_EQ(SaveLoadData::LoadData("SaveOldDay", true), "5;3;2024");
    EXPECT_EQ(Prefs().GetInt("SaveVersionCode"), 2);
    EXPECT_EQ(SaveLoadData::khoaBiMat, "a1b2c");  // bound to the device
}

TEST_F(StateTest, DayChangeIsSeenOncePerDay) {
    Launch();
    ASSERT_TRUE(Modules::newMissions);

    Reopen();
    // The clock adds these seconds to 10:30:00, so 13 h 29 min is the last minute of the day and
    // one minute more starts the next.
    eng::Time::realtimeSinceStartup = 13 * 3600 + 29 * 60;  // 23:59 the same day
    Launch();
    EXPECT_FALSE(Modules::newMissions);
    EXPECT_FALSE(Modules::newChallenge);
    EXPECT_EQ(Modules::totalUseGame, 2);

    Reopen();
    eng::Time::realtimeSinceStartup = 13 * 3600 + 30 * 60;  // midnight
    Launch();
    EXPECT_TRUE(Modules::newMissions);
    EXPECT_TRUE(Modules::newChallenge);
    EXPECT_EQ(SaveLoadData::LoadData("SaveOldDay", true), "6;3;2024");

    // The same day of another month or year is another day.
    SaveLoadData::SaveData("SaveOldDay", "6;3;2023", true);
    // The load compares the whole stored date with the clock and then stores today's. Today is now
    // 6;3;2024, so this date differs in the year alone and the next one in the month alone.
    Modules::LoadDataSave();
    EXPECT_TRUE(Modules::newMissions);
    SaveLoadData::SaveData("SaveOldDay", "6;4;2024", true);
    Modules::LoadDataSave();
    EXPECT_TRUE(Modules::newMissions);
    // No date is written by hand before this load, so the flag falls only because the previous
    // load stored today's.
    Modules::LoadDataSave();
    EXPECT_FALSE(Modules::newMissions);
}

// Without the Reopen the static fields would still hold what was just saved, and the comparison
// would pass even if nothing had been read.
TEST_F(StateTest, EverySavedValueSurvivesReopeningTheDatabase) {
    Launch();
    statetest::SaveTheValues();
    Reopen();  // a new process: every field back at its process-start value
    Launch();
    statetest::ExpectTheValues();
}

TEST_F(StateTest, StoredFormsOfTheSaves) {
    // The score is stored as a whole number, not in thousandths like the terrain point. Halves go
    // to the even side here too: 2.5 gives "2" and 3.5 gives "4".
    Modules::totalScore = 2.5f;
    Modules::SaveScore();
    EXPECT_EQ(Prefs().GetString("SaveScore"), "2");
    Modules::totalScore = 3.5f;
    Modules::SaveScore();
    EXPECT_EQ(Prefs().GetString("SaveScore"), "4");

    Modules::pointRunTerrain = -0.25f;
    Modules::SavePointRunTerrain();
    EXPECT_EQ(Prefs().GetString("SavePointRunTerrain"), "-250");

    Modules::listHeroUnlock = {"001", "004"};
    Modules::SaveListHeroUnlock();
    EXPECT_EQ(Prefs().GetString("SaveHeroUnlock"), "001;004");

    Modules::autoCheckLang = 0;
    Modules::SaveCheckLanguage();
    EXPECT_EQ(Prefs().GetString("SaveCheckLanguage"), "0");
    EXPECT_EQ(SaveLoadData::LoadData("SaveCheckLanguage", true), "0");
}

TEST_F(StateTest, LoadReadsTheStoredForms) {
    // Values saved before the load switches khoaBiMat would carry copies made with another key,
    // and the checked load further down would refuse them.
    Modules::LoadDataSave();  // binds the key to the device before writing by hand
    SaveLoadData::SaveData("SavePointRunTerrain", "-1500", true);
    SaveLoadData::SaveData("SaveHeroUnlock", "001;;004", true);
    SaveLoadData::SaveData("SaveScore", "250", true);
    Modules::LoadDataSave();
    EXPECT_FLOAT_EQ(Modules::pointRunTerrain, -1.5f);
    EXPECT_EQ(Modules::listHeroUnlock, (Codes{"001", "", "004"}));
    EXPECT_EQ(Modules::totalScore, 250.0f);
}

TEST_F(StateTest, TamperedOrForeignValuesFallBackToTheirDefaults) {
    Launch();
    Modules::totalSkis = 7;
    Modules::SaveSkis();
    Modules::totalCoin = 300;
    Modules::SaveCoin();
    Prefs().SetString("SaveSkis", "99");       // edited by hand
    Prefs().DeleteKey("SaveCoinmh");           // copy lost: still accepted
    SaveLoadData::khoaBiMat = "zzzzz";         // another device wrote the key count
    SaveLoadData::SaveData("SaveKey", "500", true);

    // The load sets the device key again, so the copy of SaveKey, made under the foreign key, no
    // longer matches and the count falls to 0. The edited 99 gives the default 5, not the earlier
    // 7. The coins keep 300, because a value without a copy is taken as it stands.
    Modules::LoadDataSave();
    EXPECT_EQ(Modules::totalSkis, 5);
    EXPECT_EQ(Modules::totalCoin, 300);
    EXPECT_EQ(Modules::totalKey, 0);
}

TEST_F(StateTest, BestScoreFallsBackToTheCurrentOneAsAWholeNumber) {
    // The fallback here is the field's own current value and not a constant. An empty saved text
    // counts as no score, and 2.5 then comes out as 2.
    Modules::totalScore = 2.5f;  // reload after a fractional best score, saved copy damaged
    SaveLoadData::SaveData("SaveScore", "", true);
    Modules::LoadDataSave();
    EXPECT_EQ(Modules::totalScore, 2.0f);
}

TEST_F(StateTest, NewSaveFormatDropsTheTrackPositionOnce) {
    Launch();
    // Launch has just written version 2, so the number is put back to 1 to make the next launch
    // treat this as a save in the older format.
    Prefs().SetInt("SaveVersionCode", 1);
    Modules::indexTypeTerrain = 2;     Modules::SaveIndexTypeTerrain();
    Modules::indexRunTerrain = 9;      Modules::SaveIndexRunTerrain();
    Modules::pointRunTerrain = 3.5f;   Modules::SavePointRunTerrain();
    Modules::pointHeroTerrain = 1.25f; Modules::SavePointHeroTerrain();
    Modules::listCodeTerrain = "A03";  Modules::SaveCodeRunTerrain();

    Reopen();
    Launch();
    EXPECT_EQ(Prefs().GetInt("SaveVersionCode"), 2);
    // The scrambled copies have to go together with their values, so both names are checked for
    // each key.
    for (const char* key : {"SaveIndexTypeTerrain", "SaveIndexRunTerrain", "SavePointRunTerrain", "SaveCodeRunTerrain"}) {
        EXPECT_FALSE(Prefs().HasKey(key)) << key;
        EXPECT_FALSE(Prefs().HasKey(std::string(key) + "mh")) << key;
    }
    EXPECT_EQ(Modules::indexTypeTerrain, 0);
    EXPECT_EQ(Modules::indexRunTerrain, 0);
    EXPECT_EQ(Modules::pointRunTerrain, 0.0f);
    EXPECT_EQ(Modules::listCodeTerrain, "");
    EXPECT_FLOAT_EQ(Modules::pointHeroTerrain, 1.25f);  // the hero's height is kept

    // Same version now: a position saved afterwards stays.
    Modules::indexRunTerrain = 9;
    Modules::SaveIndexRunTerrain();
    Reopen();
    Launch();
    EXPECT_EQ(Modules::indexRunTerrain, 9);
}

TEST_F(StateTest, DeviceLanguageIsTakenOnceWhenTheGameHasIt) {
    // A device language is taken only if its code is in the game's list; then the index and the
    // settings are saved and autoCheckLang drops to 0. Otherwise the flag stays 1 with index 0,
    // and the empty savedCode means that the checked read finds nothing.
    struct Row { const char* locale; int index; int autoCheck; const char* savedCode; };
    const Row rows[] = {
        {"de_DE.UTF-8", 3, 0, "DE"},
        {"ja_JP", 6, 0, "JP"},
        {"zh_TW", 8, 0, "CN"},
        {"ca_ES", 4, 0, "ES"},     // Catalan maps to Spanish
        {"en_US.UTF-8", 0, 1, ""}, // "US" is no game language: default "EN", nothing saved
        {"cs_CZ", 0, 1, ""},       // Czech maps to "HK"
        {"xx_YY", 0, 1, ""},       // unknown
    };
    for (const Row& r : rows) {
        // Each row has to start as a fresh install on the same test device. Without the reset of
        // the static fields, the index and flag of the row before would carry over.
        Prefs().DeleteAll();
        Prefs().SetDeviceValue("deviceUniqueIdentifier", kDeviceId);
        statetest::ResetStoreToProcessStart();
        eng::Device::SetLanguageOverride(r.locale);
        Launch();
        EXPECT_EQ(Modules::indexLanguage, r.index) << r.locale;
        EXPECT_EQ(Modules::autoCheckLang, r.autoCheck) << r.locale;
        EXPECT_EQ(SaveLoadData::LoadData("SaveSetLanguage", true), r.savedCode) << r.locale;
        if (r.autoCheck == 0) {
            EXPECT_EQ(SaveLoadData::LoadData("SaveCheckLanguage", true), "0") << r.locale;
            // The settings were saved along with it.
            EXPECT_EQ(SaveLoadData::LoadData("SaveSensitivity", true), "60") << r.locale;
        }
    }
}

TEST_F(StateTest, SavedLanguageWinsOnceDetectionIsDone) {
    eng::Device::SetLanguageOverride("de_DE");
    Launch();
    ASSERT_EQ(Modules::indexLanguage, 3);

    // The device still reports German, so the second launch keeps French only because the first
    // one saved autoCheckLang as 0.
    Modules::indexLanguage = 2;  // the player picks French
    Modules::SaveSettingValue();
    Reopen();
    Launch();
    EXPECT_EQ(Modules::indexLanguage, 2);

    SaveLoadData::SaveData("SaveSetLanguage", "XX", true);  // no such language: the first one
    // Set away from 0 so that the result must come from the load: an unknown code gives index 0
    // and does not leave the field as it was.
    Modules::indexLanguage = 5;
    Modules::LoadDataSave();
    EXPECT_EQ(Modules::indexLanguage, 0);
}

TEST_F(StateTest, SettingsSaveWritesSevenKeysAndRefusesAnUnknownLanguage) {
    // 9 is the last valid index. There is no Launch in this test, so the settings not set here are
    // expected at their process-start values.
    Modules::indexLanguage = 9;
    Modules::reducedEffect = 2;
    Modules::SaveSettingValue();
    const std::pair<const char*, const char*> expected[] = {
        {"SaveSetLanguage", "VN"}, {"SaveSetVolumeBG", "1"},  {"SaveSetVolumeAT", "1"}, {"SaveReducedEffect", "2"},
        {"SaveSensitivity", "60"}, {"SaveCountryEnemy", "1"}, {"SaveCurvedEarth", "1"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(SaveLoadData::LoadData(key, true), value) << key;

    std::vector<std::string> errors;
    // The sink writes into a local vector by reference, so the old one is put back before the
    // first ASSERT, which could leave the function early.
    auto old = eng::Log::SetSink([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Error) errors.emplace_back(line);
    });
    // One past the end of the ten languages. The save logs a single error and leaves the stored
    // "VN" alone, but still writes the other settings, as volumeAction going from "1" to "0"
    // shows.
    Modules::indexLanguage = 10;
    Modules::volumeAction = 0;
    Modules::SaveSettingValue();
    eng::Log::SetSink(old);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("indexLanguage 10"), std::string::npos) << errors[0];
    EXPECT_EQ(SaveLoadData::LoadData("SaveSetLanguage", true), "VN");
    EXPECT_EQ(SaveLoadData::LoadData("SaveSetVolumeAT", true), "0");  // the rest is still saved
}

TEST_F(StateTest, LaunchCounterStampsTheFirstLaunchAndStopsAtAThousand) {
    // The first count stamps GetSkis and GetKey with the current time, but not GetCoin. Later
    // counts must leave those stamps alone, which is why the clock is moved two hours on before
    // the second one.
    Modules::CountLaunch();
    EXPECT_EQ(Modules::totalUseGame, 1);
    const DateTime first{2024, 3, 5, 10, 30, 0};
    EXPECT_EQ(Modules::LoadOldDateTime("GetSkis"), first);
    EXPECT_EQ(Modules::LoadOldDateTime("GetKey"), first);
    EXPECT_FALSE(Prefs().HasKey("GetCoinYear"));

    eng::Time::realtimeSinceStartup = 7200;
    Modules::CountLaunch();
    EXPECT_EQ(Modules::totalUseGame, 2);
    EXPECT_EQ(Modules::LoadOldDateTime("GetSkis"), first);  // not stamped again

    struct Row { int stored; int expected; };
    // The limit holds both in the field and in the store. The INT_MAX row covers a stored number
    // to which 1 cannot be added without overflow.
    const Row rows[] = {{998, 999}, {999, 1000}, {1000, 1000}, {INT_MAX, 1000}};
    for (const Row& r : rows) {
        Prefs().SetInt("SaveTotalUseGame", r.stored);
        Modules::CountLaunch();
        EXPECT_EQ(Modules::totalUseGame, r.expected) << r.stored;
        EXPECT_EQ(Prefs().GetInt("SaveTotalUseGame"), r.expected) << r.stored;
    }

    eng::Preferences other;  // flushed: a second reader sees the count
    ASSERT_TRUE(other.Open(DbPath()));
    EXPECT_EQ(other.GetInt("SaveTotalUseGame"), 1000);
    EXPECT_EQ(other.GetInt("GetKeyHour"), 10);
}

TEST_F(StateTest, TimeStampsReadMissingPartsAsNow) {
    Modules::SaveNewDateTime("GetCoin");
    for (const char* part : {"Year", "Month", "Day", "Hour", "Minute", "Second"}) {
        auto raw = Prefs().GetRaw(std::string("GetCoin") + part);
        ASSERT_TRUE(raw.has_value()) << part;
        EXPECT_TRUE(std::holds_alternative<int>(*raw)) << part;  // plain integers
    }

    eng::Time::realtimeSinceStartup = 3661;  // now is 11:31:01
    EXPECT_EQ(Modules::LoadOldDateTime("GetCoin"), (DateTime{2024, 3, 5, 10, 30, 0}));
    EXPECT_EQ(Modules::LoadOldDateTime("Never"), (DateTime{2024, 3, 5, 11, 31, 1}));
    // Each missing part is filled from the clock by itself, not the stamp as a whole. With hour
    // and second gone, 10:30:00 read at 11:31:01 becomes 11:30:01, which is neither of the two
    // times.
    Prefs().DeleteKey("GetCoinHour");
    Prefs().DeleteKey("GetCoinSecond");
    EXPECT_EQ(Modules::LoadOldDateTime("GetCoin"), (DateTime{2024, 3, 5, 11, 30, 1}));
}

TEST(ModulesTable, AutomationReadsAndWritesFieldsByName) {
    const eng::StaticTable* table = eng::TypeRegistry::FindStatics("Modules");
    ASSERT_NE(table, nullptr);
    for (const char* name : {"totalCoin", "totalKey", "statusGame", "speedGame", "listHeroUnlock", "timeUseSkis",
                             "KTCScenes", "newMissions", "itemBonusViewAds", "numChangePith"})
        EXPECT_NE(table->FindField(name), nullptr) << name;

    const eng::FieldInfo* status = table->FindField("statusGame");
    ASSERT_NE(status, nullptr);
    Modules::statusGame = StatusGame::menu;
    // The table describes static fields, so there is no object to pass and the pointer is null.
    EXPECT_EQ(status->write(nullptr), "menu");
    eng::LoadContext ctx;
    status->read(nullptr, eng::Json("play"), ctx);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    // A state can be given by name or by number; 7 ends up as stop.
    status->read(nullptr, eng::Json(7), ctx);
    EXPECT_EQ(Modules::statusGame, StatusGame::stop);
    // The field is static and this test has no fixture to reset it, so the menu state is put back
    // for whatever runs next.
    Modules::statusGame = StatusGame::menu;

    EXPECT_STREQ(eng::EnumName(TypeItems::WishingStone), "WishingStone");
    // The numbers are pinned along with the names, because an item inserted earlier in the enum
    // would shift them without changing any name.
    EXPECT_EQ(static_cast<int>(TypeItems::WishingStone), 20);
    EXPECT_STREQ(eng::EnumName(TypeItems::hoverbike), "hoverbike");
    EXPECT_EQ(static_cast<int>(TypeItems::hoverbike), 11);
}

TEST(AllLanguagesTable, TenLanguagesInPickerOrder) {
    // The lists run in parallel: index 3 is "DE" in one and "Deutsche" in another. A new language
    // therefore has to go in at the same place in each.
    ASSERT_EQ(AllLanguages::listLanguage.size(), 10u);
    ASSERT_EQ(AllLanguages::listLangShort.size(), 10u);
    ASSERT_EQ(AllLanguages::listSupport.size(), 10u);
    EXPECT_EQ(AllLanguages::gameName, " Quorvex");
    EXPECT_EQ(AllLanguages::IndexOfShort("DE"), 3);
    EXPECT_EQ(AllLanguages::listLanguage[3], "Deutsche");
    EXPECT_EQ(AllLanguages::IndexOfShort("VN"), 9);
    // -1 marks a code that the game does not offer. This is why an English device, whose code is
    // "US", ends up with the default language.
    EXPECT_EQ(AllLanguages::IndexOfShort("US"), -1);
}
