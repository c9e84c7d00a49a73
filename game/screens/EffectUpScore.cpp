#include "game/screens/EffectUpScore.h"

#include "engine/core/ReflectTable.h"

#include <cmath>
#include <string>

#include "engine/ui/Graphics.h"

namespace {

eng::Vec4 Add(const eng::Vec4& a, const eng::Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
eng::Vec4 Sub(const eng::Vec4& a, const eng::Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
eng::Vec4 Div(const eng::Vec4& a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }

}  // namespace

void EffectUpScore::Start() { TakeLabel(); }

void EffectUpScore::TakeLabel() {
    if (took_) return;
    took_ = true;
    timeHalfEffect = timeEffect / 2;
    if (!myText) myText = gameObject()->GetComponent<eng::ui::Text>();
    if (eng::ui::Text* label = myText.get()) {
        oldColor = label->color;
        oldSize = label->fontSize;
    }
}

void EffectUpScore::Show(float value) {
    // Halves go to the even neighbour, as the game rounds its scores.
    if (eng::ui::Text* label = myText.get()) label->text = std::to_string(std::llrint(static_cast<double>(value)));
}

void EffectUpScore::StartEffect(float score, int initialamount) {
    TakeLabel();   // a screen may start the count in the step that made the label
    if (eng::ui::Text* label = myText.get()) {
        // A restart swells from the resting look, not from where the last count left it.
        label->color = oldColor;
        label->fontSize = oldSize;
    }
    scoreNew = score;
    stepScore = initialamount != 0 ? 0.1f : score / static_cast<float>(timeEffect);
    const float half = static_cast<float>(timeHalfEffect > 0 ? timeHalfEffect : 1);
    stepColor = Div(Sub(colorEffect, oldColor), half);
    stepSize = static_cast<float>(addSizeFont) / half;
    scoreRun = static_cast<float>(initialamount);
    runTime = 0;
    mesEffect = true;
    runUp = true;
}

void EffectUpScore::FixedUpdate() {
    if (!mesEffect) return;
    // The count stops at the new value: the last steps of the falling half
    // would otherwise show a number past it for a moment.
    const float before = scoreRun;
    scoreRun += stepScore;
    if (stepScore > 0 && before <= scoreNew && scoreRun > scoreNew) scoreRun = scoreNew;
    Show(scoreRun);

    eng::ui::Text* label = myText.get();
    if (runTime < timeHalfEffect) {
        runTime += 1;
        if (label) {
            const int grow = static_cast<int>(std::lrint(stepSize));
            if (runUp) {
                label->color = Add(label->color, stepColor);
                label->fontSize += grow;
            } else {
                label->color = Sub(label->color, stepColor);
                label->fontSize -= grow;
            }
        }
    } else if (runUp) {
        runUp = false;
        runTime = 0;
    } else {
        mesEffect = false;
        Show(scoreNew);
        if (label) {
            label->color = oldColor;
            label->fontSize = oldSize;
        }
    }
}

ENG_REFLECT(EffectUpScore, ENG_FIELD(timeEffect), ENG_STATE(runTime), ENG_STATE(timeHalfEffect),
            ENG_FIELD(colorEffect), ENG_FIELD(addSizeFont), ENG_FIELD(myText), ENG_STATE(mesEffect),
            ENG_STATE(oldColor), ENG_STATE(oldSize), ENG_STATE(stepScore), ENG_STATE(stepColor),
            ENG_STATE(stepSize), ENG_STATE(runUp), ENG_STATE(scoreNew), ENG_STATE(scoreRun))
