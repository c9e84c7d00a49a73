// The screens' calls into the hero, the run camera, the hero's shadow and the
// track. Each one is skipped when the other side is not there (a page with no
// hero yet, a test fixture without a camera rig or a track).
#include "game/screens/ScreenLinks.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/runner/CameraController.h"
#include "game/runner/HeroController.h"
#include "game/runner/ShadowFixed.h"
#include "game/state/Modules.h"
#include "game/world/TerrainController.h"

namespace {

HeroController* Controller(const eng::GameObject* hero) {
    return hero ? hero->GetComponent<HeroController>() : nullptr;
}

}  // namespace

void ScreenLinks::RestartRunCamera() {
    if (auto camera = CameraController::instance) camera->CallStart();
}

void ScreenLinks::ResetTrack() {
    if (auto track = TerrainController::instance) track->ResetTerrain();
}

bool ScreenLinks::IsHero(const eng::GameObject* o) { return Controller(o) != nullptr; }

bool ScreenLinks::HeroIdIs(const eng::GameObject* o, const std::string& idHero) {
    HeroController* controller = Controller(o);
    return controller && controller->idHero == idHero;
}

void ScreenLinks::PlayMenuIdle(eng::GameObject* hero) {
    HeroController* controller = Controller(hero);
    if (!controller) return;
    if (!controller->aniActionMenu) {
        eng::Log::Error("heroNow.aniActionMenu is null");
        return;
    }
    controller->CallAniMenu(controller->aniActionMenu.get(), 1.0f, true);
}

void ScreenLinks::GiveSkis(eng::GameObject* hero, eng::GameObject* skis) {
    if (HeroController* controller = Controller(hero)) controller->mySkis = skis;
}

eng::GameObject* ScreenLinks::ShowPoint(eng::GameObject* hero) {
    HeroController* controller = Controller(hero);
    return controller ? controller->pointShowHero.get() : nullptr;
}

void ScreenLinks::ShowHiddenParts(eng::GameObject* hero, bool show) {
    if (HeroController* controller = Controller(hero))
        for (const auto& ref : controller->listObjectHide)
            if (eng::GameObject* o = ref.get()) o->SetActive(show);
}

bool ScreenLinks::PlayOpeningPose(eng::GameObject* hero, bool firstRun, float& length) {
    HeroController* controller = Controller(hero);
    eng::AnimationClip* pose =
        !controller ? nullptr : firstRun ? controller->aniOhNoMenu.get() : controller->aniOhNoMenu2.get();
    if (!pose) return false;
    length = controller->CallAniMenu(pose, 1.0f, false);
    return true;
}

void ScreenLinks::StartRun(eng::GameObject* hero) {
    if (HeroController* controller = Controller(hero)) {
        controller->SetupShowMenu(0);
        controller->ReStart();
    }
}

void ScreenLinks::StartTutorial(eng::GameObject* hero) {
    if (HeroController* controller = Controller(hero)) controller->SetTutorialState();
}

void ScreenLinks::UpdateTutorialStep(eng::GameObject* hero) {
    if (HeroController* controller = Controller(hero)) controller->UpdateTutorialStep();
}

void ScreenLinks::Swipe(eng::GameObject* hero, const std::string& direction, bool checkMoreMove) {
    HeroController* controller = Controller(hero);
    if (!controller) return;
    if (direction == "right") controller->MoveRight(checkMoreMove);
    else if (direction == "left") controller->MoveLeft(checkMoreMove);
    else if (direction == "up") controller->MoveUp(checkMoreMove);
    else if (direction == "down") controller->MoveDown(checkMoreMove);
}

void ScreenLinks::AllowHoverbike(bool allow) { Modules::SetAllowHoverbike(allow); }

void ScreenLinks::UseSkis(eng::GameObject* hero) {
    if (HeroController* controller = Controller(hero)) controller->UseSkis();
}

void ScreenLinks::TakeOffSkis(eng::GameObject* hero) { Modules::RemoveModelUseItem(hero, "Skis"); }

void ScreenLinks::EndPowerUp(TypeItems codeItem) {
    eng::GameObject* hero = Modules::mainCharacter.get();
    HeroController* controller = Controller(hero);
    if (!controller) controller = HeroController::instance.get();
    if (!controller) return;
    switch (codeItem) {
        case TypeItems::sneaker: controller->RemovePowerItem(); break;
        case TypeItems::magnet: controller->RemoveMagnetItem(true); break;
        case TypeItems::xpoint: controller->RemoveXPointItem(); break;
        case TypeItems::hoverboard: controller->RemoveSkisItem(true); break;
        default: break;   // the flights end at their own fall
    }
}

void ScreenLinks::RemoveShadow(eng::GameObject* hero) {
    if (auto* shadow = hero ? hero->GetComponent<ShadowFixed>() : nullptr) shadow->RemoveShadow();
}

eng::GameObject* ScreenLinks::ShadowOf(eng::GameObject* hero) {
    auto* shadow = hero ? hero->GetComponent<ShadowFixed>() : nullptr;
    return shadow ? shadow->shadowShow.get() : nullptr;
}

// ---------------------------------------------------------------------------
// What the game does not have yet: each lands here, the page keeps its calls.

void ScreenLinks::CheckWordChallenge() {
    // The missions: the word challenge's checkChallenge().
}

void ScreenLinks::ShowMissionsChallenge() {
    // The missions: the mission and challenge panels at the start of a run.
}

void ScreenLinks::ReportTapToRun() {
    // Analytics: the main-menu event "clicked_tap_to_run".
}

void ScreenLinks::ReportGamePlayStarted() {
    // Analytics: "hud_menu" and "game_play_started".
}

void ScreenLinks::ReportTutorialStarted() {
    // Analytics: "tutorial_started".
}

void ScreenLinks::DisableHeaderPlusButtons() {
    // The header: its plus buttons are off once the run is tapped.
}

void ScreenLinks::HideHeader() {
    // The header: it hides as the run starts.
}

void ScreenLinks::SwitchToRunBanner() {
    // The ad layer: the menu banner gives way to the run's banner.
}

void ScreenLinks::CountRun() {
    // The screen manager: its run count (GCC_ClearMemory).
}

bool ScreenLinks::DialogStopsPlayTime() {
    // The screen manager: the save-me and buy-keys dialogs.
    return false;
}

void ScreenLinks::SetBuyButtonItem(eng::GameObject*, const std::string&) {
    // The shop: ButtonItemBuy.codeItem of its buy button. Until then the
    // button's name carries the item code.
}

void ScreenLinks::OpenChestBox() {
    // The screen manager: chest_box_open_Menu; the page stays until then.
}

eng::GameObject* ScreenLinks::HighScoreShadowPage() {
    // The high-score page.
    return nullptr;
}
