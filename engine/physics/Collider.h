#pragma once
// Collision volumes. The shapes and flags are data the physics step reads;
// layers are the object's layer (names in engine/core/Layers.h).
//
// A collider takes part in physics while it is enabled and its object is
// active (it joins the physics lists in OnEnable and leaves in OnDisable,
// ending its contacts there). It moves with the nearest Rigidbody on its own
// object or a parent; without one it is static, but the track may move it
// every frame: the step reads its transform anew each time.
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace eng {

class Rigidbody;
class Physics;
struct RaycastHit;

namespace detail {
// A place in the physics lists. A copied component starts unlisted.
struct PhysicsSlot {
    int index = -1;
    PhysicsSlot() = default;
    PhysicsSlot(const PhysicsSlot&) {}
    PhysicsSlot& operator=(const PhysicsSlot&) { return *this; }
};
}  // namespace detail

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{};

    // The body this collider moves with, or nullptr (static).
    Rigidbody* attachedRigidbody() const;
    // World-space box around the collider at its current transform. A
    // collider that takes no part in physics (disabled, inactive object) has
    // empty bounds at its centre, so it contains nothing in practice.
    Bounds bounds() const;
    // The ray (any length of direction) against this collider alone.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit) const;
    // The point of the collider nearest to `point` (the point itself when inside).
    Vec3 ClosestPoint(const Vec3& point) const;

    enum class Shape : unsigned char { Box, Sphere };
    Shape shape() const { return shape_; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(Shape shape) : shape_(shape) {}

private:
    friend class Physics;
    Shape shape_;
    detail::PhysicsSlot slot_;
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    Vec3 size{1, 1, 1};   // scaled by the object's lossy scale, turned by its world rotation
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius = 0.5f;  // scaled by the largest lossy scale component
};

// What a contact hook receives.
struct Collision {
    // The other side: its body's object when it has a body, else the
    // object of its collider.
    GameObject* other = nullptr;
    Collider* collider = nullptr;      // the other collider
    std::vector<Vec3> contacts;        // world space, on the contact surface; empty on exit.
                                       // The last is the centre of the contact patch.
    Collider* thisCollider = nullptr;  // the receiving side's collider
    Rigidbody* rigidbody = nullptr;    // the other side's body, if any
    Vec3 normal{};                     // out of the other collider towards this one
};

// A ray query's answer.
struct RaycastHit {
    Vec3 point{};
    Vec3 normal{};       // of the surface hit, facing the ray
    float distance = 0;  // from the ray's origin
    Ref<Collider> collider;

    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

// Tests on bounds (centre and full size, the renderer's type).
inline Vec3 BoundsMin(const Bounds& b) { return b.center - b.size * 0.5f; }
inline Vec3 BoundsMax(const Bounds& b) { return b.center + b.size * 0.5f; }
inline Bounds BoundsFromMinMax(const Vec3& min, const Vec3& max) { return {(min + max) * 0.5f, max - min}; }
// Points on the surface count as inside.
inline bool Contains(const Bounds& b, const Vec3& p) {
    Vec3 lo = BoundsMin(b), hi = BoundsMax(b);
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}
inline bool Intersects(const Bounds& a, const Bounds& b) {
    Vec3 alo = BoundsMin(a), ahi = BoundsMax(a), blo = BoundsMin(b), bhi = BoundsMax(b);
    return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y && alo.z <= bhi.z && blo.z <= ahi.z;
}

}  // namespace eng

