// Which clip the hero plays for what: the run variant (how it is equipped)
// times the action, and the return to the run clip when a one-shot ends.
#include "engine/core/Random.h"
#include "game/runner/HeroController.h"
#include "game/state/Modules.h"

namespace {
using T = TypeAniRun;

bool InRange(T v, T lo, T hi) { return static_cast<int>(v) >= static_cast<int>(lo) && static_cast<int>(v) <= static_cast<int>(hi); }
}  // namespace

eng::AnimationClip* HeroController::Pick(const ClipList& list) {
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(list.size())))].get();
}

// ---------------------------------------------------------------------------
// Starting clips

void HeroController::CallAniNew(eng::AnimationClip* aniClip, TypeAniRun typeAni, bool loopAni, float speedMore,
                                float speedAdd, float maxSpeed) {
    eng::Animation* player = aniHero.get();
    if (!player) {
        warn_.Warn("aniHero", "HeroController on '", gameObject()->Path(), "': no aniHero, clips are skipped");
        return;
    }
    if (!aniClip) {
        warn_.Warn(std::string("clip:") + eng::EnumName(typeAni), "HeroController on '", gameObject()->Path(),
                   "': no clip for ", eng::EnumName(typeAni), ", skipped");
        return;
    }
    eng::AnimationState* state = player->GetState(aniClip->name);
    if (!state) {
        warn_.Warn("state:" + aniClip->name, "HeroController on '", gameObject()->Path(), "': aniHero has no clip '",
                   aniClip->name, "' (", eng::EnumName(typeAni), "), skipped");
        return;
    }
    mesAniRunNow = typeAni;
    float speed = numSpeedAni * speedMore + speedAdd;
    if (maxSpeed != -1 && speed > maxSpeed) speed = maxSpeed;
    CurrentAnimationName = aniClip->name;
    state->speed = speed;
    state->time = 0;
    state->wrapMode = loopAni ? eng::WrapMode::Loop : eng::WrapMode::Once;
    player->Play(aniClip->name);
}

float HeroController::CallAniMenu(eng::AnimationClip* aniClip, float speedAni, bool loopAni) {
    eng::Animation* player = aniHero.get();
    if (!player || !aniClip) return 0;
    eng::AnimationState* state = player->GetState(aniClip->name);
    if (!state) {
        warn_.Warn("state:" + aniClip->name, "HeroController on '", gameObject()->Path(), "': aniHero has no clip '",
                   aniClip->name, "', skipped");
        return 0;
    }
    state->speed = speedAni;
    state->wrapMode = loopAni ? eng::WrapMode::Loop : eng::WrapMode::Once;
    player->Play(aniClip->name);
    return speedAni != 0 ? aniClip->length / speedAni : 0;
}

void HeroController::PlayOnce(eng::AnimationClip* clip, TypeAniRun type, float speedMore) {
    CallAniNew(clip, type, false, speedMore, 0, -1);
}

eng::AnimationClip* HeroController::RunClip(TypeAniRun variant) const {
    switch (variant) {
        case T::runNormal: return aniRunNormal.get();
        case T::runMagnet: return aniRunMagnet.get();
        case T::runSkis: return aniRunSkis.get();
        case T::runSkisMagnet: return aniRunSkisMagnet.get();
        case T::runRocket: return aniRunRocket.get();
        case T::runRocketMagnet: return aniRunRocketMagnet.get();
        case T::runCable: return aniRunCable.get();
        case T::runCableMagnet: return aniRunCableMagnet.get();
        case T::runJumper: return aniRunJumper.get();
        default: return nullptr;
    }
}

void HeroController::PlayRunClip() {
    CallAniNew(RunClip(typeAniRun), typeAniRun, true, 1, Modules::moreSpeedAni, Modules::maxSpeedAni);
}

bool HeroController::ClipFinished() const {
    eng::Animation* player = aniHero.get();
    return player && !player->IsPlaying(CurrentAnimationName);
}

// ---------------------------------------------------------------------------
// Tests on the current clip

bool HeroController::CheckAniRunBasic() const { return InRange(mesAniRunNow, T::runNormal, T::runJumper); }

bool HeroController::CheckAniAllowReturnRun() const { return !InRange(mesAniRunNow, T::jumpNormal, T::fallJumper); }

bool HeroController::CheckAniAllowJump() const {
    return !InRange(mesAniRunNow, T::jumpNormal, T::jumpSkisMagnetPower) && !Modules::useRocket &&
           !Modules::useJumper && !Modules::useCable;
}

bool HeroController::CheckAniAllowDown() const { return !Modules::useRocket && !Modules::useJumper && !Modules::useCable; }

bool HeroController::CheckAniAllowSkis() const { return !Modules::useSkis && CheckAniAllowDown(); }

// ---------------------------------------------------------------------------
// Clips of the actions

