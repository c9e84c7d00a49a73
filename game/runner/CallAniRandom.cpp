#include "game/runner/CallAniRandom.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/Random.h"
#include "game/runner/RunnerLinks.h"

void CallAniRandom::Start() { ScheduleNext(); }

void CallAniRandom::ScheduleNext() { Invoke("PlayAnimation", eng::Random::Range(timeRandom.x, timeRandom.y)); }

void CallAniRandom::PlayAnimation() {
    eng::GameObject* self = gameObject();
    eng::GameObject* parent = self->parent();
    const bool pageExists = RunnerLinks::MainGamePageExists();
    if (self->activeSelf() && (!parent || parent->activeSelf()) && pageExists)
        if (eng::Animator* animator = myAnimator.get()) animator->SetTrigger(nameTrigger);
    ScheduleNext();
}

ENG_REFLECT(CallAniRandom, ENG_FIELD(myAnimator), ENG_FIELD(nameTrigger), ENG_FIELD(timeRandom),
            ENG_METHOD(PlayAnimation))
