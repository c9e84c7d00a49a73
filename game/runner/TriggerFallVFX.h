#pragma once
// Sits on an obstacle character's animated model and turns its clip events
// into the character's fall effect and slip sound.
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

class TriggerFallVFX : public eng::Component {
public:
    eng::Ref<eng::GameObject> Script;   // the object that carries the EnemyHandler

    void TriggerVFX();
    void PlayHitSound();

private:
    eng::WarnOnce warn_;
};
