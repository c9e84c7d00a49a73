// What a touch means: which side of the hero it hit, then a landing, a
// stumble (the chaser closes in), a crash, or the hoverboard saving the run.
#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/render/ParticleSystem.h"
#include "game/runner/BarrierController.h"
#include "game/runner/ClearAroundHero.h"
#include "game/runner/EnemyHandler.h"
#include "game/runner/HeroController.h"
#include "game/runner/PowerUpParts.h"
#include "game/runner/ItemInformation.h"
#include "game/runner/RunnerLinks.h"
#include "game/runner/RunnerSound.h"
#include "game/state/GameConstants.h"
#include "game/state/Modules.h"

namespace {

// The collider's own object carries the obstacle's description and its
// transform; `other` is a body's object when the obstacle has one.
eng::GameObject* HitObject(const eng::Collision& c) {
    if (c.collider && c.collider->gameObject()) return c.collider->gameObject();
    return c.other;
}

// The collider's own object wins over the body's object. Null means neither carries a description,
// so callers must test the result before reading from it.
BarrierInformation* BarrierOf(const eng::Collision& c, eng::GameObject* obj) {
    if (obj)
        if (auto* b = obj->GetComponent<BarrierInformation>()) return b;
    return c.other && c.other != obj ? c.other->GetComponent<BarrierInformation>() : nullptr;
}

bool IsEnemy(const eng::GameObject* obj) { return obj && obj->tag == "Enemy"; }

// Obstacle characters keep their reactions on the parent of their collider.
EnemyHandler* HandlerOf(const eng::GameObject* obj) {
    eng::GameObject* parent = obj ? obj->parent() : nullptr;
    return parent ? parent->GetComponent<EnemyHandler>() : nullptr;
}

// Objects whose parent has no EnemyHandler are skipped silently, so callers may pass plain
// scenery. The index tells the handler how it was hit: 1 from the left, 2 from the right, 3 for
// other contacts, 0 when the touch ends the run.
void HitCharacter(const eng::GameObject* obj, int index) {
    if (EnemyHandler* handler = HandlerOf(obj)) handler->HitwithPlayer(index);
}

// Compared with the piece's whole name, so the suffix has to stay; with any mismatch, stumbles on
// the opening piece count in full.
const char kStartPiece[] = "TerrainB000(Clone)";

}  // namespace

// ---------------------------------------------------------------------------
// Classification

