/*
 * Sets animator triggers to open and close a panel, and schedules its removal at start.
 */
#include "game/screens/RunEffectPanel.h"

#include "engine/core/ReflectTable.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"

void RunEffectPanel::Start() {
    // With startOpen false no removal is scheduled, and CallClose does not schedule one either.
    if (!startOpen) return;
    if (auto* animator = gameObject()->GetComponent<eng::Animator>()) animator->SetTrigger("TriOpen");
    eng::Destroy(gameObject(), timeRun);
}

void RunEffectPanel::CallClose() {
    if (auto* animator = gameObject()->GetComponent<eng::Animator>()) animator->SetTrigger("TriClose");
}

ENG_REFLECT(RunEffectPanel, ENG_FIELD(startOpen), ENG_FIELD(timeRun), ENG_METHOD(CallClose))
