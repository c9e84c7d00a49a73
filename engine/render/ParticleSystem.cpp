/*
 * Simulates one emitter's particles on the CPU in a single vector. Play restarts the clock and
 * emits the burst; Update ages, moves and removes particles, then turns the continuous rate into
 * whole particles. Both add particles through Emit, which enforces the cap and draws its random
 * numbers from NextUnit. Update moves live particles even when nothing is playing, so stopping
 * does not freeze them. Size and colour are worked out from age over lifetime when asked for, not
 * stored.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265358979f;

Vec4 Lerp(const Vec4& a, const Vec4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// Any unit vector perpendicular to n.
Vec3 Perpendicular(const Vec3& n) {
    // The helper axis must not be nearly parallel to n, or the cross product would shrink towards
    // zero and the division would blow up. An n close to the X axis therefore uses Y instead.
    Vec3 axis = std::abs(n.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 p = Vec3::Cross(n, axis);
    return p / p.Length();
}
}  // namespace

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    playing_ = true;
    // Replaying restarts the clock and drops the fractional debt, but particles still alive stay
    // and count towards maxParticles.
    elapsed_ = 0;
    emitDebt_ = 0;
    Emit(burst);
}

void ParticleSystem::Stop() {
    playing_ = false;
    elapsed_ = 0;
}

void ParticleSystem::Clear() { particles_.clear(); }

float ParticleSystem::NextUnit() {
    // Seeded on the first draw from the instance id. Zero must be avoided because xorshift maps
    // zero to zero and would return 0 for good, hence the second check.
    if (random_ == 0) random_ = 0x9E3779B9u ^ static_cast<uint32_t>(GetInstanceID() * 2654435761u);
    if (random_ == 0) random_ = 1;
    // xorshift32: cheap, and private to this emitter.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and 1 is
    // never reached.
    return static_cast<float>(random_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Emit(int count) {
    if (count <= 0 || maxParticles <= 0) return;
    // Reserving the full cap up front keeps the push_back calls below from reallocating.
    if (particles_.capacity() < static_cast<size_t>(maxParticles)) particles_.reserve(static_cast<size_t>(maxParticles));
    const GameObject* o = gameObject();
    const Quat rot = o ? o->rotation() : Quat{};
    const Vec3 origin = o ? o->position() : Vec3{};
    float len = direction.Length();
    const Vec3 axis = rot * (len > 0 ? direction / len : Vec3{0, 1, 0});
    const Vec3 side = Perpendicular(axis), up = Vec3::Cross(axis, side);
    const float maxAngle = std::clamp(spreadAngle, 0.0f, 180.0f) * kPi / 180.0f;
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // Uniform over the spherical cap of half-angle maxAngle around the axis.
        float cosA = 1.0f - NextUnit() * (1.0f - std::cos(maxAngle));
        // With a spread of 60 degrees the cosine runs from about 0.5 to 1. Rounding could push 1 -
        // cosA * cosA just below zero, so it is clamped before the root.
        float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
        float turn = NextUnit() * 2 * kPi;
        Vec3 dir = axis * cosA + side * (sinA * std::cos(turn)) + up * (sinA * std::sin(turn));
        Particle p;
        p.position = radius > 0 ? dir * (radius * NextUnit()) : Vec3{};
        if (worldSpace) p.position += origin;
        p.velocity = dir * speed;
        p.age = 0;
        // The floor keeps the age / lifetime divisions from dividing by zero.
        p.lifetime = std::max(lifetime, 1e-4f);
        particles_.push_back(p);
    }
}

void ParticleSystem::Update() {
    const float dt = Time::deltaTime * playbackSpeed;
    // Age and move what is out, dropping the dead (order does not matter).
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle takes the dead one's slot. The index stays put so that the moved
            // particle is aged in this pass too.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity.y -= kGravity * gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!playing_) return;
    elapsed_ += dt;
    if (rate > 0) {
        // At 30 a second and a step of 0.05 the debt is 1.5: one particle leaves and 0.5 carries
        // over, so the next step emits two. The whole number is subtracted even when the cap
        // blocks Emit, so no backlog builds up.
        emitDebt_ += rate * dt;
        int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
    }
    // Checked after emission, so the step that reaches the duration still emits.
    if (!loop && elapsed_ >= duration) playing_ = false;
}

Vec3 ParticleSystem::ParticlePosition(const Particle& p) const {
    // Only the object's position is added. Its rotation was applied to the direction in Emit, so
    // turning the object later does not swing particles already out.
    if (worldSpace || !gameObject()) return p.position;
    return gameObject()->position() + p.position;
}

float ParticleSystem::ParticleSize(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return startSize + (endSize - startSize) * t;
}

Vec4 ParticleSystem::ParticleColor(const Particle& p) const {
    return Lerp(color, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

ENG_REFLECT(ParticleSystem, ENG_FIELD(duration), ENG_FIELD(loop), ENG_FIELD(playOnAwake), ENG_FIELD(playbackSpeed),
            ENG_FIELD(burst), ENG_FIELD(color), ENG_FIELD(rate), ENG_FIELD(lifetime), ENG_FIELD(speed),
            ENG_FIELD(direction), ENG_FIELD(spreadAngle), ENG_FIELD(radius), ENG_FIELD(gravity),
            ENG_FIELD(startSize), ENG_FIELD(endSize), ENG_FIELD(endColor), ENG_FIELD(maxParticles),
            ENG_FIELD(worldSpace), ENG_FIELD(bend), ENG_METHOD(Play), ENG_METHOD(Stop), ENG_METHOD(Clear))
}  // namespace eng
