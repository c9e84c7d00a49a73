#include "game/world/PlayParticle.h"

#include "engine/render/ParticleSystem.h"

bool PlayParticle::IsPlay() const {
    eng::GameObject* self = gameObject();
    if (self->childCount() == 0) return false;
    auto* emitter = self->GetChild(0)->GetComponent<eng::ParticleSystem>();
    return emitter && emitter->IsPlaying();
}

void PlayParticle::Play(bool isCoins) {
    // audioPlay goes through the shared sound player
    // (Modules::PlayAudioClipFree(audioPlay, isCoins)); the sound player
    // arrives with the run lifecycle.
    eng::GameObject* self = gameObject();
    for (int i = 0; i < self->childCount(); ++i)
        if (auto* emitter = self->GetChild(i)->GetComponent<eng::ParticleSystem>()) emitter->Play();
}
