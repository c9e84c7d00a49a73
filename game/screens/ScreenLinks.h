#pragma once
// The screens' calls into the hero, the run camera, the hero's shadow and the
// track (ScreenLinks.cpp). The hero is passed as its object; each call skips
// quietly, or answers "none", when the other side is not there.
#include <string>

#include "game/state/Enums.h"

namespace eng {
class GameObject;
}

namespace ScreenLinks {

// ---- the run camera and the track ----
void RestartRunCamera();
void ResetTrack();

// ---- the hero ----
// The object carries a hero controller.
bool IsHero(const eng::GameObject* o);
// The object is a hero whose idHero is `idHero`.
bool HeroIdIs(const eng::GameObject* o, const std::string& idHero);
// The hero's looping pose on the menu; says so in the log when it has none.
void PlayMenuIdle(eng::GameObject* hero);
void GiveSkis(eng::GameObject* hero, eng::GameObject* skis);
// Where the hero stands for the opening pose, or null.
eng::GameObject* ShowPoint(eng::GameObject* hero);
// The parts of the hero hidden during the opening pose.
void ShowHiddenParts(eng::GameObject* hero, bool show);
// Plays the opening pose (the long one on the first run) and gives its
// length; false when the hero has no such pose.
bool PlayOpeningPose(eng::GameObject* hero, bool firstRun, float& length);
// The opening is over: the hero starts running.
void StartRun(eng::GameObject* hero);
void StartTutorial(eng::GameObject* hero);
// The head-start button lock (Modules.SetAllowHoverbike).
void AllowHoverbike(bool allow);
// A hoverboard from the stock (double tap, the hoverboard hint).
void UseSkis(eng::GameObject* hero);
// The hoverboard model "Skis" comes off the hero.
void TakeOffSkis(eng::GameObject* hero);
void UpdateTutorialStep(eng::GameObject* hero);
// A swipe "left", "right", "up" or "down"; anything else is ignored.
void Swipe(eng::GameObject* hero, const std::string& direction, bool checkMoreMove);

// A power-up's timer panel has closed: the hero ends that power-up.
void EndPowerUp(TypeItems codeItem);

// ---- the hero's shadow ----
void RemoveShadow(eng::GameObject* hero);
// The hero's live shadow model, or null.
eng::GameObject* ShadowOf(eng::GameObject* hero);

// ---- calls into what the game does not have yet ----
// Each is empty (or answers "nothing there") until its side lands; it says
// in ScreenLinks.cpp which one fills it.
void CheckWordChallenge();
void ShowMissionsChallenge();
void ReportTapToRun();
void ReportGamePlayStarted();
void ReportTutorialStarted();
void DisableHeaderPlusButtons();
void HideHeader();
void SwitchToRunBanner();
void CountRun();
// A save-me or buy-keys dialog is up: the play time stands still.
bool DialogStopsPlayTime();
void SetBuyButtonItem(eng::GameObject* button, const std::string& codeItem);
void OpenChestBox();
// The high-score page, which takes the hero's shadow before the run page, or null.
eng::GameObject* HighScoreShadowPage();

}  // namespace ScreenLinks
