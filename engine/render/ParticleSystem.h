#pragma once
// A particle emitter with CPU particles. Playing state and timing are kept
// here (so IsPlaying is the same headless and windowed); the renderer draws
// the live particles as camera-facing quads.
//
// Play emits `burst` particles at once and then `rate` a second while
// playing; playing ends after `duration` unless `loop`. Stop ends emission
// only: particles already out live their lifetime (Clear removes them).
// Everything runs in game time scaled by `playbackSpeed`. The emitter has
// its own random sequence, so effects never disturb the game's
// eng::Random draws.
#include <cstdint>
#include <vector>

#include "engine/core/Reflect.h"

namespace eng {

class ParticleSystem : public Component {
public:
    float duration = 1.0f;       // seconds of emission (game time x playbackSpeed)
    bool loop = false;
    bool playOnAwake = false;
    float playbackSpeed = 1.0f;
    int burst = 10;              // particles emitted at Play
    Vec4 color{1, 1, 1, 1};      // colour at birth

    float rate = 0;              // particles a second while playing
    float lifetime = 0.6f;       // seconds
    float speed = 4.0f;          // start speed
    Vec3 direction{0, 1, 0};     // main emission direction, in the object's space
    float spreadAngle = 60.0f;   // degrees off `direction` (180: every direction)
    float radius = 0.0f;         // particles start within this distance of the object
    float gravity = 1.0f;        // times 9.81 m/s^2 downwards
    float startSize = 0.25f;     // quad edge in world units at birth...
    float endSize = 0.05f;       // ...and at death
    Vec4 endColor{1, 1, 1, 0};   // colour at death (fades from `color`)
    int maxParticles = 100;
    bool worldSpace = false;     // false: particles move along with the object
    bool bend = true;            // drawn through the world bend

    struct Particle {
        Vec3 position;           // world space, or relative to the object's position
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
    };

    void Play();
    void Stop();
    void Clear();                // removes every live particle
    bool IsPlaying() const { return playing_; }
    float elapsed() const { return elapsed_; }

    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // What the renderer draws for particle i.
    Vec3 ParticlePosition(const Particle& p) const;
    float ParticleSize(const Particle& p) const;
    Vec4 ParticleColor(const Particle& p) const;

    void Awake() override;
    void Update() override;

private:
    void Emit(int count);
    float NextUnit();   // [0, 1)

    bool playing_ = false;
    float elapsed_ = 0;
    float emitDebt_ = 0;  // fractional particles owed by `rate`
    uint32_t random_ = 0;
    std::vector<Particle> particles_;
};

}  // namespace eng

