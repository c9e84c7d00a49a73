/*
 * Runs an obstacle group from laying to hiding. CallStart applies the appear rule, the flight rule
 * and a chance roll, then arms startNow; FixedUpdate does nothing until that flag is set and the
 * run is in play. From there each step moves a near group, hides it once behind, and tries the
 * horn once per arming and the rider's reaction once per enabling.
 */
#include "game/runner/BarrierController.h"

#include "engine/core/ReflectTable.h"

#include <cmath>

#include "engine/core/Random.h"
#include "game/runner/AppearRule.h"
#include "game/runner/EnemyHandler.h"
#include "game/runner/ItemInformation.h"
#include "game/state/Modules.h"

float BarrierController::FrontEdge() const { return gameObject()->position().z - lengthBarrier * 0.5f; }

void BarrierController::Hide() { gameObject()->SetActive(false); }

void BarrierController::CallStart() {
    if (!MayAppearOnTrack(FrontEdge())) {
        Hide();
        return;
    }

    // Low groups would only be flown over; keep the track clear below a flight.
    if ((Modules::useRocket || Modules::useCable) && lengthBarrier <= kShortWhileFlying) {
        Hide();
        return;
    }

    if (eng::Random::Range(0, 100) < percentShow) {
        if (listLights) listLights->SetActive(false);
        statusPlay = false;
        startNow = true;
        return;
    }
    // A lost roll starts objectOther in the group's place; the two earlier exits start nothing.
    ItemInformation::StartObjectOther(objectOther.get());
    Hide();
}

// Stops FixedUpdate's work but leaves the object as visible as it was, until CallStart arms it
// again.
void BarrierController::ResetBarrier() { startNow = false; }

void BarrierController::OnEnable() {
    // Without a cat, catAvailable is not set here, and FixedUpdate calls the rider only when it
    // is.
    if (!cat) return;
    catAvailable = true;
    Shouldcallhit = true;
    cat->localPosition = eng::Vec3{0, 0, 0};
    cat->SetLocalEulerAngles(eng::Vec3{0, 180, 0});
    if (EnemyHandler* rider = Rider()) rider->SetAnimatorSpeed();
}

EnemyHandler* BarrierController::Rider() const {
    // The rider carries its handler, on itself or on its model root.
    if (eng::GameObject* c = cat.get())
        if (auto* handler = c->GetComponentInChildren<EnemyHandler>(true)) return handler;
    return gameObject()->GetComponentInChildren<EnemyHandler>(true);
}

void BarrierController::FixedUpdate() {
    if (!startNow || Modules::statusGame != StatusGame::play) return;
    eng::GameObject* self = gameObject();

    const float front = FrontEdge();
    if (front <= Modules::rangeRunObj) {
        eng::Vec3 p = self->position();
        p.z += speedMove * Modules::speedGame;
        self->SetPosition(p);
    }
    // front lies half a length before the centre, so this really tests the far edge: with length
    // 20, rangeHireBack 10 and farMoreHide 0 it hides at front -30, where the centre is -20 and
    // the far edge -10.
    if (front <= -lengthBarrier - Modules::rangeHireBack - farMoreHide) {
        Hide();
        return;
    }

    eng::GameObject* hero = Modules::mainCharacter.get();
    const eng::Vec3 p = self->position();
    // statusPlay is set before the hero is checked, so a group that reaches this depth in another
    // lane has used its one chance and stays silent.
    if (!statusPlay && p.z <= distancePlay) {
        statusPlay = true;
        // Only a hero in the group's lane and height gets the warning.
        if (hero) {
            const eng::Vec3 h = hero->position();
            if (std::fabs(h.y - p.y) < kHornHeight && std::fabs(h.x - p.x) < kHornSide &&
                eng::Random::Range(0, 100) < percentPlay) {
                Modules::PlayAudioClipFree(audioHorn, false);
                if (listLights) listLights->SetActive(true);
            }
        }
    }

    if (catAvailable && Shouldcallhit && hero && eng::Vec3::Distance(hero->position(), p) < kCatNear) {
        Shouldcallhit = false;
        if (EnemyHandler* rider = Rider()) rider->PlayerGetsNear();
    }
}

ENG_REFLECT(BarrierController,
    ENG_FIELD(lengthBarrier), ENG_FIELD(percentShow), ENG_FIELD(speedMove), ENG_FIELD(objectOther),
    ENG_FIELD(farMoreHide), ENG_FIELD(listLights), ENG_FIELD(audioHorn), ENG_FIELD(percentPlay),
    ENG_FIELD(distancePlay), ENG_STATE(statusPlay), ENG_STATE(startNow), ENG_FIELD(cat),
    ENG_STATE(catAvailable), ENG_STATE(Shouldcallhit),
    ENG_METHOD(CallStart), ENG_METHOD(ResetBarrier))