TypeCollider HeroController::ClassifyContact(const eng::Collision& collision) const {
    // Geometry proposes a side first, then the barrier's own settings may overrule it. A contact
    // without points skips the geometry and stays front unless the barrier says otherwise.
    eng::GameObject* obj = HitObject(collision);
    BarrierInformation* barrier = BarrierOf(collision, obj);
    TypeCollider side = TypeCollider::front;

    if (!collision.contacts.empty() && obj) {
        // One point decides for the whole contact: the last in the list.
        const eng::Vec3 p = collision.contacts.back();
        eng::GameObject* volume = myCollider.get();
        if (!volume) {
            warn_.Warn("myCollider", "HeroController on '", gameObject()->Path(),
                       "': no myCollider, contacts are read in the hero's own frame");
            volume = gameObject();
        }
        const eng::Vec3 l = volume->InverseTransformPoint(p);
        // Measured in the collision volume's own frame, so it scales with that volume. While down
        // the limit sits higher: a point at local y -0.2 counts as underfoot when isDown, but not
        // when upright.
        const float threshold = isDown ? -0.1f : -0.4f;
        const eng::Vec3 o = obj->position();
        // Compared with oldPointBefore rather than the current position. In the middle of a lane
        // change the hero's x is already off centre, yet the lane being left must still count as
        // its own.
        const bool nearLane = std::fabs(o.x - oldPointBefore.x) < kSideToFront;
        if (l.y < threshold) {
            // The top is taken as the object's y plus half its y scale, which assumes a centred
            // pivot and a mesh one unit high. At y 1 with scale 2 the top is 2, so a point lower
            // than 2 minus kTopMargin is a front hit. Without a barrier description the contact
            // stays bottom.
            side = TypeCollider::bottom;
            // Low on the face of a tall obstacle is running into it, not onto it.
            if (barrier && barrier->typeBarrier != TypeBarrier::neverFall &&
                p.y < o.y + obj->localScale.y * 0.5f - kTopMargin)
                side = TypeCollider::front;
        } else if (l.x < -0.05f || l.x > 0.05f) {
            side = l.x < 0 ? TypeCollider::left : TypeCollider::right;
            // An obstacle in the lane the hero stood in is hit head on.
            if (nearLane) side = TypeCollider::front;
        } else {
            // Within 0.05 of the volume's centre line the x offset says nothing about a side. An
            // object whose origin lies behind the hero, or a neverFall one in its lane, is treated
            // as ground; the rest stays front.
            if (o.z < gameObject()->position().z) side = TypeCollider::bottom;
            else if (barrier && barrier->typeBarrier == TypeBarrier::neverFall && nearLane) side = TypeCollider::bottom;
        }
    }

    if (barrier) {
        // The barrier type overrules the geometry. Characters are exempt from slower, so they keep
        // the side that was measured.
        if (barrier->typeBarrier == TypeBarrier::slowSpeed && !IsEnemy(obj)) side = TypeCollider::slower;
        else if (barrier->typeBarrier == TypeBarrier::alwaysFall) side = TypeCollider::front;
        // Runs last so that it also catches a front set by alwaysFall just above. A wall flag
        // turns front or bottom into a side hit, while slower and measured sides pass through
        // unchanged.
        if (side == TypeCollider::front || side == TypeCollider::bottom) {
            if (barrier->isWallLeft) side = TypeCollider::left;
            else if (barrier->isWallRight) side = TypeCollider::right;
        }
    }
    return side;
}

// ---------------------------------------------------------------------------
// Contact start and end

