/*
 * Maps each meta-game value to one key in the process-wide preference store and keeps no copy of
 * its own, so a getter always reads what the store holds now. Calls run from the public accessors
 * through the small integer helpers and key builders to that store. Some setters replace the value
 * and others add to it, and the method name doesn't tell which: the helper called does. The key
 * strings are the saved format, so changing one leaves the value saved under the old key unread.
 */
#include "game/state/GameConstants.h"

#include <cstdint>

#include "engine/platform/Preferences.h"
#include "game/state/GameClock.h"

namespace {

eng::Preferences& Prefs() { return eng::Preferences::Get(); }
// The 0 default also serves AddInt: the first add to a missing key stores n itself.
int GetInt(const std::string& key) { return Prefs().GetInt(key, 0); }
void SetInt(const std::string& key, int value) { Prefs().SetInt(key, value); }
// Counters wrap like the phone's 32-bit ints rather than overflow.
void AddInt(const std::string& key, int n) {
    // The sum is taken unsigned because signed overflow is undefined in C++. Adding 1 to
    // 2147483647 stores -2147483648.
    auto sum = static_cast<std::uint32_t>(GetInt(key)) + static_cast<std::uint32_t>(n);
    SetInt(key, static_cast<int>(sum));
}

// Joined without a separator: "EpisodeTutorial" and "EPISODE_JUNGLE" give
// "EpisodeTutorialEPISODE_JUNGLE". The episode name must be spelled the same for reads and writes.
std::string EpisodeKey(const char* prefix, const std::string& episode) { return prefix + episode; }
// The item number follows the episode in decimal, so item 3 of EPISODE_JUNGLE is kept under
// "BuildItemProgressNumberEPISODE_JUNGLE3".
std::string ItemKey(const std::string& episode, int item) {
    return "BuildItemProgressNumber" + episode + std::to_string(item);
}

}  // namespace

int GameConstants::getConstant(const std::string& key) { return GetInt(key); }
// The save covers the whole store, so writes still pending from the other setters are flushed
// along with this one.
void GameConstants::updateConstant(const std::string& key, int value) {
    SetInt(key, value);
    Prefs().Save();
}

int GameConstants::GetSpinners() { return GetInt("U_FreeSpins"); }
// Takes a change, not a new count: with 3 spins stored, -1 leaves 2. The result isn't clamped at
// 0.
void GameConstants::SetSpriner(int n) { AddInt("U_FreeSpins", n); }

std::string GameConstants::Get_LastSpin_Time() { return Prefs().GetString("Last_SpinTime"); }
// Stamps through GameClock, so a pinned start instant also governs the saved spin time.
void GameConstants::Set_LastSpin_Time() { Prefs().SetString("Last_SpinTime", GameClock::Format(GameClock::Now())); }

int GameConstants::Get_FreeCoins_Shop() { return GetInt("FreeCoins_Shop"); }
// Passing 5 twice stores 10. To bring the counter back to 0, a caller has to pass its negated
// current value.
void GameConstants::Set_FreeCoins_Shop(int n) { AddInt("FreeCoins_Shop", n); }
int GameConstants::Get_FreeKeys_Shop() { return GetInt("FreeKeys_Shop"); }
void GameConstants::Set_FreeKeys_Shop(int n) { AddInt("FreeKeys_Shop", n); }

int GameConstants::Get_TotalGems() { return GetInt("TotalGems"); }
void GameConstants::Update_TotalGems(int n) { AddInt("TotalGems", n); }
// Negating in unsigned arithmetic keeps even the lowest int defined. For n = 5 the cast gives -5,
// so 20 gems become 15. The balance isn't checked here: taking 5 from 3 stores -2.
void GameConstants::Dedut_TotalGems(int n) { AddInt("TotalGems", static_cast<int>(0u - static_cast<std::uint32_t>(n))); }
void GameConstants::Set_TotalGems(int n) { SetInt("TotalGems", n); }

// The key differs from the method name. Getter and setter must keep the same string or the claim
// is lost.
int GameConstants::Get_FestivalDayPony_Claimed() { return GetInt("EasterPony_Claimed"); }
void GameConstants::Set_FestivalDayPony_Claimed(int n) { SetInt("EasterPony_Claimed", n); }
int GameConstants::Get_ShouldShowSaveMe() { return GetInt("ShouldShowSaveMe"); }
void GameConstants::Set_ShouldShowSaveMe(int n) { SetInt("ShouldShowSaveMe", n); }
int GameConstants::Get_TutorialValue() { return GetInt("GameTutorial"); }
// Any non-zero value counts as done, negative ones included.
bool GameConstants::TutorialDone() { return Get_TutorialValue() != 0; }
void GameConstants::Set_TutorialValue(int n) { SetInt("GameTutorial", n); }
// Separate from Get_BuildTut, which reads the key "BuildTut"; writing one doesn't change the
// other.
int GameConstants::Get_BuildTutorialValue() { return GetInt("BuildTutorial"); }
void GameConstants::Set_BuildTutorialValue(int n) { SetInt("BuildTutorial", n); }
int GameConstants::Get_ShowRWonDailyReward() { return GetInt("ShowRWonDailyReward"); }
void GameConstants::Set_ShowRWonDailyReward(int n) { SetInt("ShowRWonDailyReward", n); }

