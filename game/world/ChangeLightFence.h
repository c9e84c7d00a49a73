#pragma once
// A roadside signal light cycling red, green, yellow at random intervals.
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/render/MeshRenderer.h"

class ChangeLightFence : public eng::Component {
public:
    eng::Ref<eng::Material> lightRed;
    eng::Ref<eng::Material> lightGreen;
    eng::Ref<eng::Material> lightYellow;   // optional: without it red and green alternate
    eng::Vec2 timeChange{5, 10};
    bool lightRedNow = true;
    bool lightYellowNow = false;
    eng::Ref<eng::MeshRenderer> myMesh;

    // The next light (scheduled by name).
    void UpdateNewLight();

    void Start() override;

private:
    void ShowLight(const eng::Ref<eng::Material>& light);
    void ScheduleNext();
};

ENG_REFLECT(ChangeLightFence,
    ENG_FIELD(lightRed), ENG_FIELD(lightGreen), ENG_FIELD(lightYellow), ENG_FIELD(timeChange),
    ENG_STATE(lightRedNow), ENG_STATE(lightYellowNow), ENG_FIELD(myMesh),
    ENG_METHOD(UpdateNewLight))