void HeroController::OnCollisionEnter(const eng::Collision& collision) {
    if (onlyShowMenu > 0) return;
    eng::GameObject* obj = HitObject(collision);
    if (!obj) return;
    const StatusGame status = Modules::statusGame;
    if (status != StatusGame::play && status != StatusGame::flyScene) {
        // Outside play and flyScene the touch is only remembered, so that leaving this object
        // after play resumes is still recognised in OnCollisionExit.
        checkEnterExitCol = obj->GetInstanceID();
        return;
    }

    // Any contact ends the jump, side hits included, and this happens before the side is known.
    doneJumpHero = true;
    // In flyScene the marker must survive, because the bottom case reads it to tell the balloon's
    // drop from the rest of the flight. A wall ride keeps its marker too.
    if (status != StatusGame::flyScene && handleJumpSkisWall == 0) mesAniRunNow = TypeAniRun::none;
    typeCollider = TypeCollider::front;
    BarrierInformation* barrier = BarrierOf(collision, obj);
    typeCollider = ClassifyContact(collision);
    // Only ground is remembered. Storing a brushed wall here would make OnCollisionExit miss the
    // moment the hero leaves the floor.
    if (typeCollider == TypeCollider::bottom) checkEnterExitCol = obj->GetInstanceID();

    if (FlightActive()) return;   // flying through: nothing stops a flight
    const bool enemy = IsEnemy(obj);

    switch (typeCollider) {
        case TypeCollider::bottom:
            // A landing counts only while a fall is under way; running from one ground piece onto
            // the next changes nothing.
            if (!checkFalling) return;
            if (status == StatusGame::flyScene) {
                // Only the balloon's drop lands here; the grab and the climb touch nothing.
                if (mesAniRunNow == TypeAniRun::balloonDriver) LandBalloon(obj);
                return;
            }
            HandleOnTerrain();
            return;

        case TypeCollider::left:
        case TypeCollider::right: {
            if (!doneBackHero && !enemy) {
                // Hit the side again while bouncing back: no second chance.
                if (Modules::useSkis) RebornSkis();
                else ColliderWithBarrier(TypeFalling::backScene);
                return;
            }
            // Already riding a wall: further side touches must neither restart the ride nor count
            // as stumbles.
            if (handleJumpSkisWall != 0) return;
            if (barrier && barrier->supportSkis && Modules::useSkis) {
                // Ride along the wall on the board.
                JumpHero();
                const bool left = typeCollider == TypeCollider::left;
                // 1 is a wall on the left, 2 on the right. Any value but 0 means a ride is on and
                // blocks the side handling above.
                handleJumpSkisWall = left ? 1 : 2;
                if (left)
                    PlayOnce(Modules::useMagnet ? aniLeftSkisWallMagnet.get() : aniLeftSkisWall.get(),
                             Modules::useMagnet ? TypeAniRun::wallLeftSkisMagnet : TypeAniRun::wallLeftSkis);
                else
                    PlayOnce(Modules::useMagnet ? aniRightSkisWallMagnet.get() : aniRightSkisWall.get(),
                             Modules::useMagnet ? TypeAniRun::wallRightSkisMagnet : TypeAniRun::wallRightSkis);
                if (eng::GameObject* board = skisNow.get())
                    if (auto* sparks = board->GetComponentInChildren<PlaySparksSkis>(true)) sparks->PlayParticle(left);
                LaneChangeFrozen();
                return;
            }
            // The measured side goes along so that a character can react to it. With a non-enemy
            // type this call cannot end the run, so the bounce below never follows a crash.
            ColliderObjectSlowSpeed(enemy ? TypeCollider::enemy : TypeCollider::slower, obj, typeCollider);
            if (!enemy) {
                HandleBackHero(1.0f);
                GetCollWhenBack();
            }
            return;
        }

        case TypeCollider::front:
            // With the board in use, a character is knocked over at no cost, while anything else
            // uses up the board.
            if (Modules::useSkis) {
                if (enemy) {
                    HitCharacter(obj, 3);
                    eng::Input::Pulse(eng::Input::Haptic::Medium);
                } else {
                    RebornSkis();
                }
                return;
            }
            // An object without BarrierInformation cannot crash the hero, even though front is the
            // default classification.
            if (!barrier) return;
            if (enemy) {
                // Characters get knocked over; they never end the run.
                eng::Input::Pulse(eng::Input::Haptic::Medium);
                HitCharacter(obj, 3);
                return;
            }
            RunnerSound::Play(Modules::audioColliderDie.get());
            ColliderWithBarrier(barrier->typeFalling);
            return;

        case TypeCollider::slower:
            ColliderObjectSlowSpeed(enemy ? TypeCollider::enemy : TypeCollider::slower, obj, TypeCollider::slower);
            return;

        default:
            return;
    }
}

void HeroController::OnCollisionExit(const eng::Collision& collision) {
    if (onlyShowMenu > 0 || Modules::statusGame != StatusGame::play) return;
    eng::GameObject* obj = HitObject(collision);
    // Only the object last stood on, or last touched outside play, can start a fall. Leaving a
    // wall or a passed obstacle ends here.
    if (!obj || obj->GetInstanceID() != checkEnterExitCol) return;
    // A jump, lane change or bounce still under way controls its own movement, so all three must
    // be done before leaving the ground is read as walking off an edge.
    if (!doneMoveLeftRight || !doneJumpHero || !doneBackHero) return;
    // Walked off what it stood on.
    SetRigibodyNormal();
    AddForceHero(kSettleForce);
    // After a small step down checkFalling stays as it was, so the run clip is not interrupted and
    // the touch below needs no landing. Only a drop with no ground within kFallCheckHeight becomes
    // a real fall.
    if (!isDown && !CheckNearGround(kFallCheckHeight)) {
        checkFalling = true;
        SetAniFalling();
        ResetCameraFollow();
    }
}

// ---------------------------------------------------------------------------
// Stumble and chaser distance

