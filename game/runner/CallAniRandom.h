#pragma once
// Fires an animator trigger at random intervals (idle fidgets of menu and
// track decorations).
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Reflect.h"

class CallAniRandom : public eng::Component {
public:
    eng::Ref<eng::Animator> myAnimator;
    std::string nameTrigger = "TriPlay";
    eng::Vec2 timeRandom{1.0f, 5.0f};   // range of the delay, seconds

    // Fires the trigger (when it should show) and schedules the next one.
    void PlayAnimation();

    void Start() override;

private:
    void ScheduleNext();
};
