#include "game/runner/TutorialTriggerScript.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "game/runner/EnemyHandler.h"
#include "game/runner/HeroController.h"
#include "game/runner/RunnerLinks.h"
#include "game/state/GameConstants.h"
#include "game/state/Modules.h"

eng::Collider* TutorialTriggerScript::Volume() const {
    for (const auto& c : gameObject()->components())
        if (auto* collider = dynamic_cast<eng::Collider*>(c.get()); collider && collider->isTrigger) return collider;
    return nullptr;
}

void TutorialTriggerScript::Awake() {
    // One per track, and none once the tutorial is done.
    if ((instance && instance.get() != this) || GameConstants::Get_TutorialValue() > 0) {
        eng::Destroy(gameObject());
        return;
    }
    instance = this;
    if (eng::Collider* volume = Volume()) volume->SetEnabled(false);
    else warn_.Warn("volume", "TutorialTriggerScript on '", gameObject()->Path(), "': no trigger volume");
}

void TutorialTriggerScript::OnThis() {
    eng::GameObject* self = gameObject();
    if (self->childCount() > 0) self->GetChild(0)->SetActive(true);
    if (eng::Collider* volume = Volume()) volume->SetEnabled(true);
    eng::GameObject* hero = Modules::mainCharacter.get();
    if (!hero) {
        if (auto h = HeroController::instance) hero = h->gameObject();
    }
    if (!hero) return;
    // Put it kAhead in front of the hero, in the hero's lane. The depth is
    // measured with its sign: an unsigned distance would put a trigger that
    // had already passed the hero at kAhead - 2 x its distance, on top of the
    // hero or far too late, depending on when the roll step came.
    const float depthAhead = self->position().z - hero->position().z;
    self->localPosition.x = hero->position().x;
    self->localPosition.z -= depthAhead - kAhead;
    RideThePieceUnder();
}

void TutorialTriggerScript::RideThePieceUnder() {
    // The hurdle rides with the piece it came on; moved ahead, it may now
    // stand over another one, and the piece it left can be sent to the far
    // end of the track before the hero arrives, taking the hurdle along.
    eng::GameObject* self = gameObject();
    if (eng::GameObject* piece = RunnerLinks::PieceAt(self->position().z))
        if (self->parent() != piece) self->SetParent(piece, true);
}

void TutorialTriggerScript::OnTriggerEnter(eng::Collider* other) {
    if (!other || !other->gameObject()) return;
    if (other->gameObject()->layer != eng::Layers::NameToLayer("ZKT-Hero")) return;
    if (eng::Collider* volume = Volume()) volume->SetEnabled(false);
    if (eng::GameObject* guide = Modules::panelGameGuide.get()) guide->SetActive(true);
    if (auto hero = HeroController::instance) {
        hero->DisableControls = false;
        hero->CallAniNew(hero->aniIdle3.get(), TypeAniRun::runNormal, false, 1, 0, -1);
    }
    // The world waits here for the roll; the roll sets it going again.
    Modules::speedGame = 0;
}

void TutorialTriggerScript::TriggerAnimation() {
    if (auto* character = gameObject()->GetComponent<EnemyHandler>()) character->HitwithPlayer(3);
    eng::Destroy(gameObject(), kRemoveDelay);
}

ENG_REFLECT(TutorialTriggerScript, ENG_METHOD(OnThis), ENG_METHOD(TriggerAnimation))