void HeroController::ColliderObjectSlowSpeed(TypeCollider type, eng::GameObject* enemy, TypeCollider sideofhit) {
    // Comes before the guard, so the device pulses even where the stumble itself is ignored.
    eng::Input::Pulse(eng::Input::Haptic::Medium);
    // No stumbles while learning.
    if (Modules::statusGame != StatusGame::play || !GameConstants::TutorialDone()) return;

    const int hitIndex = sideofhit == TypeCollider::left ? 1 : sideofhit == TypeCollider::right ? 2 : 3;
    // The chaser is at the hero at 0; it cannot come closer than that.
    Modules::distanceEnemy = std::max(Modules::distanceEnemy - 1, 0);

    // Each slowdown schedules one step of recovery, and UpdateFarEnemy gives back the distance
    // taken above after timeFarEnemy.
    auto slowDown = [this] {
        if (FlightActive()) return;
        Modules::speedAddMoreUse = Modules::speedSlowCollider;
        Invoke("UpdateFarEnemy", static_cast<float>(Modules::timeFarEnemy));
    };
    auto plainStumble = [&] {
        slowDown();
        HitCharacter(enemy, hitIndex);
        RunnerSound::Play(Modules::audioCollider.get());
    };

    // Starting from 2, a first hit leaves 1 and is a plain stumble. A second hit before recovery
    // leaves 0 and goes on to the special cases below.
    if (Modules::distanceEnemy != 0) {
        plainStumble();
        return;
    }
    // The board absorbs the catch without being used up: the distance jumps back to 2 and no
    // slowdown is applied.
    if (Modules::useSkis) {
        Modules::distanceEnemy = 2;
        statusHero = StatusHero::run;
        if (type == TypeCollider::enemy) HitCharacter(enemy, hitIndex);
        RunnerSound::Play(Modules::audioCollider.get());
        return;
    }
    if (type == TypeCollider::slower) {
        // On the opening piece the chaser has not started yet.
        eng::GameObject* oldest = RunnerLinks::OldestPiece();
        if (oldest && oldest->name == kStartPiece) {
            RunnerSound::Play(Modules::audioCollider.get());
            return;
        }
    }
    // Only this case ends the run. The slowdown has to follow the crash, because
    // ColliderWithBarrier cancels pending invokes and would drop the recovery scheduled here.
    if (type == TypeCollider::enemy && CurrentAnimationName == "Free-Run") {
        HitCharacter(enemy, 0);
        ColliderWithBarrier(TypeFalling::backScene);
        slowDown();
        RunnerSound::Play(Modules::audioCollider.get());
        return;
    }
    // Reaching 0 is not fatal by itself: an ordinary obstacle still costs only speed.
    plainStumble();
}

void HeroController::UpdateFarEnemy() {
    // Capped at 2, so recoveries still pending after a reset to full distance have no effect.
    if (Modules::distanceEnemy < 2) Modules::distanceEnemy += 1;
}

// ---------------------------------------------------------------------------
// Crash

void HeroController::ColliderWithBarrier(TypeFalling typeDie) {
    if (Modules::statusGame == StatusGame::stop) return;
    eng::Input::Pulse(eng::Input::Haptic::Heavy);
    // Must return before CancelInvoke below, which would kill the CheckEffectBonusDone polling
    // that SetDownBonusRoad starts and leave the hero stuck in bonusEffect.
    if (Modules::useBonus) {
        // A crash on the bonus road only ends the road.
        SetDownBonusRoad(1);
        return;
    }
    mesStartJump = false;
    doneJumpHero = true;
    SetBackObjectFollow();
    HandleBackHero(1.0f);

    // Drops pending recoveries and other delayed calls so that they cannot act on a finished run.
    // It has to precede the ShowBoxSaveMe invoke at the end, or that would be lost as well.
    CancelInvoke();
    // That took the clean-up of a balloon left behind with it: the balloon goes now.
    if (myHotAirBalloon && myHotAirBalloon->parent() != gameObject()) DestroyBalloon();
    EnableStunVFX();
    ShowPauseButton(false);
    RunnerSound::PlayRandom(Modules::DeathSounds);
    DestroyParachute();

    // Front and back share one status, but SetAniDie receives typeDie itself and can still tell
    // them apart.
    switch (typeDie) {
        case TypeFalling::front:
        case TypeFalling::back: statusHero = StatusHero::fallA; break;
        case TypeFalling::backScene: statusHero = StatusHero::fallB; break;
        case TypeFalling::policeCatch:
            statusHero = StatusHero::fallC;
            Modules::distanceEnemy = 0;
            break;
    }
    SetAniDie(typeDie);

    if (eng::GameObject* panel = Modules::panelChallenge.get()) panel->SetActive(false);
    Modules::statusGame = StatusGame::over;
    Invoke("ShowBoxSaveMe", kSaveMeDelay);
}

