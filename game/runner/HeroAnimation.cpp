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

// ---------------------------------------------------------------------------
// The clip table

struct HeroController::ClipChoice {
    Clip HeroController::*one = nullptr;       // this clip,
    ClipList HeroController::*list = nullptr;  // or one drawn from this list
    TypeAniRun kind = TypeAniRun::none;        // what mesAniRunNow says while it plays
    bool loop = false;                         // else it plays once

    constexpr ClipChoice() = default;
    constexpr ClipChoice(Clip HeroController::*clip, TypeAniRun k, bool l = false) : one(clip), kind(k), loop(l) {}
    constexpr ClipChoice(ClipList HeroController::*clips, TypeAniRun k, bool l = false)
        : list(clips), kind(k), loop(l) {}
};

struct HeroController::VariantRow {
    TypeAniRun variant;
    // Where the power-up changes lead; none leaves the variant as it is.
    TypeAniRun withMagnet, withoutMagnet, withSkis, withoutSkis;
    // By ClipAction; an empty choice plays nothing.
    ClipChoice clips[static_cast<size_t>(ClipAction::count)];
};

namespace {
using H = HeroController;
constexpr T x = T::none;
}  // namespace

// A row: the variant; what magnet on, magnet off, hoverboard on and
// hoverboard off turn it into (x: it stays); then its clips for run, left,
// right, jump, jumpPower, roll, fall, fallFly ({}: none). Only the sneaker
// jumps of plain and magnet loop, until the landing. Flights have no jump,
// roll or ground fall; the trampoline no side step either.
const HeroController::VariantRow HeroController::kVariantRows[] = {
    {T::runNormal, T::runMagnet, x, T::runSkis, x,
     {{&H::aniRunNormal, T::runNormal}, {&H::aniLeftNormal, T::moveNormalLeft},
      {&H::aniRightNormal, T::moveNormalRight}, {&H::aniJumpNormal, T::jumpNormal},
      {&H::aniJumpPower, T::jumpPower, true}, {&H::aniDownNormal, T::downNormal},
      {&H::aniFallNormal, T::fallNormal}, {}}},
    {T::runMagnet, x, T::runNormal, T::runSkisMagnet, x,
     {{&H::aniRunMagnet, T::runMagnet}, {&H::aniLeftMagnet, T::moveMagnetLeft},
      {&H::aniRightMagnet, T::moveMagnetRight}, {&H::aniJumpMagnet, T::jumpMagnet},
      {&H::aniJumpMagnetPower, T::jumpMagnetPower, true}, {&H::aniDownMagnet, T::downMagnet},
      {&H::aniFallMagnet, T::fallMagnet}, {}}},
    {T::runSkis, T::runSkisMagnet, x, x, T::runNormal,
     {{&H::aniRunSkis, T::runSkis}, {&H::aniLeftSkis, T::moveSkisLeft}, {&H::aniRightSkis, T::moveSkisRight},
      {&H::aniJumpSkis, T::jumpSkis}, {&H::aniJumpSkisPower, T::jumpSkisPower}, {&H::aniDownSkis, T::downSkis},
      {&H::aniFallSkis, T::fallSkis}, {}}},
    {T::runSkisMagnet, x, T::runSkis, x, T::runMagnet,
     {{&H::aniRunSkisMagnet, T::runSkisMagnet}, {&H::aniLeftSkisMagnet, T::moveSkisMagnetLeft},
      {&H::aniRightSkisMagnet, T::moveSkisMagnetRight}, {&H::aniJumpSkisMagnet, T::jumpSkisMagnet},
      {&H::aniJumpSkisMagnetPower, T::jumpSkisMagnetPower}, {&H::aniDownSkisMagnet, T::downSkisMagnet},
      {&H::aniFallSkisMagnet, T::fallSkisMagnet}, {}}},
    {T::runRocket, T::runRocketMagnet, x, x, x,
     {{&H::aniRunRocket, T::runRocket}, {&H::aniLeftRocket, T::moveRocketLeft},
      {&H::aniRightRocket, T::moveRocketRight}, {}, {}, {}, {}, {&H::aniFallRocket, T::fallRocket}}},
    {T::runRocketMagnet, x, T::runRocket, x, x,
     {{&H::aniRunRocketMagnet, T::runRocketMagnet}, {&H::aniLeftRocketMagnet, T::moveRocketMagnetLeft},
      {&H::aniRightRocketMagnet, T::moveRocketMagnetRight}, {}, {}, {}, {}, {&H::aniFallRocket, T::fallRocket}}},
    {T::runCable, T::runCableMagnet, x, x, x,
     {{&H::aniRunCable, T::runCable}, {&H::aniLeftCable, T::moveCableLeft}, {&H::aniRightCable, T::moveCableRight},
      {}, {}, {}, {}, {&H::aniFallCable, T::fallCable}}},
    {T::runCableMagnet, x, T::runCable, x, x,
     {{&H::aniRunCableMagnet, T::runCableMagnet}, {&H::aniLeftCableMagnet, T::moveCableMagnetLeft},
      {&H::aniRightCableMagnet, T::moveCableMagnetRight}, {}, {}, {}, {}, {&H::aniFallCable, T::fallCable}}},
    {T::runJumper, x, x, x, x,
     {{&H::aniRunJumper, T::runJumper}, {}, {}, {}, {}, {}, {}, {&H::aniFallJumper, T::fallJumper}}},
};

