#pragma once
// Plain (unscrambled) preference values of the meta-game: spins, gems,
// tutorials, episode progress, shop and mission counters. Getters read 0,
// 0.0 or "" for a missing key. Setters only write: the next save of the
// store flushes them, except updateConstant, which flushes at once.
//
// Episode-keyed values take the episode's value name (as in the saved
// keys, e.g. "EPISODE_JUNGLE").
#include <string>

class GameConstants {
public:
    static int getConstant(const std::string& key);
    static void updateConstant(const std::string& key, int value);  // writes and flushes

    static int GetSpinners();
    static void SetSpriner(int n);  // adds

    static std::string Get_LastSpin_Time();
    static void Set_LastSpin_Time();  // now, "yyyy/MM/dd HH:mm:ss"

    static int Get_FreeCoins_Shop();
    static void Set_FreeCoins_Shop(int n);  // adds
    static int Get_FreeKeys_Shop();
    static void Set_FreeKeys_Shop(int n);  // adds

    static int Get_TotalGems();
    static void Update_TotalGems(int n);  // adds
    static void Dedut_TotalGems(int n);   // subtracts
    static void Set_TotalGems(int n);

    static int Get_FestivalDayPony_Claimed();
    static void Set_FestivalDayPony_Claimed(int n);
    static int Get_ShouldShowSaveMe();
    static void Set_ShouldShowSaveMe(int n);
    static int Get_TutorialValue();
    // The player has finished the first run's tutorial (its flag is saved).
    static bool TutorialDone();
    static void Set_TutorialValue(int n);
    static int Get_BuildTutorialValue();
    static void Set_BuildTutorialValue(int n);
    static int Get_ShowRWonDailyReward();
    static void Set_ShowRWonDailyReward(int n);

    static int Get_BuildNumberUpdated(const std::string& episode);
    static void Update_BuildNumberUpdated(const std::string& episode, int n);  // adds
    static int Get_EpisodeTutorial(const std::string& episode);
    static void Set_EpisodeTutorial(const std::string& episode, int n);
    static int Get_SelectedEpisode();
    static void Set_SelectedEpisode(int n);
    static int Get_UnlockedEpisodeName(const std::string& episode);
    static void Set_UnlockedEpisodeName(const std::string& episode, int n);
    static int Get_UnlockedEpisodeIndex();
    static void Update_UnlockedEpisodeIndex(int n);  // adds

    static int Get_CharacterSelection_Tutorial();
    static void Set_CharacterSelection_Tutorial(int n);
    static int Get_SpinMenu_Tutorial();
    static void Set_SpinMenu_Tutorial(int n);
    static int Get_FTFTutorialValue();
    static void Update_FTFTutorialValue(int n);  // adds

    static float Get_Starting_Bar_Value(const std::string& episode);
    static void Update_Starting_Bar_Value(const std::string& episode, float n);  // adds

    static int Get_BuildItemProgressNumber(const std::string& episode, int item);
    static void Set_BuildItemProgressNumber(const std::string& episode, int item, int value);
    static void Update_BuildItemProgressNumber(const std::string& episode, int item, int n);  // adds

    static int Get_MissionValue();
    static void Update_MissionValue(int n);  // adds
    static void Reset_MissionValue(int n);   // writes 0 whatever n is

    static std::string Get_MissionLastTimeKey();
    static void Update_MissionLastTimeKey(const std::string& s);
    static std::string Get_MissionState();
    static void Update_MissionState(const std::string& s);

    static int Get_BuildTut();
    static void Update_BuildTut(int n);  // sets
};
