#include "game/runner/BarrierInformation.h"

#include "engine/core/ReflectTable.h"

#include "engine/physics/Collider.h"
#include "game/runner/HeroController.h"

void BarrierInformation::Awake() {
    // Most obstacles are their own group; only grouped ones name a parent.
    if (!parentBarrier) parentBarrier = gameObject();
}

void BarrierInformation::OnEnable() {
    if (DrumAniamator) DrumAniamator->SetEnabled(true);
}

void BarrierInformation::OnCollisionEnter(const eng::Collision& collision) {
    // The hero's body is the dynamic side of the pair, so it is `other`.
    if (!DrumAniamator || !collision.other || !collision.other->GetComponent<HeroController>()) return;
    DrumAniamator->SetEnabled(false);
}

void BarrierInformation::DisColl() { CollFalse(); }

void BarrierInformation::CollFalse() {
    SetCollEnabled(false);
    // A delayed step, not a routine: it must still fire when the piece is
    // pooled meanwhile, or the collider would stay off for good.
    CancelInvoke("CollTrue");
    Invoke("CollTrue", kCollOffSeconds);
}

void BarrierInformation::CollTrue() { SetCollEnabled(true); }

void BarrierInformation::SetCollEnabled(bool value) {
    eng::GameObject* holder = coll03.get();
    if (!holder) return;
    for (const auto& c : holder->components())
        if (auto* collider = dynamic_cast<eng::Collider*>(c.get())) collider->SetEnabled(value);
}

ENG_REFLECT(BarrierInformation,
    ENG_FIELD(supportSkis), ENG_FIELD(typeBarrier), ENG_FIELD(typeFalling), ENG_FIELD(isWallLeft),
    ENG_FIELD(isWallRight), ENG_FIELD(neverDestroy), ENG_FIELD(parentBarrier), ENG_FIELD(coll03),
    ENG_FIELD(DrumAniamator),
    ENG_METHOD(DisColl), ENG_METHOD(CollFalse), ENG_METHOD(CollTrue))
