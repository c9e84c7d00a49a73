// The balloon flight and the bonus road.
//
// Balloon: grab (flyScene, balloonUp) -> climb (balloonDriver, kinematic)
// -> one scene swap at balloonHeight, hang there timeFlying seconds -> drop
// under gravity -> landing (balloonDown; the balloon stays behind with the
// track and goes 3 s later) -> play.
//
// Bonus road: launch (bonusEffect, rise to jumpBonusHeight, cover opening)
// -> under the full cover the hero is hidden and held while the bonus scene
// runs in -> drop onto the road (play with useBonus) -> it ends by a fall, a
// crash or the reward box -> the end effect (cover again) -> re-entry on
// the normal track in the middle lane from jumpCableHeight.
#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/runner/HeroController.h"
#include "game/runner/RunnerSound.h"
#include "game/runner/ShadowFixed.h"
#include "game/state/Modules.h"

namespace {

eng::Animator* CoverAnimator() {
    eng::GameObject* cover = Modules::panelBGEffectBonus.get();
    return cover ? cover->GetComponent<eng::Animator>() : nullptr;
}

void TriggerCover(const char* trigger) {
    if (eng::Animator* animator = CoverAnimator()) animator->SetTrigger(trigger);
}

}  // namespace

// ---------------------------------------------------------------------------
// Balloon

void HeroController::StartBalloonFlight(float pointXItems) {
    SetLaneFollowItem(pointXItems);
    // Any flight ends here as a jetpack's does; the parachute goes on.
    RemoveEffectItemFly();
    mesStartMove = mesStartJump = mesStartBack = false;
    doneMoveLeftRight = doneJumpHero = doneBackHero = true;
    isFlying = false;
    mesFlyBalloon = false;
    Modules::distanceEnemy = 2;
    Modules::statusGame = StatusGame::flyScene;
    SetAniAddBalloon();
    RaiseCameraOffset(eng::Vec3{0, 3, 0});
    HideSkyItems();
}

void HeroController::SetAniAddBalloon() {
    RemoveProgress(TypeItems::jetpack);
    RemoveProgress(TypeItems::hoverbike);
    // The board rides along hidden; useSkis stays on.
    if (eng::GameObject* board = Modules::HideModelUseItem(gameObject(), "Skis")) skisHide = board;
    if (Modules::useCable) {
        Modules::useCable = false;
        Modules::RemoveModelUseItem(gameObject(), "Cable");
    }
    if (Modules::useRocket) {
        Modules::useRocket = false;
        Modules::RemoveModelUseItem(gameObject(), "Rocket");
    }
    Modules::useJumper = false;
    SetAniAfterFall();
    PlayOnce(aniMoveUp.get(), TypeAniRun::balloonUp);
    // A character without the grab clip goes straight up, or it would wait for ever.
    if (mesAniRunNow != TypeAniRun::balloonUp) {
        CallAniNew(aniDriver.get(), TypeAniRun::balloonDriver, true, 1, 0, Modules::maxSpeedAni);
        mesAniRunNow = TypeAniRun::balloonDriver;
        FlyBalloon();
    }
}

void HeroController::FlyBalloon() {
    checkFalling = false;
    ResetCameraFollow();
    speedFlying = numSpeedAct * speedBalloonFly;
    if (eng::Rigidbody* body = Body()) {
        body->isKinematic = true;
        body->useGravity = false;
        body->interpolation = eng::RigidbodyInterpolation::None;
    }
    mesFlyBalloon = true;
    runTimeFlying = 0;
}

void HeroController::RunFlyBalloon() {
    if (!mesFlyBalloon) return;
    const float dt = eng::Time::deltaTime;
    const eng::Vec3 p = gameObject()->position();
    PlaceAt(eng::MoveTowards(eng::Vec3{p.x, p.y, 0}, eng::Vec3{p.x, balloonHeight, 0}, speedFlying * dt));
    if (balloonHeight - gameObject()->position().y > 0) {
        LowerCameraPitch();
        return;
    }
    // Up here nobody sees the track change below.
    if (!isFlying) {
        SwapTrackScene();
        isFlying = true;
    }
    // Counted only at the top, so the hang is the same whatever the climb took.
    runTimeFlying += dt;
    if (runTimeFlying >= timeFlying) SetFallBalloon();
}

