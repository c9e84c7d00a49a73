#pragma once
// A particle emitter. Playing state and timing are kept here (so IsPlaying
// is the same headless and windowed); the renderer draws the particles.
#include "engine/core/Reflect.h"

namespace eng {

class ParticleSystem : public Component {
public:
    float duration = 1.0f;       // seconds of emission (game time x playbackSpeed)
    bool loop = false;
    bool playOnAwake = false;
    float playbackSpeed = 1.0f;
    int burst = 10;              // particles emitted at Play
    Vec4 color{1, 1, 1, 1};

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    float elapsed() const { return elapsed_; }

    void Awake() override;
    void Update() override;

private:
    bool playing_ = false;
    float elapsed_ = 0;
};

}  // namespace eng

namespace eng {
ENG_REFLECT(ParticleSystem, ENG_FIELD(duration), ENG_FIELD(loop), ENG_FIELD(playOnAwake), ENG_FIELD(playbackSpeed),
            ENG_FIELD(burst), ENG_FIELD(color), ENG_METHOD(Play), ENG_METHOD(Stop))
}
