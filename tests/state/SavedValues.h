/*
 * Holds the two halves of a save and load round trip: one function assigns statics of Modules and
 * calls their saves, the other compares the same statics with literals. Between the two a caller
 * has to reset and load the store, or all but the score would match without anything having been
 * loaded. The literals stand in both functions, so a value changed in one must be changed in the
 * other. The score alone differs between them, because it comes back rounded.
 */
#pragma once
// One set of distinctive values for every saved field of the store: set and
// saved one by one as the game does, and checked after a load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state/Modules.h"

namespace statetest {

inline void SaveTheValues() {
    Modules::totalCoin = 1234;        Modules::SaveCoin();
    Modules::totalKey = 17;           Modules::SaveKey();
    // Zero has to survive as a saved value: a load that took 0 for a missing key and put a larger
    // default in its place would fail the check.
    Modules::totalSkis = 0;           Modules::SaveSkis();
    Modules::totalHeadStart = 9;      Modules::SaveHeadStart();
    Modules::totalScoreBooster = 4;   Modules::SaveScoreBooster();
    // The fraction makes the rounding visible: 5120.6 is expected back as 5121, where cutting it
    // off would give 5120.
    Modules::totalScore = 5120.6f;    Modules::SaveScore();
    Modules::codeHeroUse = "007";     Modules::SaveBodyHero();
    Modules::codeSkisUse = "003";     Modules::SaveSkisHero();
    Modules::levelUpgradePower = 1;   Modules::SaveLevelPower();
    Modules::levelUpgradeMagnet = 2;  Modules::SaveLevelMagnet();
    Modules::levelUpgradeRocket = 3;  Modules::SaveLevelRocket();
    Modules::levelUpgradeXPoint = 4;  Modules::SaveLevelXPoint();
    Modules::levelUpgradeCable = 5;   Modules::SaveLevelCable();
    Modules::levelUpgradeSkis = 10;   Modules::SaveLevelSkis();
    // Not in sorted order, so a load that sorted the codes would give 001, 002, 004 and fail,
    // since vectors compare element by element.
    Modules::listHeroUnlock = {"001", "004", "002"}; Modules::SaveListHeroUnlock();
    Modules::listSkisUnlock = {"001", "005"};        Modules::SaveListSkisUnlock();
    Modules::indexTypeTerrain = 2;    Modules::SaveIndexTypeTerrain();
    Modules::indexRunTerrain = 14;    Modules::SaveIndexRunTerrain();
    Modules::pointRunTerrain = -37.25f; Modules::SavePointRunTerrain();
    Modules::pointHeroTerrain = 4.5f;   Modules::SavePointHeroTerrain();
    Modules::listCodeTerrain = "A03;B17";  Modules::SaveCodeRunTerrain();
    Modules::dataMissionsUse = "1;3;20;2;500";  Modules::SaveDataMissions();
    Modules::dataChallengeUse = "RUNNER";        Modules::SaveDataChallenge();
    Modules::dataMissionsOld = "1;2;10;0;100";   Modules::SaveDataMissionsOld();
    Modules::dataChallengeOld = "COIN";          Modules::SaveDataChallengeOld();
    Modules::clickRate = 1;           Modules::SaveRateGame();
    Modules::autoCheckLang = 0;       Modules::SaveCheckLanguage();
    // These seven settings share the one save at the end, which has to come after the last
    // assignment.
    Modules::indexLanguage = 8;
    Modules::volumeBackground = 0;
    Modules::volumeAction = 0;
    Modules::reducedEffect = 2;
    Modules::valueSensitivity = 35;
    Modules::countryEnemy = 0;
    Modules::CurvedEarth = 0;
    Modules::SaveSettingValue();
}

// The same values, as a load must find them again.
inline void ExpectTheValues() {
    EXPECT_EQ(Modules::totalCoin, 1234);
    EXPECT_EQ(Modules::totalKey, 17);
    EXPECT_EQ(Modules::totalSkis, 0);
    EXPECT_EQ(Modules::totalHeadStart, 9);
    EXPECT_EQ(Modules::totalScoreBooster, 4);
    // Whole numbers of this size are exact in a float, so plain equality is enough.
    EXPECT_EQ(Modules::totalScore, 5121.0f);
    EXPECT_EQ(Modules::codeHeroUse, "007");
    EXPECT_EQ(Modules::codeSkisUse, "003");
    EXPECT_EQ(Modules::levelUpgradePower, 1);
    EXPECT_EQ(Modules::levelUpgradeMagnet, 2);
    EXPECT_EQ(Modules::levelUpgradeRocket, 3);
    EXPECT_EQ(Modules::levelUpgradeXPoint, 4);
    EXPECT_EQ(Modules::levelUpgradeCable, 5);
    EXPECT_EQ(Modules::levelUpgradeSkis, 10);
    EXPECT_EQ(Modules::listHeroUnlock, (std::vector<std::string>{"001", "004", "002"}));
    EXPECT_EQ(Modules::listSkisUnlock, (std::vector<std::string>{"001", "005"}));
    EXPECT_EQ(Modules::indexTypeTerrain, 2);
    EXPECT_EQ(Modules::indexRunTerrain, 14);
    EXPECT_FLOAT_EQ(Modules::pointRunTerrain, -37.25f);
    EXPECT_FLOAT_EQ(Modules::pointHeroTerrain, 4.5f);
    EXPECT_EQ(Modules::listCodeTerrain, "A03;B17");
    EXPECT_EQ(Modules::dataMissionsUse, "1;3;20;2;500");
    EXPECT_EQ(Modules::dataChallengeUse, "RUNNER");
    EXPECT_EQ(Modules::dataMissionsOld, "1;2;10;0;100");
    EXPECT_EQ(Modules::dataChallengeOld, "COIN");
    EXPECT_EQ(Modules::clickRate, 1);
    EXPECT_EQ(Modules::autoCheckLang, 0);
    EXPECT_EQ(Modules::indexLanguage, 8);
    EXPECT_EQ(Modules::volumeBackground, 0);
    EXPECT_EQ(Modules::volumeAction, 0);
    EXPECT_EQ(Modules::reducedEffect, 2);
    EXPECT_EQ(Modules::valueSensitivity, 35);
    EXPECT_EQ(Modules::countryEnemy, 0);
    EXPECT_EQ(Modules::CurvedEarth, 0);
}

}  // namespace statetest
