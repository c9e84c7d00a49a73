/*
 * Turns swipes into lane changes, jumps, rolls and bounces back, and moves the hero along them
 * frame by frame from Update. A swipe that comes too early can be parked in addMoreMove, and
 * AutoControlLast replays it when a lane change ends or the hero lands. Lane change, jump and
 * bounce each have a mesStart flag, meaning "step this now", and a done flag that gates new
 * swipes; the two must be kept in step. Scripted motion runs with gravity off, and
 * SetRigibodyNormal plus a downward push hands the hero back to physics. The shared flags in
 * Modules choose the speeds, heights and permitted moves.
 */
#include "game/runner/HeroController.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/runner/RunnerLinks.h"
#include "game/runner/RunnerSound.h"
#include "game/runner/TutorialTriggerScript.h"
#include "game/state/GameConstants.h"
#include "game/state/Modules.h"

namespace {

// The ground and ceiling rays see solid things only, never pickups or the
// hero's own volume.
int SolidMask() {
    const int hero = eng::Layers::NameToLayer("ZKT-Hero");
    // A negative index means the layer was not found and must not be used as a shift count, so the
    // default mask then stands as it is. Were the layer number 8, the cleared bit would be 1 << 8
    // = 256.
    return hero >= 0 ? eng::Physics::DefaultRaycastLayers & ~(1 << hero) : eng::Physics::DefaultRaycastLayers;
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up

void HeroController::Awake() {
    instance = this;
    // Room for the queries of a crowded stretch of track, so a stumble in
    // the middle of a run does not allocate.
    hits_.reserve(kQueryRoom);
    overlaps_.reserve(kQueryRoom);
    listCollCheck.reserve(kQueryRoom);
    if (StunEffect) StunEffect->SetActive(false);
    // Taken once only: if Awake ran again during a roll, the halved scale would be stored as the
    // full one and every later roll would shrink the volume further.
    if (!originCaptured_) {
        // Roll and flight scale the volume relative to how it was built.
        if (eng::GameObject* volume = myCollider.get()) {
            originScaleY = volume->localScale.y;
            originScaleX = volume->localScale.x;
            originPointY = volume->localPosition.y;
        }
        originCaptured_ = true;
    }
}

// Can be null, because SetupShowMenu destroys the body for menu display, so callers test the
// result before using it.
eng::Rigidbody* HeroController::Body() const { return gameObject()->GetComponent<eng::Rigidbody>(); }

// True while one of the three flights holds the hero up. The bonus road and usePower do not count,
// since under them the hero still lands and falls.
bool HeroController::FlightActive() const { return Modules::useJumper || Modules::useRocket || Modules::useCable; }

// Lanes are counted from the middle one, 0, with negative numbers to the left. With moveLeftRight
// at 3, lane -1 lies at x = -3. The height is the hero's present one, so placing him here shifts
// him sideways only.
eng::Vec3 HeroController::LaneCentre(int lane) const {
    return eng::Vec3{moveLeftRight * static_cast<float>(lane), gameObject()->position().y, 0};
}

void HeroController::PlaceAt(const eng::Vec3& p) { gameObject()->SetPosition(p); }

void HeroController::EndStumbleSlow() {
    if (Modules::speedAddMoreUse < 1) Modules::speedAddMoreUse = 1;
}

// Halts the sideways step yet reports it as done, so that swipes no longer wait for a move that
// will not finish. MoveHero clears the stop flag when the next lane change begins.
void HeroController::LaneChangeFrozen() {
    doneMoveLeftRight = true;
    stopMoveLeftRight = true;
}

// ---------------------------------------------------------------------------
// Physics body modes

void HeroController::RemoveForceHero(bool sleep) {
    // Wipes linear and angular velocity, so no leftover fall or spin carries into the next motion.
    // A body put to sleep here is woken again by Update.
    eng::Rigidbody* body = Body();
    if (!body) return;
    body->velocity = eng::Vec3{};
    body->angularVelocity = eng::Vec3{};
    if (sleep) body->Sleep();
}

// Sets the vertical speed rather than adding to it, as the old velocity is cleared first. A
// positive value pushes down, and the body's mass plays no part: value 10 with speedGame 0.78 and
// numSpeedAct 1 gives -7.8 units per second.
void HeroController::AddForceHero(float value) {
    RemoveForceHero(false);
    eng::Rigidbody* body = Body();
    if (!body) return;
    body->AddForce(eng::Vec3{0, -value * Modules::speedGame * numSpeedAct, 0}, eng::ForceMode::VelocityChange);
    body->WakeUp();
}

// Undoes the body settings of JumpHero and BackHero, giving the hero back to gravity and
// collisions. Call it before AddForceHero, since a kinematic body does not respond to forces.
void HeroController::SetRigibodyNormal() {
    eng::Rigidbody* body = Body();
    if (!body) return;
    body->isKinematic = false;
    body->useGravity = true;
    body->interpolation = eng::RigidbodyInterpolation::Interpolate;
}

// ---------------------------------------------------------------------------
// Frame step

void HeroController::Update() {
    if (onlyShowMenu > 0 || Modules::statusGame == StatusGame::stop) return;

    // The motion steps come before the limit tests, so those judge this frame's position. They
    // also run in states other than play, which the climb to the bonus road during bonusEffect
    // depends on.
    ReturnRunBasic();
    RunMoveHero();
    RunJumpHero();
    RunBackHero();
    RunFlyBalloon();

    // JumpHero and BackHero put the body to sleep when they start, and a sleeping body is left out
    // of the physics step until something wakes it.
    if (eng::Rigidbody* body = Body(); body && body->IsSleeping()) body->WakeUp();

    if (Modules::statusGame != StatusGame::play) return;
    const eng::Vec3 p = gameObject()->position();
    if (Modules::useBonus && p.y < kBonusFallHeight) {
        // Off the bonus road: that ends the road, not the run.
        SetDownBonusRoad(0);
        // Without this return, the same low position could also pass the test below and end the
        // run as well.
        return;
    }
    if (p.y < kOutOfPlayHeight || p.x > kOutOfPlaySide || p.x < -kOutOfPlaySide) {
        // Off the track or out to the side: the run ends here.
        Modules::startViewOnline = false;
        Modules::statusGame = StatusGame::over;
        EndRun();
    }
}

// ---------------------------------------------------------------------------
// Swipes

bool HeroController::TutorialAllows(int swipe) const {
    // Swipes are numbered 1 left, 2 right, 3 up and 4 down, the same codes addMoreMove uses, while
    // tutorial steps count from 0. In step 2 only swipe 3, up, gets through. Once the tutorial is
    // done neither the step nor DisableControls is looked at.
    if (GameConstants::TutorialDone()) return true;
    if (DisableControls) return false;
    return CurrentTutorialStep() == swipe - 1;
}

// Runs when a swipe is acted on, not when it is parked. DisableControls blocks further swipes
// during the tutorial; after it, TutorialAllows returns before reading the flag, so normal play is
// not held up.
void HeroController::AcceptSwipe(eng::AudioClip* sound) {
    if (eng::GameObject* guide = Modules::panelGameGuide.get()) guide->SetActive(false);
    DisableControls = true;
    // The method is named by a string, which the compiler does not check, so a rename has to be
    // made here too.
    Invoke("UpdateTutorialStep", kTutorialStepDelay);
    RunnerSound::Play(sound);
}

namespace {
void TriggerBoard(const eng::Ref<eng::GameObject>& board, const char* trigger) {
    eng::GameObject* model = board.get();
    if (!model) return;
    if (auto* animator = model->GetComponentInChildren<eng::Animator>()) animator->SetTrigger(trigger);
}
}  // namespace

void HeroController::MoveLeft(bool checkMoreMove) {
    if (Modules::statusGame != StatusGame::play || !TutorialAllows(1)) return;
    // The board reacts before the swipe is judged, so its animation also plays when the move
    // itself is parked or refused.
    if (Modules::useSkis && skisNow) TriggerBoard(skisNow, "RightDoor");
    // In the outer lane a further left swipe is refused during the tutorial, on the bonus road and
    // in flight. In a plain run it goes on, and MoveHero then aims at lane -2.
    if (numberLaneOld == -1 && (!GameConstants::TutorialDone() || Modules::useBonus || Modules::useJumper ||
                                Modules::useRocket || Modules::useCable))
        return;
    // A side move must wait for a running lane change or bounce, but not for a jump, so lanes can
    // be changed in mid-air. Only the latest early swipe is kept, as addMoreMove holds a single
    // code.
    if (!(doneBackHero && doneMoveLeftRight)) {
        if (checkMoreMove) addMoreMove = 1;
        return;
    }
    AcceptSwipe(Modules::audioSwipeMove.get());
    MoveHero(true);
}

// Mirror of MoveLeft: the outer lane is 1, the parked code is 2 and the board gets the opposite
// trigger.
void HeroController::MoveRight(bool checkMoreMove) {
    if (Modules::statusGame != StatusGame::play || !TutorialAllows(2)) return;
    if (Modules::useSkis && skisNow) TriggerBoard(skisNow, "LeftDoor");
    if (numberLaneOld == 1 && (!GameConstants::TutorialDone() || Modules::useBonus || Modules::useJumper ||
                               Modules::useRocket || Modules::useCable))
        return;
    if (!(doneBackHero && doneMoveLeftRight)) {
        if (checkMoreMove) addMoreMove = 2;
        return;
    }
    AcceptSwipe(Modules::audioSwipeMove.get());
    MoveHero(false);
}

void HeroController::MoveUp(bool checkMoreMove) {
    if (Modules::statusGame != StatusGame::play || !TutorialAllows(3)) return;
    if (Modules::useSkis && skisNow) TriggerBoard(skisNow, "Moving");
    // doneMoveLeftRight is not asked for, so a jump may start in the middle of a lane change;
    // RunMoveHero and RunJumpHero then move x and y in the same frames.
    if (!(doneBackHero && doneJumpHero && CheckAniAllowJump())) {
        if (checkMoreMove) addMoreMove = 3;
        return;
    }
    AcceptSwipe(Modules::audioSwipeUp.get());
    JumpHero();
    SetAniJump();
}

void HeroController::MoveDown(bool checkMoreMove) {
    if (Modules::statusGame != StatusGame::play || !TutorialAllows(4)) return;
    // The jump flag is not tested, so a down swipe in the air is taken at once and StartRoll cuts
    // the jump short. A second one during a roll is parked.
    if (!(doneBackHero && !isDown && CheckAniAllowDown())) {
        if (checkMoreMove) addMoreMove = 4;
        return;
    }
    AcceptSwipe(Modules::audioSwipeDown.get());
    StartRoll();
}

// Does not clear addMoreMove itself: MoveHero, JumpHero and StartRoll do so once the move really
// starts, and a swipe that is still too early parks itself again. A side swipe is not replayed out
// of an outer lane. From lane 0, two quick left swipes therefore end in lane -1.
void HeroController::AutoControlLast() {
    if (Modules::statusGame != StatusGame::play) return;
    switch (addMoreMove) {
        case 1:
            if (numberLaneOld != -1) MoveLeft(true);
            break;
        case 2:
            if (numberLaneOld != 1) MoveRight(true);
            break;
        case 3:
            MoveUp(true);
            break;
        case 4:
            MoveDown(true);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Lane change

void HeroController::MoveHero(bool moveLeft) {
    if (handleJumpSkisWall != 0) {
        // While the hero is on a wall he still belongs to his old lane, so the target is set back
        // even when the swipe is then turned down. Value 1 bars moves to the left, 2 moves to the
        // right.
        numberLaneNew = numberLaneOld;
        // Riding a wall: the board cannot go into it.
        if ((moveLeft && handleJumpSkisWall == 1) || (!moveLeft && handleJumpSkisWall == 2)) return;
    }
    // Ends a roll with neither a push nor a fall test, because SetDoneMoveLeftRight makes both on
    // arrival in the new lane.
    ResetDown(false, false);
    speedMove = numSpeedAct * speedMoveLeftRight;
    ResetCameraFollow();
    // Remembers where the hero came from: if the move is broken off, BackHero steers to this x.
    oldPointBefore = LaneCentre(numberLaneOld);
    numberLaneNew = numberLaneOld + (moveLeft ? -1 : 1);
    sightCheckMove = moveLeft ? -1 : 1;
    mesStartMove = true;
    doneMoveLeftRight = false;
    stopMoveLeftRight = false;
    addMoreMove = 0;

    // In an ordinary jump or fall the current clip goes on; in flight the side clip plays,
    // although doneJumpHero is false up there.
    if ((doneJumpHero || FlightActive()) && !checkFalling) SetAniMoveLeftRight(moveLeft);
}

void HeroController::RunMoveHero() {
    if (Modules::statusGame == StatusGame::flyScene || Modules::statusGame == StatusGame::bonusEffect)
        mesStartMove = false;
    // The step uses the present height for both start and target, so it never disturbs a jump or
    // fall under way.
    if (stopMoveLeftRight || !mesStartMove) return;
    const eng::Vec3 p = gameObject()->position();
    const eng::Vec3 target{moveLeftRight * static_cast<float>(numberLaneNew), p.y, 0};
    PlaceAt(eng::MoveTowards(eng::Vec3{p.x, p.y, 0}, target, speedMove * eng::Time::deltaTime));
    // The sign makes one test serve both directions. Going left to x = -3, sightCheckMove is -1:
    // at -2 the product is (-3 + 2) * -1 = 1, so the move goes on; at -3 it is 0 and the move
    // ends.
    if ((target.x - gameObject()->position().x) * static_cast<float>(sightCheckMove) <= 0) SetDoneMoveLeftRight();
}

void HeroController::SetDoneMoveLeftRight() {
    handleJumpSkisWall = 0;
    EndStumbleSlow();
    mesStartMove = false;
    doneMoveLeftRight = true;
    const eng::Vec3 centre = LaneCentre(numberLaneNew);
    PlaceAt(centre);
    // Must come before AutoControlLast, because a replayed swipe takes both its outer-lane test
    // and its new target from numberLaneOld.
    numberLaneOld = numberLaneNew;
    oldPointBefore = centre;
    // The new lane may lie lower than the one just left, for instance beside something the hero
    // was running on, so the ground is tested on arrival.
    SetFallingAfterAction(true, true);
    AutoControlLast();
}

// Settles the hero after a sideways move or a roll and returns true only when it started a fall.
// Scenes, flights and running jumps are left alone, since turning gravity on would pull the hero
// out of them. A rolling hero gets the push but no falling clip.
bool HeroController::SetFallingAfterAction(bool addFore, bool checkDown) {
    if (Modules::statusGame == StatusGame::flyScene || Modules::statusGame == StatusGame::bonusEffect) return false;
    if (FlightActive() || !doneJumpHero) return false;
    SetRigibodyNormal();
    if (addFore) AddForceHero(kSettleForce);
    if (checkDown && !CheckNearGround(kFallCheckHeight) && !isDown) {
        checkFalling = true;
        SetAniFalling();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Rise and fall

void HeroController::JumpHero() {
    RemoveForceHero(true);
    // Ending a roll can switch gravity on again through SetFallingAfterAction, so this has to
    // precede the lines further down that switch it off for the rise.
    ResetDown(false, false);
    checkFalling = false;
    const eng::Vec3 p = gameObject()->position();
    if (doneMoveLeftRight && doneJumpHero && doneBackHero) oldPointBefore = LaneCentre(numberLaneOld);

    eng::Rigidbody* body = Body();
    if (body) body->isKinematic = false;
    speedJump = numSpeedAct * speedJumpNormal;
    countTimeFallNormal = 0;
    timeLerpJump = 1.0f;
    // A jump from the ground is measured from the present height, whereas the launches below aim
    // at a fixed height. From y = 2 a jumpNormalHeight of 5 peaks at 7, but useJumper peaks at
    // jumpJumperHeight wherever it starts.
    maxHeightJump = p.y + jumpNormalHeight;

    // The order is a priority: the bonus launch comes before the flights, and usePower counts only
    // when none of them applies. In the launches the body is kinematic, so gravity and forces
    // cannot bend a climb that RunJumpHero places by hand.
    if (Modules::statusGame == StatusGame::bonusEffect && !overBonusRoad) {
        speedJump = numSpeedAct * speedJumpBonus;
        if (body) body->isKinematic = true;
        timeLerpJump = 0.02f;
        maxHeightJump = jumpBonusHeight;
        RunnerSound::PlayRandom(Modules::JumpSounds);
        Modules::startBonusRoad = false;
        if (eng::GameObject* panel = Modules::panelBGEffectBonus.get()) {
            panel->SetActive(true);
            if (auto* animator = panel->GetComponent<eng::Animator>()) animator->SetTrigger("TriOpen");
        }
    } else if (Modules::useJumper) {
        speedJump = numSpeedAct * speedJumpJumper;
        if (body) body->isKinematic = true;
        timeLerpJump = 0.03f;
        maxHeightJump = jumpJumperHeight;
        countTimeFallJumper = 0;
        RunnerSound::Play(Modules::audioTrapoline.get());
    } else if (Modules::useRocket) {
        speedJump = numSpeedAct * speedJumpRocket;
        if (body) body->isKinematic = true;
        timeLerpJump = 0.02f;
        maxHeightJump = jumpRocketHeight;
        RunnerSound::Play(Modules::audioRocket.get());
    } else if (Modules::useCable) {
        speedJump = numSpeedAct * speedJumpCable;
        if (body) body->isKinematic = true;
        timeLerpJump = 0.02f;
        maxHeightJump = jumpCableHeight;
        RunnerSound::Play(Modules::audioCable.get());
    } else if (Modules::usePower) {
        // Sneakers need head room; under a low ceiling the jump stays plain.
        bool room = true;
        if (eng::GameObject* origin = pointCheckRay.get()) {
            eng::RaycastHit hit;
            if (eng::Physics::Raycast(origin->position(), eng::Vec3{0, 1, 0}, eng::Physics::kInfinity, SolidMask(), &hit,
                                      eng::QueryTriggerInteraction::Ignore))
                room = hit.point.y > p.y + jumpPowerHeight + kCeilingMargin;
        } else {
            warn_.Warn("pointCheckRay", "HeroController on '", gameObject()->Path(),
                       "': no pointCheckRay, the ceiling test is skipped");
        }
        // No hit at all also counts as room. With the hero at 0, a jumpPowerHeight of 8 and a
        // margin of 1, a ceiling at 9.5 allows the high jump and one at 9 does not; the plain
        // speed and height set earlier then stand.
        if (room) {
            speedJump = numSpeedAct * speedJumpPower;
            maxHeightJump = p.y + jumpPowerHeight;
        }
        // Reset even when the ceiling kept the jump low, because SetFallJumpHero applies the
        // timeFallPower wait to that jump too.
        countTimeFallPower = 0;
    }

    doneJumpHero = false;
    // The rise sets the position directly, so gravity must not pull against it, and interpolation
    // must not draw the hero between older physics poses.
    if (body) {
        body->useGravity = false;
        body->interpolation = eng::RigidbodyInterpolation::None;
    }
    addMoreMove = 0;
    mesStartJump = true;
    timeBeginJump = 1.0f;
    // In flight the follow value grows with height: 0.03 at y = 10 gives 0.3, and RunJumpHero
    // renews it during the climb. Otherwise timeLerpJump is passed unscaled, which is 1 for a jump
    // from the ground.
    SetCameraFollowTime(FlightActive() ? timeLerpJump * p.y : timeLerpJump);
}

void HeroController::RunJumpHero() {
    if (Modules::statusGame == StatusGame::flyScene) {
        mesStartJump = false;
        return;
    }
    if (!mesStartJump) return;
    // Per frame on purpose: the rise eases off after the same number of frames.
    timeBeginJump = std::min(timeBeginJump + kRiseSlowStep, kRiseSlowMax);
    const eng::Vec3 p = gameObject()->position();
    // The divisor starts near 1 and grows up to kRiseSlowMax, so the climb begins fast and slows
    // down. A speedJump of 20 with a divisor of 2 rises at 10 units per second.
    PlaceAt(eng::MoveTowards(eng::Vec3{p.x, p.y, 0}, eng::Vec3{p.x, maxHeightJump, 0},
                             (speedJump / timeBeginJump) * eng::Time::deltaTime));
    const float y = gameObject()->position().y;
    // mesStartJump stays set at the top, so this branch is taken again in the following frames.
    // That repeated call is what keeps the hero up and lets the waiting times in SetFallJumpHero
    // run.
    if (maxHeightJump - y <= 0) {
        SetFallJumpHero();
        return;
    }
    const float flightHeight = Modules::useJumper   ? jumpJumperHeight
                               : Modules::useRocket ? jumpRocketHeight
                               : Modules::useCable  ? jumpCableHeight
                                                    : 0;
    if (FlightActive() && y < flightHeight) {
        SetCameraFollowTime(timeLerpJump * y);
        LowerCameraPitch();
    }
}

void HeroController::SetFallJumpHero() {
    if (handleJumpSkisWall != 0) {
        // The wall ride ends at its apex: back to the lane it came from.
        handleJumpSkisWall = 0;
        // Leaves mesStartJump set: with the wall flag cleared, the next frames pass this branch
        // and end the jump through the waits below. The factor 0.5 makes the slide back half as
        // fast as one begun by a roll.
        GetCollWhenBack();
        HandleBackHero(0.5f);
        return;
    }
    // A jetpack or hoverbike stays up while its timer panel runs.
    if ((Modules::useRocket || Modules::useCable) && FlightPanelRunning()) return;
    // The bonus-road launch waits up there for the road to run in.
    if (Modules::statusGame == StatusGame::bonusEffect && !overBonusRoad && HoldBonusApex()) return;

    EndStumbleSlow();
    const float dt = eng::Time::deltaTime;
    // The waits run one after another, not side by side. With usePower, a timeFallPower of 0.3 and
    // a timeFallNormal of 0.1, the hero hangs for about 0.4 seconds before falling.
    if (Modules::useJumper && countTimeFallJumper < timeFallJumper) {
        countTimeFallJumper += dt;
        return;
    }
    if (Modules::usePower && countTimeFallPower < timeFallPower) {
        countTimeFallPower += dt;
        return;
    }
    if (countTimeFallNormal < timeFallNormal) {
        countTimeFallNormal += dt;
        return;
    }

    // The scripted rise ends and physics takes over. doneJumpHero stays false until
    // HandleOnTerrain, so an up swipe during the fall is parked rather than acted on.
    mesStartJump = false;
    checkFalling = true;
    SetRigibodyNormal();
    oldPointBefore = LaneCentre(numberLaneOld);
    AddForceHero(kSettleForce);
    if (FlightActive()) {
        EndFlightAtFall();
        ResetCameraFollow();
    }
}

void HeroController::HandleOnTerrain() {
    oldPointBefore = LaneCentre(numberLaneOld);
    mesStartJump = false;
    // Set before AutoControlLast, or a parked jump would find the old one unfinished and park
    // itself again.
    doneJumpHero = true;
    checkFalling = false;
    ResetCameraFollow();
    statusHero = StatusHero::run;
    // A landing in the middle of a roll keeps the roll's clip and leaves any parked swipe waiting.
    if (!isDown) {
        SetReturnRunBasic(false);
        AutoControlLast();
    }
}

// ---------------------------------------------------------------------------
// Roll

void HeroController::ApplyColliderRoll(bool rolling) {
    eng::GameObject* volume = myCollider.get();
    if (!volume) {
        warn_.Warn("myCollider", "HeroController on '", gameObject()->Path(),
                   "': no myCollider, the roll keeps the full collision volume");
        return;
    }
    // Scale and height are halved together so the foot of the volume stays put. A box one unit
    // high, scaled to 2 and centred at 1, spans 0 to 2; rolling, it has scale 1 and centre 0.5 and
    // spans 0 to 1. Working from the stored originals keeps repeated calls from shrinking it
    // again.
    volume->localScale.y = rolling ? originScaleY * 0.5f : originScaleY;
    volume->localPosition.y = rolling ? originPointY * 0.5f : originPointY;
}

void HeroController::StartRoll() {
    if (!GameConstants::TutorialDone()) {
        // The tutorial's trigger held the world still for this swipe.
        Modules::speedGame = 0.78f;
        if (auto trigger = TutorialTriggerScript::instance) trigger->TriggerAnimation();
        if (Modules::stepGuide == 3) SetGuideIconEnabled(false);
    }
    // Also serves a roll begun in the air: gravity returns, the push drives the hero down, and the
    // jump counts as finished from here on.
    SetRigibodyNormal();
    AddForceHero(kRollForce);
    SetAniDown();
    ApplyColliderRoll(true);
    isDown = true;
    mesStartJump = false;
    doneJumpHero = true;
    addMoreMove = 0;
    // Rolling off a wall sends the hero back to the lane he came from at the full return speed.
    if (handleJumpSkisWall != 0) {
        handleJumpSkisWall = 0;
        GetCollWhenBack();
        HandleBackHero(1.0f);
    }
}

// Returns false when no roll was running, and otherwise whether the end of the roll turned into a
// fall.
bool HeroController::ResetDown(bool addFore, bool checkDown) {
    if (!isDown) return false;
    handleJumpSkisWall = 0;
    EndStumbleSlow();
    // Has to be cleared first, since SetFallingAfterAction starts no fall while isDown is set.
    isDown = false;
    ApplyColliderRoll(false);
    return SetFallingAfterAction(addFore, checkDown);
}

// ---------------------------------------------------------------------------
// Bounce back

void HeroController::BackHero(float timeMore) {
    RemoveForceHero(true);
    // Despite its name, timeMore scales the speed: 0.5 makes the return slower, not shorter.
    speedBack = numSpeedAct * speedMoveBack * timeMore;
    numberLaneNew = numberLaneOld;
    // Points from the hero towards the return point: standing at x = 2 with the point at 0 gives
    // -1. RunBackHero uses it to tell arrival, as sightCheckMove does for lane changes.
    sightCheckBack = gameObject()->position().x > oldPointBefore.x ? -1 : 1;
    doneBackHero = false;
    if (eng::Rigidbody* body = Body()) {
        body->isKinematic = false;
        // Gravity is off so that the hero slides back level instead of sinking on the way.
        body->useGravity = false;
        body->interpolation = eng::RigidbodyInterpolation::Interpolate;
    }
    mesStartMove = false;
    mesStartBack = true;
}

void HeroController::HandleBackHero(float timeMore) {
    // A second knock during a bounce is ignored, so the return keeps its first speed and
    // direction. Freezing the lane change afterwards leaves doneBackHero as the one flag side
    // swipes wait for.
    if (!doneBackHero) return;
    BackHero(timeMore);
    LaneChangeFrozen();
}

void HeroController::RunBackHero() {
    if (Modules::statusGame == StatusGame::flyScene) {
        mesStartBack = false;
        return;
    }
    if (!mesStartBack) return;
    const eng::Vec3 p = gameObject()->position();
    for (const auto& ref : listCollCheck) {
        eng::Collider* c = ref.get();
        // Entries whose collider is gone are skipped. The test asks whether the hero's position
        // itself lies inside the bounds, not whether the two volumes touch.
        if (!c || !eng::Contains(c->bounds(), p)) continue;
        // Bounced back into another obstacle.
        if (Modules::useSkis) {
            RebornSkis();
        } else {
            ColliderWithBarrier(TypeFalling::backScene);
            mesStartBack = false;
        }
        // One obstacle costs one board or one crash per frame, and the list is not read again
        // after either call.
        break;
    }
    // Read afresh, as the calls in the loop may have moved the hero.
    const eng::Vec3 now = gameObject()->position();
    PlaceAt(eng::MoveTowards(eng::Vec3{now.x, now.y, 0}, eng::Vec3{oldPointBefore.x, now.y, 0},
                             speedBack * eng::Time::deltaTime));
    if ((oldPointBefore.x - gameObject()->position().x) * static_cast<float>(sightCheckBack) <= 0) SetDoneBackHero();
}

void HeroController::SetDoneBackHero() {
    EndStumbleSlow();
    mesStartBack = false;
    doneBackHero = true;
    handleJumpSkisWall = 0;
    // The flags are cleared in these cases too, but the body is left as it is: switching gravity
    // on would drop the hero out of his flight or scene.
    if (Modules::statusGame == StatusGame::flyScene || Modules::statusGame == StatusGame::bonusEffect ||
        FlightActive())
        return;
    PlaceAt(eng::Vec3{oldPointBefore.x, gameObject()->position().y, 0});
    SetRigibodyNormal();
    if (Modules::statusGame == StatusGame::play && typeAniRun == TypeAniRun::runNormal) SetAniSeeSide();
    AddForceHero(kSettleForce);
}

// ---------------------------------------------------------------------------
// Ground and ceiling

bool HeroController::CheckNearGround(float heightCheck) {
    eng::GameObject* origin = pointCheckRay.get();
    if (!origin) {
        warn_.Warn("pointCheckRay", "HeroController on '", gameObject()->Path(),
                   "': no pointCheckRay, the ground test is skipped");
        return true;   // as if the ray found nothing: no fall is started
    }
    // Answers true when the ray finds nothing, so a gap with no ground below starts no falling
    // clip.
    const eng::Vec3 from = origin->position();
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(from, eng::Vec3{0, -1, 0}, eng::Physics::kInfinity, SolidMask(), &hit,
                               eng::QueryTriggerInteraction::Ignore))
        return true;
    eng::GameObject* ground = hit.gameObject();
    // On a slope the distance is not measured; only whether its trap has started decides the
    // answer.
    if (bool trapStarted = false; ground && RunnerLinks::IsSlope(ground, trapStarted)) return !trapStarted;
    // The distance counts from the ray's origin, not from the feet, so heightCheck must include
    // that offset. Origin at 3 and ground at 1 give 2, which is near for a limit of 2.5.
    return from.y - hit.point.y <= heightCheck;
}

float HeroController::GetGroundNear() {
    eng::GameObject* origin = pointCheckRay.get();
    if (!origin) {
        warn_.Warn("pointCheckRay", "HeroController on '", gameObject()->Path(),
                   "': no pointCheckRay, the ground height reads 0");
        return 0;
    }
    const int terrain = eng::Layers::NameToLayer("ZKT-Terrain");
    eng::Vec3 from{0, origin->position().y, 0};
    // Looks down the middle of the track, at x = 0, whatever lane the hero is in. Ground is
    // terrain without BarrierInformation, or a barrier marked neverDestroy. Anything else is
    // passed by starting 0.1 below the hit, so a hit at 2 continues from 1.9. After kGroundProbes
    // tries, or with nothing below, the answer is 0.
    for (int i = 0; i < kGroundProbes; ++i) {
        eng::RaycastHit hit;
        if (!eng::Physics::Raycast(from, eng::Vec3{0, -1, 0}, eng::Physics::kInfinity, SolidMask(), &hit,
                                   eng::QueryTriggerInteraction::Ignore))
            return 0;
        eng::GameObject* o = hit.gameObject();
        auto* barrier = o ? o->GetComponent<BarrierInformation>() : nullptr;
        if ((o && o->layer == terrain && !barrier) || (barrier && barrier->neverDestroy)) return hit.point.y;
        // An obstacle on the road: look under it.
        from = hit.point - eng::Vec3{0, 0.1f, 0};
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Run start

void HeroController::ResetStatus() {
    // Puts all three motions in their resting state together. A done flag left false here would
    // have swipes parked with no motion running to release them.
    mesStartMove = false;
    mesStartJump = false;
    mesStartBack = false;
    doneMoveLeftRight = true;
    doneJumpHero = true;
    doneBackHero = true;
}

void HeroController::ReStart() {
    if (onlyShowMenu > 0) return;
    ResetCameraFollow();
    // Comes before ResetDown, which gives a rolling hero his normal body back only if doneJumpHero
    // is set.
    ResetStatus();
    ResetDown(false, false);
    numberLaneOld = numberLaneNew = 0;
    handleJumpSkisWall = 0;
    addMoreMove = 0;
    const eng::Vec3 start{0, gameObject()->position().y, 0};
    PlaceAt(start);
    oldPointBefore = start;
    overBonusRoad = false;
    checkFalling = false;
    // No balloon flight carries over, nor the balloon model of one.
    mesFlyBalloon = isFlying = false;
    DestroyBalloon();
    AddForceHero(kSettleForce);
    statusHero = StatusHero::run;
    typeAniRun = TypeAniRun::runNormal;
    PlayRunClip();
    // Drops calls still pending from the last run, such as a delayed tutorial step. It has to
    // precede the Invoke below, or it would cancel that one too.
    CancelInvoke();
    Invoke("UpdateFarEnemy", static_cast<float>(Modules::timeFarEnemy));
}

// Any value above 0 turns the hero into a display figure: Update and ReStart return at once, and
// body and volume are destroyed. From 2 on the shadow goes as well. Setting 0 later does not bring
// the destroyed parts back.
void HeroController::SetupShowMenu(int indexValue) {
    onlyShowMenu = indexValue;
    if (indexValue >= 1) {
        if (eng::Rigidbody* body = Body()) eng::Destroy(body);
        if (eng::GameObject* volume = myCollider.get()) eng::Destroy(volume);
    }
    if (indexValue >= 2) RemoveShadow();
}

// Kept by hand, so a member that is added or renamed needs its entry changed here too. Speeds,
// heights and clips are entered as ENG_FIELD, flags and counters that change during a run, such as
// isDown, as ENG_STATE. UpdateTutorialStep and UpdateFarEnemy, which Invoke names by string, are
// among the methods.
ENG_REFLECT(HeroController,
    ENG_FIELD(idHero), ENG_FIELD(codeBody), ENG_FIELD(BodyName), ENG_FIELD(costHero), ENG_FIELD(noteHero),
    ENG_FIELD(iconSale), ENG_FIELD(listObjectHide), ENG_FIELD(pointShowHero), ENG_FIELD(modelIdelStun),
    ENG_FIELD(StunEffect), ENG_STATE(DisableControls), ENG_FIELD(myCollider), ENG_FIELD(aniHero),
    ENG_FIELD(pointCheckRay), ENG_FIELD(numSpeedAni), ENG_FIELD(numSpeedAct), ENG_FIELD(moveLeftRight),
    ENG_FIELD(speedMoveLeftRight), ENG_FIELD(speedMoveBack), ENG_FIELD(jumpNormalHeight), ENG_FIELD(speedJumpNormal),
    ENG_FIELD(jumpPowerHeight), ENG_FIELD(speedJumpPower), ENG_FIELD(jumpRocketHeight), ENG_FIELD(speedJumpRocket),
    ENG_FIELD(jumpJumperHeight), ENG_FIELD(speedJumpJumper), ENG_FIELD(jumpCableHeight), ENG_FIELD(speedJumpCable),
    ENG_FIELD(jumpBonusHeight), ENG_FIELD(speedJumpBonus), ENG_FIELD(balloonHeight), ENG_FIELD(speedBalloonFly),
    ENG_STATE(originScaleY), ENG_STATE(originScaleX), ENG_STATE(originPointY), ENG_STATE(statusHero),
    ENG_STATE(onlyShowMenu), ENG_STATE(addMoreMove), ENG_STATE(isDown), ENG_STATE(mesStartMove),
    ENG_STATE(doneMoveLeftRight), ENG_STATE(stopMoveLeftRight), ENG_STATE(speedMove), ENG_STATE(sightCheckMove),
    ENG_STATE(mesStartJump), ENG_STATE(doneJumpHero), ENG_STATE(checkFalling), ENG_STATE(speedJump),
    ENG_STATE(maxHeightJump), ENG_STATE(timeBeginJump), ENG_STATE(timeLerpJump), ENG_FIELD(timeFallJumper),
    ENG_STATE(countTimeFallJumper), ENG_FIELD(timeFallPower), ENG_STATE(countTimeFallPower),
    ENG_FIELD(timeFallNormal), ENG_STATE(countTimeFallNormal), ENG_STATE(mesStartBack), ENG_STATE(doneBackHero),
    ENG_STATE(speedBack), ENG_STATE(sightCheckBack), ENG_STATE(handleJumpSkisWall), ENG_STATE(oldPointBefore),
    ENG_STATE(numberLaneOld), ENG_STATE(numberLaneNew), ENG_STATE(typeCollider), ENG_STATE(checkEnterExitCol),
    ENG_STATE(listCollCheck), ENG_STATE(hideMeshBonus), ENG_STATE(overBonusRoad), ENG_STATE(mySkis),
    ENG_STATE(skisNow), ENG_STATE(skisHide), ENG_STATE(myParachute), ENG_STATE(itemCamera),
    ENG_STATE(myHotAirBalloon), ENG_FIELD(speedFlying), ENG_FIELD(timeFlying), ENG_STATE(runTimeFlying),
    ENG_STATE(isFlying), ENG_STATE(mesFlyBalloon), ENG_STATE(valueChallenge), ENG_STATE(indexChallenge),
    ENG_STATE(typeAniRun), ENG_STATE(mesAniRunNow), ENG_STATE(CurrentAnimationName),
    ENG_FIELD(aniIdleMenu), ENG_FIELD(aniRunNormal), ENG_FIELD(aniRunMagnet), ENG_FIELD(aniRunSkis),
    ENG_FIELD(aniRunSkisMagnet), ENG_FIELD(aniRunRocket), ENG_FIELD(aniRunRocketMagnet), ENG_FIELD(aniRunCable),
    ENG_FIELD(aniRunCableMagnet), ENG_FIELD(aniRunJumper), ENG_FIELD(aniRunBonus),
    ENG_FIELD(aniJumpNormal), ENG_FIELD(aniJumpPower), ENG_FIELD(aniJumpMagnet), ENG_FIELD(aniJumpMagnetPower),
    ENG_FIELD(aniJumpSkis), ENG_FIELD(aniJumpSkisPower), ENG_FIELD(aniJumpSkisMagnet),
    ENG_FIELD(aniJumpSkisMagnetPower),
    ENG_FIELD(aniFallNormal), ENG_FIELD(aniFallMagnet), ENG_FIELD(aniFallSkis), ENG_FIELD(aniFallSkisMagnet),
    ENG_FIELD(aniFallRocket), ENG_FIELD(aniFallCable), ENG_FIELD(aniFallJumper),
    ENG_FIELD(aniLeftNormal), ENG_FIELD(aniLeftMagnet), ENG_FIELD(aniLeftSkis), ENG_FIELD(aniLeftSkisMagnet),
    ENG_FIELD(aniLeftRocket), ENG_FIELD(aniLeftRocketMagnet), ENG_FIELD(aniLeftCable), ENG_FIELD(aniLeftCableMagnet),
    ENG_FIELD(aniRightNormal), ENG_FIELD(aniRightMagnet), ENG_FIELD(aniRightSkis), ENG_FIELD(aniRightSkisMagnet),
    ENG_FIELD(aniRightRocket), ENG_FIELD(aniRightRocketMagnet), ENG_FIELD(aniRightCable),
    ENG_FIELD(aniRightCableMagnet),
    ENG_FIELD(aniDownNormal), ENG_FIELD(aniDownMagnet), ENG_FIELD(aniDownSkis), ENG_FIELD(aniDownSkisMagnet),
    ENG_FIELD(aniCallSkis), ENG_FIELD(aniMoveUp), ENG_FIELD(aniMoveDown), ENG_FIELD(aniDriver),
    ENG_FIELD(aniSideLeft), ENG_FIELD(aniSideRight), ENG_FIELD(aniLeftSkisWall), ENG_FIELD(aniRightSkisWall),
    ENG_FIELD(aniLeftSkisWallMagnet), ENG_FIELD(aniRightSkisWallMagnet), ENG_FIELD(DieAnimations),
    ENG_FIELD(AniDieBackscreen), ENG_FIELD(aniIdle3), ENG_FIELD(aniActionMenu), ENG_FIELD(aniOhNoMenu),
    ENG_FIELD(aniOhNoMenu2), ENG_FIELD(aniRunNewLoop), ENG_FIELD(aniwalk),
    ENG_METHOD(MoveLeft), ENG_METHOD(MoveRight), ENG_METHOD(MoveUp), ENG_METHOD(MoveDown), ENG_METHOD(ReStart),
    ENG_METHOD(ResetStatus), ENG_METHOD(SetupShowMenu), ENG_METHOD(MoveHero), ENG_METHOD(JumpHero),
    ENG_METHOD(SetFallJumpHero), ENG_METHOD(BackHero), ENG_METHOD(HandleBackHero), ENG_METHOD(HandleOnTerrain),
    ENG_METHOD(AddForceHero), ENG_METHOD(RemoveForceHero), ENG_METHOD(SetRigibodyNormal),
    ENG_METHOD(AutoControlLast), ENG_METHOD(SetTutorialState), ENG_METHOD(UpdateTutorialStep),
    ENG_METHOD(RemoveGuide), ENG_METHOD(SetReturnRunBasic), ENG_METHOD(ReturnRunBasic), ENG_METHOD(SetAniFalling),
    ENG_METHOD(SetAniAddMagnet), ENG_METHOD(SetAniRemoveMagnet), ENG_METHOD(SetAniRemoveSkis),
    ENG_METHOD(SetAniAddRocket), ENG_METHOD(SetAniAddCable), ENG_METHOD(SetAniAddJumper),
    ENG_METHOD(SetAniAfterFall), ENG_METHOD(SetAniAddBonus), ENG_METHOD(SetAniAddSkis),
    ENG_METHOD(RebornSkis), ENG_METHOD(GetCollWhenBack),
    ENG_METHOD(UpdateFarEnemy), ENG_METHOD(ShowBoxSaveMe), ENG_METHOD(SetStopGame), ENG_METHOD(EnableStunVFX),
    ENG_METHOD(DisableStunVFX), ENG_METHOD(SetBackObjectFollow), ENG_METHOD(DestroyParachute),
    ENG_METHOD(UseSkis), ENG_METHOD(RW_ForHoverBoard_Clicked), ENG_METHOD(Use_Skis_RWSuccess),
    ENG_METHOD(SetParachute), ENG_METHOD(RemovePowerItem), ENG_METHOD(RemoveXPointItem), ENG_METHOD(UpdateXPoint),
    ENG_METHOD(ResetItemUse), ENG_METHOD(RemoveEffectItemFly), ENG_METHOD(RunFunctionItem),
    ENG_METHOD(SetAniAddBalloon), ENG_METHOD(FlyBalloon), ENG_METHOD(RunFlyBalloon), ENG_METHOD(SetFallBalloon),
    ENG_METHOD(DestroyBalloon), ENG_METHOD(SetDownBonusRoad), ENG_METHOD(CheckEffectBonusDone))
