// The runner's calls into the run camera, the HUD page, the screens, the
// track, the ad layer and the run lifecycle: the hero's own, then those of
// the other runner components (RunnerLinks.h). Each one is skipped when the
// other side is not there (a menu display, a test fixture, a part of the game
// not yet in).
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/runner/CameraController.h"
#include "game/runner/HeroController.h"
#include "game/runner/RunnerLinks.h"
#include "game/runner/ShadowFixed.h"
#include "engine/ui/Graphics.h"
#include "game/screens/PageMainGame.h"
#include "game/screens/PanelShowUseItem.h"
#include "game/screens/SoundManager.h"
#include "game/state/Modules.h"
#include "game/world/BonusRoadDown.h"
#include "game/world/HighItemsController.h"
#include "game/world/TerrainController.h"
#include "game/world/TerrainInformation.h"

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
    // The screen manager: opens the save-me screen here. Until it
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

void HeroController::AllowHoverbike(bool value) { Modules::SetAllowHoverbike(value); }

void HeroController::RemoveProgress(TypeItems codeItem) {
    std::vector<PanelShowUseItem*> panels;
    PanelShowUseItem::Panels(panels);
    for (PanelShowUseItem* panel : panels)
        if (panel->codeItemNow == codeItem) panel->RemovePanel(true);
}

bool HeroController::FlightPanelRunning() const {
    static std::vector<PanelShowUseItem*> panels; panels.clear();   // asked every frame of a flight: kept, not reallocated
    PanelShowUseItem::Panels(panels);
    for (PanelShowUseItem* panel : panels)
        if (panel->codeItemNow == TypeItems::jetpack || panel->codeItemNow == TypeItems::hoverbike) return true;
    return false;
}

// ---- the balloon flight and the bonus road ----

void HeroController::SwapTrackScene() {
    // Seam: the screen manager holds the track (its TerrianManager) and the
    // change goes through it once it exists; until then straight to the track.
    if (auto track = TerrainController::instance) track->SetNewScene(-1);
}

void HeroController::StartBonusTrack() {
    // Seam: through the screen manager's TerrianManager once it exists.
    if (auto track = TerrainController::instance) track->SetBonusScene();
}

void HeroController::HideSkyItems() {
    if (auto items = HighItemsController::instance) items->ResetAllItems();
}

void HeroController::RaiseCameraOffset(const eng::Vec3& addMore) {
    if (auto camera = CameraController::instance) camera->UpdateDeltaPoint(addMore);
}

void HeroController::ResetCameraOffset() {
    if (auto camera = CameraController::instance) camera->ResetDeltaPoint();
}

void HeroController::PlaceCameraOverBonusRoad() {
    if (auto camera = CameraController::instance)
        camera->SetPointAngle(eng::Vec3{0, 19.5f, -5.5f}, eng::Vec3{25, 0, 0}, Modules::timeShowChest, 1.0f);
}

void HeroController::SetMusicMuted(bool muted) {
    auto music = SoundManager::instance;
    if (!music) return;
    if (muted) music->OFFSound();
    else music->CheckBGSound();
}

// ---- parts of the game not built yet ----

void HeroController::ReportBonusLevel(const char*) {
    // Analytics: the bonus-level event with this value.
}

void HeroController::GrantBonusReward(int kind, int amount) {
    // Missions: Modules::BonusMissionsChallenge(kind, "", amount, zero) pays
    // this and shows its notice. Until it exists the box pays here, by the
    // same rules, without the notice.
    switch (kind) {
        case 1:
            Modules::totalKey += amount;
            Modules::SaveKey();
            eng::Log::Info("bonus box: ", amount, " keys");
            break;
        case 2:
            if (Modules::totalSkis + amount > Modules::maxHoverboard) {
                GrantBonusReward(3, 10);   // no room on the shelf: score boosters instead
                return;
            }
            Modules::totalSkis += amount;
            Modules::SaveSkis();
            eng::Log::Info("bonus box: ", amount, " hoverboards");
            break;
        case 3:   // always 8 score boosters, whatever the amount
            if (Modules::totalScoreBooster + 8 > Modules::maxScorebooster) {
                Modules::totalCoin += 5000;
                Modules::SaveCoin();
                eng::Log::Info("bonus box: 5000 coins");
                break;
            }
            Modules::totalScoreBooster += 8;
            Modules::SaveScoreBooster();
            eng::Log::Info("bonus box: 8 score boosters");
            break;
        default:
            break;
    }
}


