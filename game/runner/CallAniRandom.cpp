#include "game/runner/CallAniRandom.h"

#include "engine/core/Random.h"

void CallAniRandom::Start() { ScheduleNext(); }

void CallAniRandom::ScheduleNext() { Invoke("PlayAnimation", eng::Random::Range(timeRandom.x, timeRandom.y)); }

void CallAniRandom::PlayAnimation() {
    eng::GameObject* self = gameObject();
    eng::GameObject* parent = self->parent();
    // Seam: also only while the in-run page (PageMainGame) exists; until it
    // does there is no page and the trigger is never fired.
    const bool pageExists = false;
    if (self->activeSelf() && (!parent || parent->activeSelf()) && pageExists)
        if (eng::Animator* animator = myAnimator.get()) animator->SetTrigger(nameTrigger);
    ScheduleNext();
}
