// A save as the game wrote it before its saved fields became one table:
// every key the store keeps, its stored text and the scrambled copy beside
// it ("mh"), captured from the code of that time with the test device. The
// stored format must never change under a player's feet: this save loads
// into the same values, and saving those values writes it again, to the
// letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/SavedValues.h"
#include "state/StateFixture.h"

using statetest::StateTest;

namespace {

struct Stored {
    const char* key;
    const char* value;   // "#N": an integer entry
    const char* copy;    // the scrambled copy under key + "mh"; "<none>" when there is none
};

const Stored kOldSave[] = {
    {"SaveScore", "5121", "Ww5F"},
    {"SaveCoin", "1234", ":FY0"},
    {"SaveKey", "17", ":V"},
    {"SaveSkis", "0", "y"},
    {"SaveHeadStart", "9", "4"},
    {"SaveScoreBooster", "4", "z"},
    {"SaveBodyHero", "007", "y__"},
    {"SaveSkisHero", "003", "y_Y"},
    {"SaveLevelPower", "1", ":"},
    {"SaveLevelMagnet", "2", "_"},
    {"SaveLevelRocket", "3", "E"},
    {"SaveLevelXPoint", "4", "z"},
    {"SaveLevelCable", "5", "W"},
    {"SaveLevelSkis", "10", ":_"},
    {"SaveHeroUnlock", "001;004;002", "y_eCrya9Hr_"},
    {"SaveSkisUnlock", "001;005", "y_eCryO"},
    {"SaveDataMissions", "1;3;20;2;500", ":GYCDyG5C;y_"},
    {"SaveDataChallenge", "RUNNER", "5MCuT5"},
    {"SaveDataMissionsOld", "1;2;10;0;100", ":G5CCyGmCCy_"},
    {"SaveDataChallengeOld", "COIN", "R6Hu"},
    {"SaveCheckLanguage", "0", "y"},
    {"SaveRateGame", "1", ":"},
    {"SaveIndexTypeTerrain", "2", "_"},
    {"SaveIndexRunTerrain", "14", ":a"},
    {"SaveCodeRunTerrain", "A03;B17", "g_YCJ:V"},
    {"SavePointRunTerrain", "-37250", "iR_n;y"},
    {"SavePointHeroTerrain", "4500", "zOmH"},
    {"SaveSetLanguage", "CN", "RJ"},
    {"SaveSetVolumeBG", "0", "y"},
    {"SaveSetVolumeAT", "0", "y"},
    {"SaveReducedEffect", "2", "_"},
    {"SaveSensitivity", "35", "EO"},
    {"SaveCountryEnemy", "0", "y"},
    {"SaveCurvedEarth", "0", "y"},
    {"SaveOldDay", "5;3;2024", "WGYCDyFU"},
    {"SaveVersionCode", "#2", "<none>"},
    {"SaveTotalUseGame", "#1", "<none>"},
};

void WriteOldSave() {
    auto& prefs = eng::Preferences::Get();
    for (const Stored& s : kOldSave) {
        const std::string value = s.value;
        if (value[0] == '#') prefs.SetInt(s.key, std::stoi(value.substr(1)));
        else prefs.SetString(s.key, value);
        if (std::string(s.copy) != "<none>") prefs.SetString(std::string(s.key) + "mh", s.copy);
    }
    ASSERT_TRUE(prefs.Save());
}


}  // namespace

TEST_F(StateTest, AnOldSaveLoadsIntoTheSameValues) {
    WriteOldSave();
    Launch();
    statetest::ExpectTheValues();
    EXPECT_FALSE(Modules::newMissions) << "the saved day is the test clock's";
    EXPECT_EQ(Modules::totalUseGame, 2);
}

TEST_F(StateTest, SavingTheSameValuesWritesTheOldSaveToTheLetter) {
    Launch();
    statetest::SaveTheValues();
    auto& prefs = eng::Preferences::Get();
    for (const Stored& s : kOldSave) {
        SCOPED_TRACE(s.key);
        const std::string value = s.value;
        auto raw = prefs.GetRaw(s.key);
        ASSERT_TRUE(raw) << "not written";
        if (value[0] == '#') {
            ASSERT_TRUE(std::holds_alternative<int>(*raw));
            EXPECT_EQ(std::get<int>(*raw), std::stoi(value.substr(1)));
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(*raw));
            EXPECT_EQ(std::get<std::string>(*raw), value);
        }
        if (std::string(s.copy) == "<none>") EXPECT_FALSE(prefs.HasKey(std::string(s.key) + "mh"));
        else EXPECT_EQ(prefs.GetString(std::string(s.key) + "mh"), s.copy);
    }
}