void HeroController::ReportPickable(const char*) {
    // Analytics: the pickable-items event with this value.
}

void HeroController::ClearWishingStoneOffer() {
    // Ad layer: Should_Show_WishingStone cleared.
}

void HeroController::OpenWishingStoneReward() {
    // Screen manager: running_reward_pickable, unless the pause dialog is up.
}

void HeroController::TakeMissionItem() {
    // Missions: runItemMissions counted, the mission completed at its total.
}

void HeroController::TakeChallengeLetter() {
    // Missions: the word challenge takes valueChallenge at indexChallenge.
}

void HeroController::RequestHoverboardAd() {
    // Ad layer: the rewarded video for "hoverboard_hud" (purpose hoverboard_hud,
    // calling state hud, OnRewarded). Nothing is granted until it answers.
    eng::Log::Info("hoverboard: a rewarded video is asked for (hoverboard_hud), but there is no ad layer yet");
}

void HeroController::ReportHoverboardAdReward() {
    // Analytics: the rewarded-video success event "hoverboard_hud".
}

void HeroController::RemoveShadow() {
    // A display on a menu page has no ground to cast on.
    if (auto* shadow = gameObject()->GetComponent<ShadowFixed>()) {
        shadow->RemoveShadow();
        eng::Destroy(shadow);
    }
}

// ---------------------------------------------------------------------------
// The other runner components

bool RunnerLinks::MainGamePageExists() { return static_cast<bool>(PageMainGame::instance); }

void RunnerLinks::StartMainGame() {
    if (auto page = PageMainGame::instance) page->StartMainGame();
}

eng::GameObject* RunnerLinks::ShadowPage() { return PageMainGame::ShadowPage(); }

eng::GameObject* RunnerLinks::OldestPiece() {
    auto track = TerrainController::instance;
    if (!track || track->listShowTerrain.empty()) return nullptr;
    TerrainInformation* oldest = track->listShowTerrain.front().get();
    return oldest ? oldest->gameObject() : nullptr;
}

eng::GameObject* RunnerLinks::PieceAt(float z) {
    auto track = TerrainController::instance;
    if (!track) return nullptr;
    for (const auto& piece : track->listShowTerrain) {
        if (!piece) continue;
        const float middle = piece->gameObject()->position().z, half = 0.5f * piece->lengthTerrain;
        if (z >= middle - half && z < middle + half) return piece->gameObject();
    }
    return nullptr;
}

bool RunnerLinks::IsSlope(eng::GameObject* ground, bool& trapStarted) {
    auto* slope = ground ? ground->GetComponent<BonusRoadDown>() : nullptr;
    if (!slope) return false;
    trapStarted = slope->startRunTrap;
    return true;
}

void RunnerLinks::PlayCoinEffect(eng::GameObject* coin) {
    if (auto high = HighItemsController::instance) high->PlayEffectCoin(coin);
}

void RunnerLinks::PlayCoinPickupEffect(const eng::Vec3& point) {
    if (auto high = HighItemsController::instance) high->PlayEffectEatCoins(point);
}

void RunnerLinks::PlayItemPickupEffect(const eng::Vec3& point) {
    if (auto high = HighItemsController::instance) high->PlayEffectEatItems(point);
}

void RunnerLinks::ShowCoinCount() {
    eng::GameObject* label = Modules::textCoinPlay.get();
    if (auto* text = label ? label->GetComponent<eng::ui::Text>() : nullptr) text->text = std::to_string(Modules::coinPlayer);
}
