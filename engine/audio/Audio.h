#pragma once
// Sound clips (synthesised from recipes in content/sounds) and sources.
// Sources track playback time the same way with or without a device, so
// IsPlaying answers alike headless and windowed.
#include "engine/core/Reflect.h"

namespace eng {

class AudioClip : public Asset {
public:
    float length = 0.5f;      // seconds at pitch 1
    std::string recipe;       // synthesis recipe kind: tone, noise, chord, music
    Json params;              // the recipe's own numbers
};

class AudioSource : public Component {
public:
    Ref<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    float time() const { return time_; }

    void Awake() override;
    void Update() override;

private:
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace eng

ENG_STRUCT(eng::AudioClip, ENG_FIELD(length), ENG_FIELD(recipe))
namespace eng {
ENG_REFLECT(AudioSource, ENG_FIELD(clip), ENG_FIELD(volume), ENG_FIELD(pitch), ENG_FIELD(loop), ENG_FIELD(playOnAwake),
            ENG_METHOD(Play), ENG_METHOD(Stop))
}