void HeroController::SetAniMoveLeftRight(bool moveLeft) {
    eng::AnimationClip* clip = nullptr;
    T type = T::none;
    switch (typeAniRun) {
        case T::runNormal:
            clip = moveLeft ? aniLeftNormal.get() : aniRightNormal.get();
            type = moveLeft ? T::moveNormalLeft : T::moveNormalRight;
            break;
        case T::runMagnet:
            clip = moveLeft ? aniLeftMagnet.get() : aniRightMagnet.get();
            type = moveLeft ? T::moveMagnetLeft : T::moveMagnetRight;
            break;
        case T::runSkis:
            clip = moveLeft ? aniLeftSkis.get() : aniRightSkis.get();
            type = moveLeft ? T::moveSkisLeft : T::moveSkisRight;
            break;
        case T::runSkisMagnet:
            clip = moveLeft ? aniLeftSkisMagnet.get() : aniRightSkisMagnet.get();
            type = moveLeft ? T::moveSkisMagnetLeft : T::moveSkisMagnetRight;
            break;
        case T::runRocket:
            clip = moveLeft ? aniLeftRocket.get() : aniRightRocket.get();
            type = moveLeft ? T::moveRocketLeft : T::moveRocketRight;
            break;
        case T::runRocketMagnet:
            clip = moveLeft ? aniLeftRocketMagnet.get() : aniRightRocketMagnet.get();
            type = moveLeft ? T::moveRocketMagnetLeft : T::moveRocketMagnetRight;
            break;
        case T::runCable:
            clip = Pick(moveLeft ? aniLeftCable : aniRightCable);
            type = moveLeft ? T::moveCableLeft : T::moveCableRight;
            break;
        case T::runCableMagnet:
            clip = Pick(moveLeft ? aniLeftCableMagnet : aniRightCableMagnet);
            type = moveLeft ? T::moveCableMagnetLeft : T::moveCableMagnetRight;
            break;
        default:
            return;   // the trampoline has no side step
    }
    PlayOnce(clip, type, 0.75f);
}

void HeroController::SetAniJump() {
    statusHero = StatusHero::jump;
    const bool power = Modules::usePower;
    switch (typeAniRun) {
        case T::runNormal:
            if (power) CallAniNew(Pick(aniJumpPower), T::jumpPower, true, 1, 0, -1);
            else PlayOnce(Pick(aniJumpNormal), T::jumpNormal);
            break;
        case T::runMagnet:
            if (power) CallAniNew(Pick(aniJumpMagnetPower), T::jumpMagnetPower, true, 1, 0, -1);
            else PlayOnce(Pick(aniJumpMagnet), T::jumpMagnet);
            break;
        case T::runSkis:
            PlayOnce(Pick(power ? aniJumpSkisPower : aniJumpSkis), power ? T::jumpSkisPower : T::jumpSkis);
            break;
        case T::runSkisMagnet:
            PlayOnce(Pick(power ? aniJumpSkisMagnetPower : aniJumpSkisMagnet),
                     power ? T::jumpSkisMagnetPower : T::jumpSkisMagnet);
            break;
        default:
            break;   // flights have no jump clip
    }
}

void HeroController::SetAniDown() {
    switch (typeAniRun) {
        case T::runNormal: PlayOnce(Pick(aniDownNormal), T::downNormal); break;
        case T::runMagnet: PlayOnce(Pick(aniDownMagnet), T::downMagnet); break;
        case T::runSkis: PlayOnce(Pick(aniDownSkis), T::downSkis); break;
        case T::runSkisMagnet: PlayOnce(Pick(aniDownSkisMagnet), T::downSkisMagnet); break;
        default: break;
    }
}

void HeroController::SetAniFalling() {
    statusHero = StatusHero::fall;
    // Fall clips are optional: a character without one keeps its pose.
    switch (typeAniRun) {
        case T::runNormal: if (aniFallNormal) PlayOnce(aniFallNormal.get(), T::fallNormal); break;
        case T::runMagnet: if (aniFallMagnet) PlayOnce(aniFallMagnet.get(), T::fallMagnet); break;
        case T::runSkis: if (aniFallSkis) PlayOnce(aniFallSkis.get(), T::fallSkis); break;
        case T::runSkisMagnet: if (aniFallSkisMagnet) PlayOnce(aniFallSkisMagnet.get(), T::fallSkisMagnet); break;
        default: break;
    }
}

void HeroController::SetAniFallFly() {
    switch (typeAniRun) {
        case T::runRocket:
        case T::runRocketMagnet:
            if (aniFallRocket) PlayOnce(aniFallRocket.get(), T::fallRocket);
            break;
        case T::runCable:
        case T::runCableMagnet:
            if (aniFallCable) PlayOnce(aniFallCable.get(), T::fallCable);
            break;
        case T::runJumper:
            if (aniFallJumper) PlayOnce(aniFallJumper.get(), T::fallJumper);
            break;
        default:
            break;
    }
}

void HeroController::SetAniSeeSide() {
    // A glance over one shoulder, either one.
    if (eng::Random::Range(0, 2) == 0) PlayOnce(aniSideRight.get(), T::seeSideRight);
    else PlayOnce(aniSideLeft.get(), T::seeSideLeft);
}

