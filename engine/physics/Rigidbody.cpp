#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"

namespace eng {
namespace {
bool IsZero(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }
}  // namespace

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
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
    velocity = angularVelocity = {};
    force_ = acceleration_ = {};
    if (gameObject()) MarkPlaced();
}

void Rigidbody::OnEnable() {
    placed_ = false;
    WakeUp();
    Physics::Add(this);
}

void Rigidbody::OnDisable() { Physics::Remove(this); }

bool Rigidbody::NeedsWaking() const {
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

void Rigidbody::Integrate(float dt) {
    Vec3 a = acceleration_ + force_ / std::max(mass, 1e-7f);
    if (useGravity) a += Physics::gravity;
    force_ = acceleration_ = {};
    velocity += a * dt;
    if (drag > 0) velocity = velocity * (1.0f / (1.0f + drag * dt));
    if (angularDrag > 0) angularVelocity = angularVelocity * (1.0f / (1.0f + angularDrag * dt));
    FreezeVelocities();
    GameObject* o = gameObject();
    if (!IsZero(velocity)) o->SetPosition(o->position() + velocity * dt);
    const float w = angularVelocity.Length();
    if (w > 0) {
        Quat q = Quat::AngleAxis(w * dt * 180.0f / 3.14159265358979f, angularVelocity) * o->rotation();
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        o->SetRotation({q.x / n, q.y / n, q.z / n, q.w / n});
    }
}

void Rigidbody::Settle(float dt) {
    FreezeVelocities();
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

}  // namespace eng
