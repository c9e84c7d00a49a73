/*
 * Puts colliders into the physics lists on enable, takes them out on disable, and answers
 * questions about one collider alone. The geometric answers build the world shape from the current
 * transform at each call, so no pose is kept here. Raycast and bounds also depend on the collider
 * being listed, while ClosestPoint needs just an object.
 */
#include "engine/physics/Collider.h"  // registers the collider tables

#include "engine/core/ReflectTable.h"

#include "engine/physics/Physics.h"
#include "engine/physics/WorldShape.h"

namespace eng {

void Collider::OnEnable() { Physics::Add(this); }

void Collider::OnDisable() { Physics::Remove(this); }

Rigidbody* Collider::attachedRigidbody() const { return gameObject() ? Physics::BodyOf(this) : nullptr; }

Bounds Collider::bounds() const {
    if (!gameObject()) return {};
    shapes::Shape s = detail::WorldShape(*this);
    if (!Physics::IsListed(this)) return {s.center, {}};
    return BoundsFromMinMax(s.min, s.max);
}

bool Collider::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit) const {
    if (!Physics::IsListed(this)) return false;
    const float len = direction.Length();
    // Written as a negated test so that a NaN distance is turned away too. A direction of almost
    // no length is refused before the division below.
    if (len < 1e-12f || !(maxDistance >= 0)) return false;
    const Vec3 dir = direction / len;
    float d = 0;
    Vec3 n{};
    if (!shapes::Raycast(detail::WorldShape(*this), origin, dir, maxDistance, d, n)) return false;
    if (hit) {
        hit->point = origin + dir * d;
        hit->normal = n;
        hit->distance = d;
        hit->collider = const_cast<Collider*>(this);
    }
    return true;
}

Vec3 Collider::ClosestPoint(const Vec3& point) const {
    if (!gameObject()) return point;
    return shapes::ClosestPoint(detail::WorldShape(*this), point);
}

ENG_REFLECT(BoxCollider, ENG_FIELD(isTrigger), ENG_FIELD(center), ENG_FIELD(size))
ENG_REFLECT(SphereCollider, ENG_FIELD(isTrigger), ENG_FIELD(center), ENG_FIELD(radius))
}  // namespace eng
