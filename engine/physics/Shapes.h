#pragma once
// World-space collision shapes and the exact tests between them: oriented
// boxes and spheres, contact manifolds, rays and sphere overlaps. Pure
// geometry: no objects, no layers, nothing kept between calls. The physics
// step (Physics.cpp) builds these from the colliders' current transforms.
#include <cstdint>

#include "engine/core/Math.h"

namespace eng::shapes {

// A face-to-face box contact clips to at most 8 points; one more for the
// centre of the patch.
constexpr int kMaxPoints = 9;

struct Shape {
    enum class Kind : uint8_t { Box, Sphere };
    Kind kind = Kind::Box;
    Vec3 center{};
    Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // unit box axes
    Vec3 half{};                                         // box half extents along the axes
    float radius = 0;                                    // sphere
    Vec3 min{}, max{};                                   // world axis-aligned bounds

    void Translate(const Vec3& d) {
        center += d;
        min += d;
        max += d;
    }
};

// `size` is the full edge length along each local axis.
Shape MakeBox(const Vec3& center, const Quat& rotation, const Vec3& size);
Shape MakeAxisBox(const Vec3& center, const Vec3& size);   // unturned
Shape MakeSphere(const Vec3& center, float radius);

struct Contact {
    Vec3 normal{};    // unit, out of b towards a: moving a by normal * depth separates them
    float depth = 0;  // along normal; negative is a gap
    int count = 0;
    // On the contact surface, half way through any penetration. When there
    // are several, the last is the centre of the patch, so a reader that
    // looks at one point only gets the most representative one.
    Vec3 points[kMaxPoints];
};

// False when a and b are further apart than `margin`. Without `withPoints`
// only the normal and the depth are filled in (the cheap push-out test).
bool Collide(const Shape& a, const Shape& b, float margin, Contact& out, bool withPoints = true);

bool BoundsOverlap(const Shape& a, const Shape& b, float margin);

// First entry of a ray (unit direction) into the shape within maxDistance.
// A ray that starts inside the shape does not hit it.
bool Raycast(const Shape& s, const Vec3& origin, const Vec3& direction, float maxDistance, float& distance,
             Vec3& normal);

// True when the shape and the ball touch or overlap.
bool OverlapsSphere(const Shape& s, const Vec3& center, float radius);

// The point of the shape closest to p (p itself when inside).
Vec3 ClosestPoint(const Shape& s, const Vec3& p);

}  // namespace eng::shapes
