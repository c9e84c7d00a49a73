/*
 * Checks that the values behind GameConstants land in the preferences under exact keys, and
 * whether a writer adds to the stored value or replaces it. A table of getter and writer pairs
 * feeds one loop, which empties the store before each row so that rows sharing a key cannot
 * disturb one another. Further cases pin down negative totals, wrap-around, float sums, time text
 * and an ignored argument. The last test opens a second view of the database file to tell writers
 * that stay in memory from the one that also flushes.
 */
#include "game/state/GameConstants.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "state/StateFixture.h"

using statetest::StateTest;

namespace {

// One row of the table: a getter and a writer for the same stored int, wrapped as functions so
// that episode and index arguments can be bound beforehand.
struct Accessor {
    // The full key as stored, with any episode name and index already joined on without a
    // separator.
    const char* key;
    std::function<int()> get;
    std::function<void(int)> write;
    // True when two writes sum up, false when the second replaces the first.
    bool adds;
};

// This name is also spelled out inside the literal keys below, so changing it means changing those
// keys too.
const std::string kEpisode = "EPISODE_JUNGLE";

// TotalGems and BuildItemProgressNumber appear twice on purpose: one writer adds and the other
// replaces, both on the same key.
std::vector<Accessor> IntAccessors() {
    using G = GameConstants;
    return {
        {"U_FreeSpins", G::GetSpinners, G::SetSpriner, true},
        {"FreeCoins_Shop", G::Get_FreeCoins_Shop, G::Set_FreeCoins_Shop, true},
        {"FreeKeys_Shop", G::Get_FreeKeys_Shop, G::Set_FreeKeys_Shop, true},
        {"TotalGems", G::Get_TotalGems, G::Update_TotalGems, true},
        {"TotalGems", G::Get_TotalGems, G::Set_TotalGems, false},
        {"EasterPony_Claimed", G::Get_FestivalDayPony_Claimed, G::Set_FestivalDayPony_Claimed, false},
        {"ShouldShowSaveMe", G::Get_ShouldShowSaveMe, G::Set_ShouldShowSaveMe, false},
        {"GameTutorial", G::Get_TutorialValue, G::Set_TutorialValue, false},
        {"BuildTutorial", G::Get_BuildTutorialValue, G::Set_BuildTutorialValue, false},
        {"ShowRWonDailyReward", G::Get_ShowRWonDailyReward, G::Set_ShowRWonDailyReward, false},
        {"No_Of_CompletedBarsnewEPISODE_JUNGLE", [] { return G::Get_BuildNumberUpdated(kEpisode); },
         [](int n) { G::Update_BuildNumberUpdated(kEpisode, n); }, true},
        {"EpisodeTutorialEPISODE_JUNGLE", [] { return G::Get_EpisodeTutorial(kEpisode); },
         [](int n) { G::Set_EpisodeTutorial(kEpisode, n); }, false},
        {"SelectedEpisode", G::Get_SelectedEpisode, G::Set_SelectedEpisode, false},
        {"UnlockedEpisodeNamenewEPISODE_JUNGLE", [] { return G::Get_UnlockedEpisodeName(kEpisode); },
         [](int n) { G::Set_UnlockedEpisodeName(kEpisode, n); }, false},
        {"UnlockedEpisodeIndexnew", G::Get_UnlockedEpisodeIndex, G::Update_UnlockedEpisodeIndex, true},
        {"CharacterSelection_Tutorial", G::Get_CharacterSelection_Tutorial, G::Set_CharacterSelection_Tutorial, false},
        {"SpinMenu_Tutorial", G::Get_SpinMenu_Tutorial, G::Set_SpinMenu_Tutorial, false},
        {"FTFTutorialValue", G::Get_FTFTutorialValue, G::Update_FTFTutorialValue, true},
        {"BuildItemProgressNumberEPISODE_JUNGLE3", [] { return G::Get_BuildItemProgressNumber(kEpisode, 3); },
         [](int n) { G::Set_BuildItemProgressNumber(kEpisode, 3, n); }, false},
        {"BuildItemProgressNumberEPISODE_JUNGLE3", [] { return G::Get_BuildItemProgressNumber(kEpisode, 3); },
         [](int n) { G::Update_BuildItemProgressNumber(kEpisode, 3, n); }, true},
        {"MissionValue", G::Get_MissionValue, G::Update_MissionValue, true},
        {"BuildTut", G::Get_BuildTut, G::Update_BuildTut, false},
    };
}

}  // namespace