void HeroController::SetAniDie(TypeFalling typeDie) {
    switch (typeDie) {
        case TypeFalling::front: PlayOnce(Pick(DieAnimations), T::dieFront); break;
        case TypeFalling::back: PlayOnce(Pick(DieAnimations), T::dieBack); break;
        case TypeFalling::backScene: PlayOnce(AniDieBackscreen.get(), T::dieBack); break;
        case TypeFalling::policeCatch: PlayOnce(Pick(DieAnimations), T::dieCatch); break;
    }
}

void HeroController::SetAniIdleMenu() { CallAniNew(aniIdleMenu.get(), T::idleMenu, true, 1, 0, 1); }

// ---------------------------------------------------------------------------
// Return to running

void HeroController::SetReturnRunBasic(bool autoReturn) {
    if (isDown && ResetDown(true, true)) return;   // the roll ended over a gap: falling now
    if (overBonusRoad) return;
    if (autoReturn && !CheckAniAllowReturnRun()) return;   // a jump or fall clip holds until the landing

    if (mesAniRunNow == T::callSkis) {
        if (typeAniRun == T::runSkis || typeAniRun == T::runSkisMagnet) PlayRunClip();
        EndStumbleSlow();
        statusHero = StatusHero::run;
        return;
    }
    DestroyParachute();
    PlayRunClip();
    if ((typeAniRun == T::runSkis || typeAniRun == T::runSkisMagnet) && skisHide) skisHide->SetActive(true);
    statusHero = StatusHero::run;
    AutoControlLast();
}

void HeroController::ReturnRunBasic() {
    const StatusGame status = Modules::statusGame;
    if (status == StatusGame::flyScene && (mesAniRunNow == T::balloonUp || mesAniRunNow == T::balloonDown) &&
        ClipFinished()) {
        if (mesAniRunNow == T::balloonDown) {
            SetReturnRunBasic(true);
            Modules::statusGame = StatusGame::play;
        } else {
            CallAniNew(aniDriver.get(), T::balloonDriver, true, 1, 0, Modules::maxSpeedAni);
            // The flight itself starts with the balloon.
        }
        return;
    }
    if (status == StatusGame::over && statusHero == StatusHero::fallB && ClipFinished()) ResetCameraFollow();
    if (status == StatusGame::play && !CheckAniRunBasic() && ClipFinished()) SetReturnRunBasic(true);
}

// ---------------------------------------------------------------------------
// Run-variant changes of the power-ups

void HeroController::SetAniAddMagnet() {
    ResetDown(false, false);
    switch (typeAniRun) {
        case T::runNormal: typeAniRun = T::runMagnet; break;
        case T::runSkis: typeAniRun = T::runSkisMagnet; break;
        case T::runRocket: typeAniRun = T::runRocketMagnet; break;
        case T::runCable: typeAniRun = T::runCableMagnet; break;
        default: return;
    }
    PlayRunClip();
}

void HeroController::SetAniRemoveMagnet() {
    ResetDown(false, false);
    switch (typeAniRun) {
        case T::runMagnet: typeAniRun = T::runNormal; break;
        case T::runSkisMagnet: typeAniRun = T::runSkis; break;
        case T::runRocketMagnet: typeAniRun = T::runRocket; break;
        case T::runCableMagnet: typeAniRun = T::runCable; break;
        default: return;
    }
    PlayRunClip();
}

void HeroController::SetAniRemoveSkis() {
    ResetDown(false, false);
    switch (typeAniRun) {
        case T::runSkis: typeAniRun = T::runNormal; break;
        case T::runSkisMagnet: typeAniRun = T::runMagnet; break;
        default: return;
    }
    PlayRunClip();
}

void HeroController::SetAniAddRocket() {
    typeAniRun = Modules::useMagnet ? T::runRocketMagnet : T::runRocket;
    PlayRunClip();
}

void HeroController::SetAniAddCable() {
    typeAniRun = Modules::useMagnet ? T::runCableMagnet : T::runCable;
    PlayRunClip();
}

void HeroController::SetAniAddJumper() {
    ResetDown(false, false);
    typeAniRun = T::runJumper;
    PlayOnce(aniRunJumper.get(), T::runJumper);
}

void HeroController::SetAniAfterFall() {
    if (Modules::useSkis) typeAniRun = Modules::useMagnet ? T::runSkisMagnet : T::runSkis;
    else typeAniRun = Modules::useMagnet ? T::runMagnet : T::runNormal;
}

void HeroController::SetAniAddBonus() {
    typeAniRun = T::runNormal;
    PlayOnce(aniRunBonus.get(), T::runBonus);
}

void HeroController::SetAniAddSkis() {
    const T before = typeAniRun;
    if (before != T::runNormal && before != T::runMagnet) return;
    typeAniRun = before == T::runNormal ? T::runSkis : T::runSkisMagnet;
    if (aniCallSkis) {
        PlayOnce(aniCallSkis.get(), T::callSkis);
        return;
    }
    // No summon clip: straight onto the board. Looped, not once, or the
    // rider would freeze in the last pose of a single run cycle.
    EndStumbleSlow();
    PlayRunClip();
}