void HeroController::SetFallBalloon() {
    EndStumbleSlow();
    checkFalling = true;
    isFlying = false;
    mesFlyBalloon = false;
    SetRigibodyNormal();
    ResetCameraOffset();
}

void HeroController::LandBalloon(eng::GameObject* ground) {
    // The landing's bookkeeping; the run clip waits for balloonDown.
    oldPointBefore = LaneCentre(numberLaneOld);
    mesStartJump = false;
    doneJumpHero = true;
    checkFalling = false;
    ResetCameraFollow();
    statusHero = StatusHero::run;
    PlayOnce(aniMoveDown.get(), TypeAniRun::balloonDown);
    if (eng::GameObject* balloon = myHotAirBalloon.get()) {
        // Left standing where it came down, it goes by with the track.
        balloon->SetParent(ground, true);
        Invoke("DestroyBalloon", 3.0f);
    }
    if (mesAniRunNow != TypeAniRun::balloonDown) {
        // No landing clip: straight back to running.
        mesAniRunNow = TypeAniRun::none;
        SetReturnRunBasic(false);
        Modules::statusGame = StatusGame::play;
    }
}

void HeroController::DestroyBalloon() {
    if (eng::GameObject* balloon = myHotAirBalloon.get()) eng::Destroy(balloon);
    myHotAirBalloon.reset();
}

// ---------------------------------------------------------------------------
// Bonus road: the launch

void HeroController::StartBonusRoad(float) {
    ReportBonusLevel("bonus_started");
    Modules::distanceEnemy = 2;
    Modules::useBonus = true;
    Modules::DisableBuyPanels();
    Modules::SetAllowHoverbike(false);
    Modules::statusGame = StatusGame::bonusEffect;
    Modules::runAffterDownBonus = false;
    EndPowerUpsForBonus();
    SetAniAddBonus();
    JumpHero();   // takes its bonus-road case: up to jumpBonusHeight, the cover opens
}

void HeroController::EndPowerUpsForBonus() {
    for (TypeItems kind : {TypeItems::hoverboard, TypeItems::sneaker, TypeItems::magnet, TypeItems::xpoint,
                           TypeItems::jetpack, TypeItems::hoverbike})
        RemoveProgress(kind);
    if (Modules::useSkis) RemoveSkisItem(false);
    if (Modules::usePower) RemovePowerItem();
    if (Modules::useMagnet) RemoveMagnetItem(false);
    if (Modules::useXPoint) RemoveXPointItem();
    if (Modules::useCable) RemoveCableItem(false);
    if (Modules::useRocket) RemoveRocketItem(false);
}

bool HeroController::BonusCoverShowing() const {
    const eng::Animator* animator = CoverAnimator();
    return animator && animator->IsInState("BGEffectBonusRoadShow");
}

void HeroController::OpenBonusCover() {
    eng::GameObject* cover = Modules::panelBGEffectBonus.get();
    if (!cover) {
        warn_.Warn("bonusCover", "HeroController on '", gameObject()->Path(),
                   "': no panelBGEffectBonus, the bonus road waits for a cover that never comes");
        return;
    }
    cover->SetActive(true);
    TriggerCover("TriOpen");
}

void HeroController::ShowHeroMeshes(bool show) {
    eng::GameObject* hero = gameObject();
    if (!show) {
        // Only what shows now: a template kept switched off under the hero stays off.
        hiddenForBonus_.clear();
        for (int i = 0; i < hero->childCount(); ++i) {
            eng::GameObject* child = hero->GetChild(i);
            if (!child->activeSelf()) continue;
            hiddenForBonus_.emplace_back(child);
            child->SetActive(false);
        }
    } else {
        for (auto& child : hiddenForBonus_)
            if (eng::GameObject* c = child.get()) c->SetActive(true);
        hiddenForBonus_.clear();
    }
    if (auto* shadow = hero->GetComponent<ShadowFixed>()) shadow->SetActiveShadow(show);
}

