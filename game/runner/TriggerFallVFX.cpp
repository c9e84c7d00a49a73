/*
 * Receives two independent calls: one is forwarded to the EnemyHandler on the Script object, the
 * other plays a clip shared through Modules.
 */
#include "game/runner/TriggerFallVFX.h"

#include "engine/core/ReflectTable.h"

#include "game/runner/EnemyHandler.h"
#include "game/runner/RunnerSound.h"
#include "game/state/Modules.h"

// The handler is looked up on each call; without one, the effect is skipped.
void TriggerFallVFX::TriggerVFX() {
    eng::GameObject* holder = Script.get();
    EnemyHandler* handler = holder ? holder->GetComponent<EnemyHandler>() : nullptr;
    if (!handler) {
        warn_.Warn("handler", "TriggerFallVFX on '", gameObject()->Path(),
                   "': Script names no object with an EnemyHandler, fall effect skipped");
        return;
    }
    handler->TriggerFallVFX();
}

// Needs neither Script nor a handler.
void TriggerFallVFX::PlayHitSound() { RunnerSound::Play(Modules::EnemySlip.get()); }

ENG_REFLECT(TriggerFallVFX, ENG_FIELD(Script), ENG_METHOD(TriggerVFX), ENG_METHOD(PlayHitSound))
