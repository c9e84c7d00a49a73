/*
 * Advances a rigid body through a fixed step and decides when it may rest. Integrate turns
 * gathered forces, gravity and damping into velocity and then into a new pose; Settle afterwards
 * measures the remaining motion and puts a body to sleep once it has been still long enough.
 * MarkPlaced records a pose that NeedsWaking later compares with the object's own, which is how a
 * move from outside is noticed. DrawPose changes nothing: it blends between the step poses for
 * drawing.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"

namespace eng {
namespace {
bool IsZero(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// A coordinate further than this from where the last step left it was set
// from outside; closer is the rounding of a write through a parent.
constexpr float kMovedFromOutside = 1e-4f;
constexpr float kTurnedFromOutside = 1e-6f;

// Compares component by component, so q and -q count as different although they are the same
// rotation.
bool SameTurn(const Quat& a, const Quat& b) {
    return std::abs(a.x - b.x) <= kTurnedFromOutside && std::abs(a.y - b.y) <= kTurnedFromOutside &&
           std::abs(a.z - b.z) <= kTurnedFromOutside && std::abs(a.w - b.w) <= kTurnedFromOutside;
}

// Normalised blend along the shorter way; one step turns little, so this
// stays close to a slerp.
Quat Blend(const Quat& a, Quat b, float t) {
    // q and -q are the same rotation; a negative dot means b is the far copy, and blending towards
    // it would turn the long way round.
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return n > 0 ? Quat{q.x / n, q.y / n, q.z / n, q.w / n} : b;
}
}  // namespace

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        // A force waits for Integrate, an impulse acts here. On mass 2, an Impulse of 10 adds 5 to
        // the velocity now, while a Force of 10 adds 0.1 in a step of 0.02 s. The floor on mass
        // avoids a division by zero.
        case ForceMode::Force: force_ += force; break;
        case ForceMode::Acceleration: acceleration_ += force; break;
        case ForceMode::Impulse: velocity += force / std::max(mass, 1e-7f); break;
        case ForceMode::VelocityChange: velocity += force; break;
    }
    WakeUp();
}

void Rigidbody::WakeUp() {
    sleeping_ = false;
    stillTime_ = 0;
}

void Rigidbody::Sleep() {
    sleeping_ = true;
    stillTime_ = 0;
    // Anything left non-zero here would make NeedsWaking report true for a body just put to sleep.
    velocity = angularVelocity = {};
    force_ = acceleration_ = {};
    if (gameObject()) MarkPlaced();
}

void Rigidbody::OnEnable() {
    // Until MarkPlaced runs again, NeedsWaking reports true; until a new step is recorded,
    // DrawPose does not blend from poses older than the enable.
    placed_ = false;
    stepped_ = false;
    WakeUp();
    Physics::Add(this);
}

void Rigidbody::OnDisable() { Physics::Remove(this); }

bool Rigidbody::NeedsWaking() const {
    // velocity and angularVelocity are public, so a direct write never passes through WakeUp and
    // has to be noticed here.
    if (!IsZero(velocity) || !IsZero(angularVelocity) || !IsZero(force_) || !IsZero(acceleration_)) return true;
    if (!placed_) return true;
    const GameObject* o = gameObject();
    return !(o->position() == placedPosition_) || !(o->rotation() == placedRotation_);
}

void Rigidbody::FreezeVelocities() {
    if (constraints & RigidbodyConstraints::FreezePositionX) velocity.x = 0;
    if (constraints & RigidbodyConstraints::FreezePositionY) velocity.y = 0;
    if (constraints & RigidbodyConstraints::FreezePositionZ) velocity.z = 0;
    if (constraints & RigidbodyConstraints::FreezeRotationX) angularVelocity.x = 0;
    if (constraints & RigidbodyConstraints::FreezeRotationY) angularVelocity.y = 0;
    if (constraints & RigidbodyConstraints::FreezeRotationZ) angularVelocity.z = 0;
}

// Velocity is updated first and the move uses the new value. From rest under gravity of -9.81 with
// dt 0.02, velocity.y becomes -0.1962 and the body drops 0.003924.
void Rigidbody::Integrate(float dt) {
    Vec3 a = acceleration_ + force_ / std::max(mass, 1e-7f);
    if (useGravity) a += Physics::gravity;
    force_ = acceleration_ = {};
    velocity += a * dt;
    // Dividing keeps the factor between 0 and 1 however large drag * dt gets, so damping cannot
    // reverse the motion.
    if (drag > 0) velocity = velocity * (1.0f / (1.0f + drag * dt));
    if (angularDrag > 0) angularVelocity = angularVelocity * (1.0f / (1.0f + angularDrag * dt));
    FreezeVelocities();
    GameObject* o = gameObject();
    if (!IsZero(velocity)) o->SetPosition(o->position() + velocity * dt);
    const float w = angularVelocity.Length();
    if (w > 0) {
        // AngleAxis is given degrees, hence the conversion. The turn multiplies from the left
        // because angularVelocity is in world axes.
        Quat q = Quat::AngleAxis(w * dt * 180.0f / 3.14159265358979f, angularVelocity) * o->rotation();
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        o->SetRotation({q.x / n, q.y / n, q.z / n, q.w / n});
    }
}

void Rigidbody::Settle(float dt) {
    FreezeVelocities();
    // With the default threshold of 0.005, a body that does not spin counts as still below a speed
    // of 0.1, since 0.5 * 0.1 * 0.1 = 0.005.
    const float energy = 0.5f * (Vec3::Dot(velocity, velocity) + Vec3::Dot(angularVelocity, angularVelocity));
    if (energy >= sleepThreshold) {
        stillTime_ = 0;
        return;
    }
    stillTime_ += dt;
    if (stillTime_ >= Physics::sleepDelay) Sleep();
}

void Rigidbody::MarkPlaced() {
    placed_ = true;
    placedPosition_ = gameObject()->position();
    placedRotation_ = gameObject()->rotation();
}

bool Rigidbody::DrawPose(Vec3& position, Quat& rotation) const {
    const GameObject* o = gameObject();
    position = o->position();
    rotation = o->rotation();
    if (interpolation != RigidbodyInterpolation::Interpolate || !stepped_) return false;
    const float t = std::clamp(Time::fixedAlpha, 0.0f, 1.0f);
    bool moved = false;
    auto blend = [&](float& now, float from, float to) {
        // Each coordinate is judged alone. If the step took y from 2 to 1 and t is 0.25, y is
        // drawn at 1.75, even when x was set by hand and stays as it is.
        if (std::abs(now - to) > kMovedFromOutside) return;
        const float drawn = from + (to - from) * t;
        moved |= drawn != now;
        now = drawn;
    };
    blend(position.x, stepFrom_.x, stepTo_.x);
    blend(position.y, stepFrom_.y, stepTo_.y);
    blend(position.z, stepFrom_.z, stepTo_.z);
    if (!SameTurn(stepFromRotation_, stepToRotation_) && SameTurn(rotation, stepToRotation_)) {
        rotation = Blend(stepFromRotation_, stepToRotation_, t);
        moved = true;
    }
    return moved;
}

ENG_REFLECT(Rigidbody, ENG_FIELD(mass), ENG_FIELD(drag), ENG_FIELD(angularDrag), ENG_FIELD(useGravity),
            ENG_FIELD(isKinematic), ENG_FIELD(detectCollisions), ENG_FIELD(interpolation), ENG_FIELD(constraints),
            ENG_FIELD(sleepThreshold), ENG_FIELD(velocity), ENG_FIELD(angularVelocity), ENG_METHOD(WakeUp),
            ENG_METHOD(Sleep))
}  // namespace eng