void HeroController::PlayBonusMusic(bool play) {
    eng::Camera* camera = eng::Camera::main.get();
    eng::GameObject* holder = camera ? camera->gameObject() : nullptr;
    if (play) {
        Modules::PlayAudioClipLoop(Modules::audioRoadBonus, holder);
    } else if (holder) {
        if (auto* player = holder->GetComponent<eng::AudioSource>()) eng::Destroy(player);
    }
    SetMusicMuted(play);
}

bool HeroController::HoldBonusApex() {
    if (Modules::startBonusRoad) {
        // The bonus road has run in under the hero: drop onto it.
        Modules::startBonusRoad = false;
        Modules::statusGame = StatusGame::play;
        mesStartMove = mesStartBack = false;
        doneMoveLeftRight = doneBackHero = true;
        hideMeshBonus = false;
        ShowHeroMeshes(true);
        SetAniFalling();
        ResetCameraFollow();
        return false;   // on as a plain jump: the short hold, then the fall
    }
    if (!hideMeshBonus && BonusCoverShowing()) {
        hideMeshBonus = true;
        ShowHeroMeshes(false);
        numberLaneOld = numberLaneNew = 0;
        PlaceAt(eng::Vec3{0, gameObject()->position().y, 0});
        oldPointBefore = gameObject()->position();
        StartBonusTrack();
        PlaceCameraOverBonusRoad();
        PlayBonusMusic(true);
        ShowPauseButton(false);
        TriggerCover("TriClose");
    }
    PlaceAt(eng::Vec3{gameObject()->position().x, jumpBonusHeight, 0});
    return true;
}

// ---------------------------------------------------------------------------
// Bonus road: the endings

int HeroController::DrawBonusBoxKind() {
    constexpr int count = static_cast<int>(std::size(kBonusBoxKinds));
    return kBonusBoxKinds[static_cast<size_t>(eng::Random::Range(0, count))];
}

void HeroController::TakeBonusBox() {
    ReportBonusLevel("bonus_Ended");
    // A box met anywhere but on the bonus road pays nothing.
    if (!Modules::useBonus) return;
    Modules::PlayAudioClipFree(Modules::audioEatBonusBox, false);
    GrantBonusReward(DrawBonusBoxKind(), kBonusBoxAmount);
    SetDownBonusRoad(2);
}

void HeroController::SetDownBonusRoad(int typeAni) {
    if (Modules::statusGame == StatusGame::bonusEffect) return;   // the end effect already runs
    overBonusRoad = true;
    Modules::statusGame = StatusGame::bonusEffect;
    if (typeAni == 1) PlayOnce(Pick(DieAnimations), TypeAniRun::dieBack);
    else if (typeAni == 0) SetAniFalling();
    else SetAniIdleMenu();
    OpenBonusCover();
    Invoke("CheckEffectBonusDone", 0.1f);
}

void HeroController::CheckEffectBonusDone() {
    if (!BonusCoverShowing()) {
        Invoke("CheckEffectBonusDone", 0.1f);
        return;
    }
    EndStumbleSlow();
    Modules::useBonus = false;
    Modules::enableBuyPanels();
    Modules::SetAllowHoverbike(true);

    // Back in the middle lane, high enough to come down on whatever the track lays there.
    numberLaneOld = numberLaneNew = 0;
    const eng::Vec3 entry{0, jumpCableHeight, 0};
    PlaceAt(entry);
    oldPointBefore = entry;
    mesStartMove = mesStartJump = mesStartBack = false;
    doneMoveLeftRight = doneBackHero = true;
    doneJumpHero = false;
    checkFalling = true;
    SetAniFalling();
    SetRigibodyNormal();
    AddForceHero(kSettleForce);
    ResetCameraFollow();

    SwapTrackScene();
    Modules::runAffterDownBonus = true;

    ShowPauseButton(true);
    PlayBonusMusic(false);
    TriggerCover("TriClose");
    Modules::statusGame = StatusGame::play;
    overBonusRoad = false;
}
