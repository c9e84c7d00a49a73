#pragma once
// A panel that shows itself through its animator ("TriOpen") when it
// starts and is gone after timeRun seconds; CallClose shrinks it early.
#include "engine/core/Reflect.h"

class RunEffectPanel : public eng::Component {
public:
    bool startOpen = true;
    float timeRun = 1.1f;

    void CallClose();
    void Start() override;
};
