#pragma once
// An effect holder: a sound and the particle emitters on its children,
// started together (coin and pickup bursts).
#include "engine/audio/Audio.h"
#include "engine/core/Reflect.h"

class PlayParticle : public eng::Component {
public:
    eng::Ref<eng::AudioClip> audioPlay;

    // Whether the first child's emitter is still playing.
    bool IsPlay() const;
    // With isCoins the coin sound's rising pitch applies.
    void Play(bool isCoins);
};
