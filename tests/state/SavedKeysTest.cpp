// The preference key marked on a saved field of the store is the key its
// save writes, and no saved field goes unmarked.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "state/StateFixture.h"

namespace {

using statetest::StateTest;

// Walks a table of field names paired with save functions, looks each field up in the reflected
// statics of Modules and runs its save against an emptied preference store, so a key found
// afterwards was written by that save. The names visited are gathered in a set, and a second loop
// goes the other way, from the reflected fields that carry a key back to that set. Together the
// loops catch a save that writes under another key and a marked field that has no row here.
TEST_F(StateTest, EachSaveWritesTheKeyMarkedOnItsField) {
    struct Row {
        const char* field;
        void (*save)();
    };
    const Row rows[] = {
        {"totalScore", Modules::SaveScore},
        {"totalCoin", Modules::SaveCoin},
        {"totalKey", Modules::SaveKey},
        {"totalSkis", Modules::SaveSkis},
        {"totalHeadStart", Modules::SaveHeadStart},
        {"totalScoreBooster", Modules::SaveScoreBooster},
        {"codeHeroUse", Modules::SaveBodyHero},
        {"codeSkisUse", Modules::SaveSkisHero},
        {"levelUpgradePower", Modules::SaveLevelPower},
        {"levelUpgradeMagnet", Modules::SaveLevelMagnet},
        {"levelUpgradeRocket", Modules::SaveLevelRocket},
        {"levelUpgradeXPoint", Modules::SaveLevelXPoint},
        {"levelUpgradeCable", Modules::SaveLevelCable},
        {"levelUpgradeSkis", Modules::SaveLevelSkis},
        {"listHeroUnlock", Modules::SaveListHeroUnlock},
        {"listSkisUnlock", Modules::SaveListSkisUnlock},
        {"dataMissionsUse", Modules::SaveDataMissions},
        {"dataChallengeUse", Modules::SaveDataChallenge},
        {"dataMissionsOld", Modules::SaveDataMissionsOld},
        {"dataChallengeOld", Modules::SaveDataChallengeOld},
        {"autoCheckLang", Modules::SaveCheckLanguage},
        {"clickRate", Modules::SaveRateGame},
        {"indexTypeTerrain", Modules::SaveIndexTypeTerrain},
        {"indexRunTerrain", Modules::SaveIndexRunTerrain},
        {"listCodeTerrain", Modules::SaveCodeRunTerrain},
        {"pointRunTerrain", Modules::SavePointRunTerrain},
        {"pointHeroTerrain", Modules::SavePointHeroTerrain},
        // The settings are saved together.
        {"indexLanguage", Modules::SaveSettingValue},
        {"volumeBackground", Modules::SaveSettingValue},
        {"volumeAction", Modules::SaveSettingValue},
        {"reducedEffect", Modules::SaveSettingValue},
        {"valueSensitivity", Modules::SaveSettingValue},
        {"countryEnemy", Modules::SaveSettingValue},
        {"CurvedEarth", Modules::SaveSettingValue},
        {"totalUseGame", Modules::CountLaunch},
    };
    const eng::StaticTable* table = eng::TypeRegistry::FindStatics("Modules");
    ASSERT_NE(table, nullptr);
    std::set<std::string> covered;
    for (const Row& r : rows) {
        // Looked up by its name as text, so a renamed field stops the test at the next line
        // instead of dropping out of the check.
        const eng::FieldInfo* f = table->FindField(r.field);
        ASSERT_NE(f, nullptr) << r.field;
        ASSERT_FALSE(f->prefKey.empty()) << r.field << " has no key marked";
        EXPECT_EQ(f->usage, eng::FieldUsage::state) << r.field;
        // Several rows share SaveSettingValue. Without this wipe the key of volumeAction would
        // already be there from the indexLanguage row, and finding it would prove nothing.
        Prefs().DeleteAll();
        Prefs().Save();
        ASSERT_FALSE(Prefs().HasKey(f->prefKey));
        r.save();
        EXPECT_TRUE(Prefs().HasKey(f->prefKey)) << r.field << ": its save does not write \"" << f->prefKey << "\"";
        covered.insert(r.field);
    }
    for (const auto& f : table->fields) {
        // A field without a key is not saved through the preferences and needs no row.
        if (f.prefKey.empty()) continue;
        EXPECT_EQ(covered.count(f.name), 1u) << f.name << " is marked saved but no save is listed";
    }
}

}  // namespace
