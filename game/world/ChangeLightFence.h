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
