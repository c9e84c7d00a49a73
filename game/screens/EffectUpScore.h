#pragma once
// The count-up of a number label (header counters, run summary, best
// score): the number climbs to its new value over a few physics steps while
// the label swells into the effect colour and back.
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace eng::ui {
class Text;
}

class EffectUpScore : public eng::Component {
public:
    int timeEffect = 10;      // the climb's steps; the swell rises and falls over half as many each
    int runTime = 0;
    int timeHalfEffect = 5;
    eng::Vec4 colorEffect{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    int addSizeFont = 5;
    eng::Ref<eng::ui::Text> myText;
    bool mesEffect = false;
    eng::Vec4 oldColor{1, 1, 1, 1};
    int oldSize = 20;
    float stepScore = 0;
    eng::Vec4 stepColor{1, 1, 1, 1};
    float stepSize = 0;
    bool runUp = true;
    float scoreNew = 0;
    float scoreRun = 0;

    // Counts from `initialamount` up to `score`: by 0.1 a physics step from
    // a nonzero start, else in timeEffect equal steps from 0. May be
    // restarted at any time.
    void StartEffect(float score, int initialamount);

    void Start() override;
    void FixedUpdate() override;

private:
    // Takes the label and its resting look, once.
    void TakeLabel();
    void Show(float value);
    bool took_ = false;
};
