/*
 * Swaps one mesh's material in a signal cycle that keeps itself going: Start shows red, and
 * UpdateNewLight picks the next light from two flags, then schedules its own next call through
 * ScheduleNext.
 */
#include "game/world/ChangeLightFence.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/Random.h"

void ChangeLightFence::ShowLight(const eng::Ref<eng::Material>& light) {
    // A missing mesh or material leaves the old look, while the flags still advance.
    if (myMesh && light) myMesh->material = light;
}

void ChangeLightFence::ScheduleNext() { Invoke("UpdateNewLight", eng::Random::Range(timeChange.x, timeChange.y)); }

void ChangeLightFence::Start() {
    lightRedNow = true;
    lightYellowNow = false;
    ShowLight(lightRed);
    ScheduleNext();
}

void ChangeLightFence::UpdateNewLight() {
    if (lightRedNow) {
        // Green is the state with both flags clear.
        lightRedNow = false;
        lightYellowNow = false;
        ShowLight(lightGreen);
    } else if (lightYellow && !lightYellowNow) {
        lightYellowNow = true;
        ShowLight(lightYellow);
    } else {
        // From yellow, or from green when there is no yellow.
        lightYellowNow = false;
        lightRedNow = true;
        ShowLight(lightRed);
    }
    ScheduleNext();
}

ENG_REFLECT(ChangeLightFence,
    ENG_FIELD(lightRed), ENG_FIELD(lightGreen), ENG_FIELD(lightYellow), ENG_FIELD(timeChange),
    ENG_STATE(lightRedNow), ENG_STATE(lightYellowNow), ENG_FIELD(myMesh),
    ENG_METHOD(UpdateNewLight))
