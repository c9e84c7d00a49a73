/*
 * Runs a tile through three moves: a short sink, a rise, and after a random wait a long drop.
 * OnCollisionEnter arms the sink, Update moves the tile and hands over from phase to phase through
 * the startRun flags, and the scheduled StartTrap begins the drop. statusRun stays set until
 * OnEnable clears it, so the tile reacts once per laying.
 */
#include "game/world/BonusRoadDown.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

void BonusRoadDown::OnEnable() {
    // Every laying of the piece starts the tile afresh, in its place: a
    // pooled piece comes back with the tiles that dropped last time.
    if (parentTran) {
        if (!hasDesignPoint_) {
            designPoint_ = parentTran->localPosition;
            hasDesignPoint_ = true;
        }
        parentTran->localPosition = designPoint_;
    }
    statusRun = false;
    // A drop still scheduled from the last laying would otherwise pull the fresh tile down.
    CancelInvoke("StartTrap");
    runStart = runEnd = runTrap = 0;
    startRunStart = startRunEnd = startRunTrap = false;
}

void BonusRoadDown::OnCollisionEnter(const eng::Collision& collision) {
    if (statusRun) return;
    const int roll = eng::Random::Range(0, 100);
    eng::GameObject* other = collision.other;
    if (!other && collision.collider) other = collision.collider->gameObject();
    // A failed roll or a contact with something else leaves statusRun clear, so the next contact
    // rolls again.
    if (roll >= percentPlay || !other || other->layer != eng::Layers::NameToLayer("ZKT-Hero")) return;
    statusRun = true;
    runStart = 0;
    startRunStart = true;
}

void BonusRoadDown::Step(float& run, float duration, float velocity) {
    const float dt = std::min(eng::Time::deltaTime, duration - run);
    if (parentTran) parentTran->Translate(eng::Vec3{0, velocity * dt, 0});
    run += dt;
}

void BonusRoadDown::Update() {
    // With the defaults the sink covers 0.2 x 16 = 3.2 units and the rise 0.4 x 8 = 3.2, which
    // brings the tile level again. Changing one of the four values alone leaves it too high or too
    // low before the drop.
    if (startRunStart) {
        if (runStart < timeDownStart) {
            Step(runStart, timeDownStart, -speedDownStart);
        } else {
            startRunStart = false;
            startRunEnd = true;
            runEnd = 0;
        }
    }
    if (startRunEnd) {
        if (runEnd < timeDownEnd) {
            Step(runEnd, timeDownEnd, speedDownEnd);
        } else {
            startRunEnd = false;
            Invoke("StartTrap", eng::Random::Range(timeFall.x, timeFall.y));
        }
    }
    if (startRunTrap) {
        if (runTrap < timeDownTrap) Step(runTrap, timeDownTrap, -speedDownTrap);
        else startRunTrap = false;   // the tile stays down
    }
}

void BonusRoadDown::StartTrap() {
    runTrap = 0;
    startRunTrap = true;
}

ENG_REFLECT(BonusRoadDown,
    ENG_FIELD(parentTran), ENG_FIELD(timeFall), ENG_FIELD(timeDownStart), ENG_FIELD(timeDownEnd),
    ENG_FIELD(timeDownTrap), ENG_FIELD(speedDownStart), ENG_FIELD(speedDownEnd), ENG_FIELD(speedDownTrap),
    ENG_STATE(statusRun), ENG_STATE(runStart), ENG_STATE(runEnd), ENG_STATE(runTrap), ENG_STATE(startRunStart),
    ENG_STATE(startRunEnd), ENG_STATE(startRunTrap), ENG_FIELD(percentPlay),
    ENG_METHOD(StartTrap))
