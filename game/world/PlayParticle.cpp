/*
 * Starts a sound and the emitters on the direct children together, and judges playback by the
 * first child alone.
 */
#include "game/world/PlayParticle.h"

#include "engine/core/ReflectTable.h"

#include "engine/render/ParticleSystem.h"
#include "game/state/Modules.h"

bool PlayParticle::IsPlay() const {
    eng::GameObject* self = gameObject();
    // Without children there is no emitter to ask, so the effect counts as not playing.
    if (self->childCount() == 0) return false;
    auto* emitter = self->GetChild(0)->GetComponent<eng::ParticleSystem>();
    return emitter && emitter->IsPlaying();
}

void PlayParticle::Play(bool isCoins) {
    Modules::PlayAudioClipFree(audioPlay, isCoins);
    eng::GameObject* self = gameObject();
    for (int i = 0; i < self->childCount(); ++i)
        if (auto* emitter = self->GetChild(i)->GetComponent<eng::ParticleSystem>()) emitter->Play();
}

ENG_REFLECT(PlayParticle, ENG_FIELD(audioPlay), ENG_METHOD(Play))