TEST_F(StateTest, PlainAccessorsAddOrSetUnderTheirOwnKeys) {
    for (const Accessor& a : IntAccessors()) {
        // Without this, the second TotalGems row would start at the 8 left by the first and fail
        // the missing-value check.
        Prefs().DeleteAll();
        EXPECT_EQ(a.get(), 0) << a.key << ": missing reads 0";
        // Two unequal writes separate the two behaviours: 5 then 3 leaves 8 when adding and 3 when
        // replacing. One write would give 5 either way.
        a.write(5);
        a.write(3);
        const int expected = a.adds ? 8 : 3;
        EXPECT_EQ(a.get(), expected) << a.key;
        // Reading around the getter catches a getter and writer that agree with each other on a
        // wrong key.
        EXPECT_EQ(Prefs().GetInt(a.key), expected) << a.key << ": stored as a plain int";
        EXPECT_FALSE(Prefs().HasKey(std::string(a.key) + "mh")) << a.key;
    }
}

TEST_F(StateTest, PlainAccessorSpecialCases) {
    GameConstants::Set_TotalGems(10);
    GameConstants::Dedut_TotalGems(4);
    EXPECT_EQ(GameConstants::Get_TotalGems(), 6);
    GameConstants::Dedut_TotalGems(10);
    EXPECT_EQ(GameConstants::Get_TotalGems(), -4);  // no floor

    GameConstants::Update_MissionValue(4);
    GameConstants::Reset_MissionValue(9);
    EXPECT_EQ(GameConstants::Get_MissionValue(), 0);  // the argument is ignored

    EXPECT_FLOAT_EQ(GameConstants::Get_Starting_Bar_Value("EPISODE_WATERPARK"), 0.0f);
    // 0.25 + 0.5 gives 0.75, so this writer adds.
    GameConstants::Update_Starting_Bar_Value("EPISODE_WATERPARK", 0.25f);
    GameConstants::Update_Starting_Bar_Value("EPISODE_WATERPARK", 0.5f);
    EXPECT_FLOAT_EQ(GameConstants::Get_Starting_Bar_Value("EPISODE_WATERPARK"), 0.75f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Starting_Bar_ValueEPISODE_WATERPARK"), 0.75f);
    EXPECT_FLOAT_EQ(GameConstants::Get_Starting_Bar_Value("EPISODE_JUNGLE"), 0.0f);  // per episode

    EXPECT_EQ(GameConstants::Get_MissionState(), "");
    GameConstants::Update_MissionState("2");
    GameConstants::Update_MissionLastTimeKey("2024/03/05");
    EXPECT_EQ(Prefs().GetString("MissionState"), "2");
    EXPECT_EQ(GameConstants::Get_MissionLastTimeKey(), "2024/03/05");

    // 65 seconds is one minute and five seconds, which lands on 10:31:05 if the clock stood at
    // 10:30:00 at second zero.
    eng::Time::realtimeSinceStartup = 65;
    GameConstants::Set_LastSpin_Time();
    EXPECT_EQ(GameConstants::Get_LastSpin_Time(), "2024/03/05 10:31:05");

    // The stored value is seeded directly because SetSpriner adds; one more than INT_MAX must come
    // out as INT_MIN.
    Prefs().SetInt("U_FreeSpins", INT_MAX);
    GameConstants::SetSpriner(1);  // wraps instead of overflowing
    EXPECT_EQ(GameConstants::GetSpinners(), INT_MIN);

    EXPECT_EQ(GameConstants::getConstant("FirstTimeFlow"), 0);
    GameConstants::updateConstant("FirstTimeFlow", 2);
    GameConstants::updateConstant("FirstTimeFlow", 1);
    EXPECT_EQ(GameConstants::getConstant("FirstTimeFlow"), 1);  // sets, does not add
}

TEST_F(StateTest, OnlyUpdateConstantFlushes) {
    // Two ints and a string, so both kinds of value are shown to wait in memory.
    GameConstants::Set_TutorialValue(1);
    GameConstants::SetSpriner(2);
    GameConstants::Update_MissionState("1");
    {
        eng::Preferences other;  // what a crash right now would leave on disk
        ASSERT_TRUE(other.Open(DbPath()));
        EXPECT_FALSE(other.HasKey("GameTutorial"));
        EXPECT_FALSE(other.HasKey("U_FreeSpins"));
        EXPECT_FALSE(other.HasKey("MissionState"));
        // Closed before the next write, so the check after the flush reads the file through a
        // fresh view.
        other.Close();
    }
    // The key written here is unrelated to GameTutorial, which shows that the flush covers the
    // whole store and not just the key being updated.
    GameConstants::updateConstant("Keyx3RewardedWatch", 1);
    eng::Preferences other;
    ASSERT_TRUE(other.Open(DbPath()));
    EXPECT_EQ(other.GetInt("Keyx3RewardedWatch"), 1);
    EXPECT_EQ(other.GetInt("GameTutorial"), 1);  // pending writes go with the flush
}