const HeroController::VariantRow* HeroController::RowOf(TypeAniRun variant) {
    for (const VariantRow& row : kVariantRows)
        if (row.variant == variant) return &row;
    return nullptr;
}

const HeroController::ClipChoice* HeroController::ChoiceFor(ClipAction action) const {
    const VariantRow* row = RowOf(typeAniRun);
    if (!row) return nullptr;
    const ClipChoice& choice = row->clips[static_cast<size_t>(action)];
    return choice.kind == T::none ? nullptr : &choice;
}

eng::AnimationClip* HeroController::ClipOf(const ClipChoice& choice) const {
    if (choice.one) return (this->*choice.one).get();
    if (choice.list) return Pick(this->*choice.list);
    return nullptr;
}

void HeroController::PlayRunClip() {
    const ClipChoice* run = ChoiceFor(ClipAction::run);
    CallAniNew(run ? ClipOf(*run) : nullptr, typeAniRun, true, 1, Modules::moreSpeedAni, Modules::maxSpeedAni);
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
    const ClipChoice* side = ChoiceFor(moveLeft ? ClipAction::left : ClipAction::right);
    if (side) PlayOnce(ClipOf(*side), side->kind, 0.75f);
}

void HeroController::SetAniJump() {
    statusHero = StatusHero::jump;
    const ClipChoice* jump = ChoiceFor(Modules::usePower ? ClipAction::jumpPower : ClipAction::jump);
    if (jump) CallAniNew(ClipOf(*jump), jump->kind, jump->loop, 1, 0, -1);
}

void HeroController::SetAniDown() {
    if (const ClipChoice* roll = ChoiceFor(ClipAction::roll)) PlayOnce(ClipOf(*roll), roll->kind);
}

void HeroController::SetAniFalling() {
    statusHero = StatusHero::fall;
    // Fall clips are optional: a character without one keeps its pose.
    const ClipChoice* fall = ChoiceFor(ClipAction::fall);
    if (eng::AnimationClip* clip = fall ? ClipOf(*fall) : nullptr) PlayOnce(clip, fall->kind);
}

void HeroController::SetAniFallFly() {
    const ClipChoice* fall = ChoiceFor(ClipAction::fallFly);
    if (eng::AnimationClip* clip = fall ? ClipOf(*fall) : nullptr) PlayOnce(clip, fall->kind);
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
            // Without the clip the pose holds, but the flight and its landing go on.
            mesAniRunNow = T::balloonDriver;
            FlyBalloon();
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
    const VariantRow* row = RowOf(typeAniRun);
    if (!row || row->withMagnet == T::none) return;
    typeAniRun = row->withMagnet;
    PlayRunClip();
}

void HeroController::SetAniRemoveMagnet() {
    ResetDown(false, false);
    const VariantRow* row = RowOf(typeAniRun);
    if (!row || row->withoutMagnet == T::none) return;
    typeAniRun = row->withoutMagnet;
    PlayRunClip();
}

void HeroController::SetAniRemoveSkis() {
    ResetDown(false, false);
    const VariantRow* row = RowOf(typeAniRun);
    if (!row || row->withoutSkis == T::none) return;
    typeAniRun = row->withoutSkis;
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
    const VariantRow* row = RowOf(typeAniRun);
    if (!row || row->withSkis == T::none) return;
    typeAniRun = row->withSkis;
    if (aniCallSkis) {
        PlayOnce(aniCallSkis.get(), T::callSkis);
        return;
    }
    // No summon clip: straight onto the board. Looped, not once, or the
    // rider would freeze in the last pose of a single run cycle.
    EndStumbleSlow();
    PlayRunClip();
}
