// The hero's calls into the run camera, the HUD page, the screens, the ad
// layer and the run lifecycle. Each one is skipped when the other side is
// not there (a menu display, a test fixture, a part of the game not yet in).
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/runner/CameraController.h"
#include "game/runner/HeroController.h"
#include "game/runner/ShadowFixed.h"
#include "game/screens/PageMainGame.h"
#include "game/state/Modules.h"

void HeroController::ResetCameraFollow() {
    if (auto camera = CameraController::instance) camera->ResetTimeFollow();
}

void HeroController::SetCameraFollowTime(float time) {
    if (auto camera = CameraController::instance) camera->timeFollow = time;
}

void HeroController::SetCameraFollowTarget(eng::GameObject* target) {
    if (auto camera = CameraController::instance) camera->objectFollow = target;
}

void HeroController::LowerCameraPitch() {
    eng::Camera* cam = eng::Camera::main.get();
    if (!cam) return;
    eng::GameObject* o = cam->gameObject();
    eng::Vec3 e = o->localEulerAngles();
    if (e.x > 180) e.x -= 360;   // read back in 0..360
    e.x = std::max(e.x - kCameraPitchSpeed * eng::Time::deltaTime, 0.0f);
    o->SetLocalEulerAngles(e);
}

void HeroController::ShowPauseButton(bool show) {
    auto page = PageMainGame::instance;
    if (!page) return;
    if (show) page->ShowPause();
    else page->HidePause();
}

void HeroController::ShowHoverboardTutorial() {
    if (auto page = PageMainGame::instance)
        if (eng::GameObject* hint = page->PanelHoverBoardTutorial.get()) hint->SetActive(true);
}

int HeroController::CurrentTutorialStep() const {
    // Without the page no step is known.
    auto page = PageMainGame::instance;
    return page ? page->CurrentTutorialStep() : -1;
}

void HeroController::EndRun() { Modules::HandleGameOver(); }

void HeroController::OpenSaveMe() {
    // Seam: the screen manager opens the save-me screen here. Until it
    // exists nobody can take the offer, so it counts as declined and the
    // run ends, as the screen does when its time runs out.
    eng::Log::Info("save-me: offered, but there is no save-me screen yet; the run ends");
    EndRun();
}

int HeroController::AdRunTurn() const {
    // Ad layer: runs since the game was started.
    return 0;
}

void HeroController::ReportTutorialEnded() {
    // Analytics: "tutorial_ended".
}

void HeroController::AllowHoverbike(bool) {
    // Power-ups: the head-start button lock.
}

void HeroController::RemoveShadow() {
    // A display on a menu page has no ground to cast on.
    if (auto* shadow = gameObject()->GetComponent<ShadowFixed>()) {
        shadow->RemoveShadow();
        eng::Destroy(shadow);
    }
}