void HeroController::ShowBoxSaveMe() {
    if (Modules::statusGame == StatusGame::stop) return;
    // The status is checked again because kSaveMeDelay has passed since the crash; if the run is
    // no longer over, neither the offer nor the ending is started.
    if (!Modules::startViewOnline && Modules::statusGame == StatusGame::over) {
        // The very first crash of a player's life skips the offer.
        const bool offer = GameConstants::Get_ShouldShowSaveMe() != 0 || AdRunTurn() != 0;
        // Stored only after the offer was decided. Written earlier, it would make the first crash
        // look like a later one. A nonzero AdRunTurn brings the offer even on that first crash.
        GameConstants::Set_ShouldShowSaveMe(1);
        if (offer) OpenSaveMe();
        else EndRun();
    }
    DisableStunVFX();
}

void HeroController::SetStopGame() {
    SetRigibodyNormal();
    SetAniIdleMenu();
    statusHero = StatusHero::fallB;
    // Once stopped, ColliderWithBarrier and ShowBoxSaveMe both return at once, and the
    // CancelInvoke below removes delayed calls that do not check the status.
    Modules::statusGame = StatusGame::stop;
    CancelInvoke();
}

void HeroController::EnableStunVFX() {
    if (StunEffect) StunEffect->SetActive(true);
}

void HeroController::DisableStunVFX() {
    if (StunEffect) StunEffect->SetActive(false);
}

void HeroController::SetBackObjectFollow() {
    ResetCameraFollow();
    SetCameraFollowTarget(gameObject());
    if (eng::GameObject* gate = itemCamera.get()) eng::Destroy(gate);
}

void HeroController::DestroyParachute() {
    if (eng::GameObject* parachute = myParachute.get()) eng::Destroy(parachute);
}

// ---------------------------------------------------------------------------
// The hoverboard takes the crash

void HeroController::RebornSkis() {
    if (eng::GameObject* effect = Modules::parSkisCollider.get())
        if (auto* particles = effect->GetComponentInChildren<eng::ParticleSystem>(true)) particles->Play();
    RunnerSound::Play(Modules::audioParColSkis.get());

    // The cleared radius grows with speedGame: at twice the speed it is twice as wide, giving the
    // hero a comparable time before the next obstacle.
    ClearAroundHero(gameObject()->position(), Modules::rangeReborn * Modules::speedGame, overlaps_, &warn_);

    // The board is used up: its panel closes, and it ends here at once so
    // it cannot take a second crash while the panel shrinks away.
    RemoveProgress(TypeItems::hoverboard);
    RemoveSkisItem(true);

    // Back to full distance, so the next stumble leaves 1 and cannot be a catch.
    Modules::distanceEnemy = 2;
    statusHero = StatusHero::run;
}

void HeroController::GetCollWhenBack() {
    // Rebuilt from scratch on each bounce, so it holds only barriers within kBackCollectRadius of
    // where this one began. The shared overlaps_ buffer is emptied afterwards so that no raw
    // collider pointers linger in it.
    listCollCheck.clear();
    eng::Physics::OverlapSphere(gameObject()->position(), kBackCollectRadius, eng::Physics::GetMask({"ZKT-Barrier"}),
                                overlaps_);
    for (eng::Collider* c : overlaps_) listCollCheck.emplace_back(c);
    overlaps_.clear();
}
