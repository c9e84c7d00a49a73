#pragma once
// The one rigid body kind: a point mass that carries the colliders of its
// object and of its children. Linear motion only responds to contacts (the
// runner needs no tumbling); angular velocity is integrated but never
// produced by contacts.
//
// A dynamic body (not kinematic) falls with Physics::gravity when
// `useGravity`, is pushed out of static and kinematic colliders along the
// shallowest axis, and loses the part of its velocity that goes into the
// surface. A kinematic body is moved by its transform only. A body that has
// been still for Physics::sleepDelay seconds sleeps (skips integration) until
// WakeUp, AddForce, a written velocity, a change of its transform from
// outside the step, a contact that begins or ends, or an overlap that needs
// pushing out.
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

namespace eng {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// Bits of Rigidbody::constraints (world axes).
struct RigidbodyConstraints {
    static constexpr int None = 0;
    static constexpr int FreezePositionX = 2;
    static constexpr int FreezePositionY = 4;
    static constexpr int FreezePositionZ = 8;
    static constexpr int FreezeRotationX = 16;
    static constexpr int FreezeRotationY = 32;
    static constexpr int FreezeRotationZ = 64;
    static constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
    static constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
    static constexpr int FreezeAll = FreezePosition | FreezeRotation;
};

class Rigidbody : public Component {
public:
    float mass = 1;
    float drag = 0;              // linear damping per second
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool detectCollisions = true;   // off: its colliders touch nothing (queries still see them)
    // How the body is drawn between steps. Interpolate: between where the
    // last step found it and where it left it (DrawPose), so a fall drawn
    // at 60 Hz over 50 Hz steps does not stand still every sixth frame.
    // None and Extrapolate: at the simulated pose (nothing is guessed ahead).
    // The step, the queries and the game always see the simulated pose.
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    int constraints = RigidbodyConstraints::None;
    float sleepThreshold = 0.005f;  // kinetic energy per unit mass below which the body counts as still
    Vec3 velocity{};
    Vec3 angularVelocity{};         // radians per second, world axes

    // Force and Acceleration act over the next step; Impulse and
    // VelocityChange change the velocity at once. Ignored when kinematic.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void WakeUp();
    // Stops the body (velocities zeroed) until something wakes it.
    void Sleep();
    bool IsSleeping() const { return sleeping_; }

    // The pose to draw this frame: Time::fixedAlpha of the way through the
    // last step's own motion. A coordinate or the rotation set from outside
    // the step since then is drawn as set (a teleport does not smear; a lane
    // change while falling still falls smoothly). False, with the simulated
    // pose, when the body is drawn where it is.
    bool DrawPose(Vec3& position, Quat& rotation) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics;
    bool NeedsWaking() const;
    void Integrate(float dt);
    void Settle(float dt);    // after the push-out: frozen axes, stillness, sleep
    void MarkPlaced();
    void FreezeVelocities();

    detail::PhysicsSlot slot_;
    bool sleeping_ = false;
    float stillTime_ = 0;
    Vec3 force_{}, acceleration_{};   // gathered until the next step
    // Where the last step left the body, to notice moves made from outside.
    bool placed_ = false;
    Vec3 placedPosition_{};
    Quat placedRotation_{};
    // The pose at the start and at the end of the last step, for drawing.
    bool stepped_ = false;
    Vec3 stepFrom_{}, stepTo_{};
    Quat stepFromRotation_{}, stepToRotation_{};
};

}  // namespace eng

ENG_ENUM(eng::ForceMode, "Force", "Acceleration", "Impulse", "VelocityChange")
ENG_ENUM(eng::RigidbodyInterpolation, "None", "Interpolate", "Extrapolate")