int GameConstants::Get_BuildNumberUpdated(const std::string& episode) {
    return GetInt(EpisodeKey("No_Of_CompletedBarsnew", episode));
}
// Expects the number of newly completed bars, not the total: with 2 stored, passing 1 gives 3.
void GameConstants::Update_BuildNumberUpdated(const std::string& episode, int n) {
    AddInt(EpisodeKey("No_Of_CompletedBarsnew", episode), n);
}
int GameConstants::Get_EpisodeTutorial(const std::string& episode) { return GetInt(EpisodeKey("EpisodeTutorial", episode)); }
void GameConstants::Set_EpisodeTutorial(const std::string& episode, int n) {
    SetInt(EpisodeKey("EpisodeTutorial", episode), n);
}
int GameConstants::Get_SelectedEpisode() { return GetInt("SelectedEpisode"); }
void GameConstants::Set_SelectedEpisode(int n) { SetInt("SelectedEpisode", n); }
int GameConstants::Get_UnlockedEpisodeName(const std::string& episode) {
    return GetInt(EpisodeKey("UnlockedEpisodeNamenew", episode));
}
void GameConstants::Set_UnlockedEpisodeName(const std::string& episode, int n) {
    SetInt(EpisodeKey("UnlockedEpisodeNamenew", episode), n);
}
int GameConstants::Get_UnlockedEpisodeIndex() { return GetInt("UnlockedEpisodeIndexnew"); }
// Moves the index by n, so passing the wanted index itself is right only while 0 is stored.
void GameConstants::Update_UnlockedEpisodeIndex(int n) { AddInt("UnlockedEpisodeIndexnew", n); }

int GameConstants::Get_CharacterSelection_Tutorial() { return GetInt("CharacterSelection_Tutorial"); }
void GameConstants::Set_CharacterSelection_Tutorial(int n) { SetInt("CharacterSelection_Tutorial", n); }
int GameConstants::Get_SpinMenu_Tutorial() { return GetInt("SpinMenu_Tutorial"); }
void GameConstants::Set_SpinMenu_Tutorial(int n) { SetInt("SpinMenu_Tutorial", n); }
int GameConstants::Get_FTFTutorialValue() { return GetInt("FTFTutorialValue"); }
void GameConstants::Update_FTFTutorialValue(int n) { AddInt("FTFTutorialValue", n); }

float GameConstants::Get_Starting_Bar_Value(const std::string& episode) {
    return Prefs().GetFloat(EpisodeKey("Starting_Bar_Value", episode), 0.0f);
}
// The float counterpart of AddInt: reads, adds and writes back under one key. A missing value
// starts at 0, so two updates of 0.25 store 0.5. No upper bound is applied.
void GameConstants::Update_Starting_Bar_Value(const std::string& episode, float n) {
    const std::string key = EpisodeKey("Starting_Bar_Value", episode);
    Prefs().SetFloat(key, Prefs().GetFloat(key, 0.0f) + n);
}

int GameConstants::Get_BuildItemProgressNumber(const std::string& episode, int item) {
    return GetInt(ItemKey(episode, item));
}
void GameConstants::Set_BuildItemProgressNumber(const std::string& episode, int item, int value) {
    SetInt(ItemKey(episode, item), value);
}
// Shares its key with the setter above, which overwrites the progress where this one adds to it.
void GameConstants::Update_BuildItemProgressNumber(const std::string& episode, int item, int n) {
    AddInt(ItemKey(episode, item), n);
}

int GameConstants::Get_MissionValue() { return GetInt("MissionValue"); }
void GameConstants::Update_MissionValue(int n) { AddInt("MissionValue", n); }
void GameConstants::Reset_MissionValue(int) { SetInt("MissionValue", 0); }

std::string GameConstants::Get_MissionLastTimeKey() { return Prefs().GetString("MissionLastTimeKey"); }
// The text is stored as passed, with no parsing or format check, so reader and writer must agree
// on its form.
void GameConstants::Update_MissionLastTimeKey(const std::string& s) { Prefs().SetString("MissionLastTimeKey", s); }
std::string GameConstants::Get_MissionState() { return Prefs().GetString("MissionState"); }
void GameConstants::Update_MissionState(const std::string& s) { Prefs().SetString("MissionState", s); }

int GameConstants::Get_BuildTut() { return GetInt("BuildTut"); }
// Replaces the value, unlike Update_MissionValue: passing 2 twice leaves 2, not 4.
void GameConstants::Update_BuildTut(int n) { SetInt("BuildTut", n); }
