// The geometry under the physics step, on shapes built directly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics/Shapes.h"

using eng::Quat;
using eng::Vec3;
using eng::shapes::Contact;
using eng::shapes::MakeBox;
using eng::shapes::MakeSphere;
using eng::shapes::Shape;

namespace {

const float kRoot2 = std::sqrt(2.0f);

void ExpectNear(const Vec3& actual, const Vec3& expected, float tol, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tol) << what;
    EXPECT_NEAR(actual.y, expected.y, tol) << what;
    EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// ---- rays ----------------------------------------------------------------

struct RayCase {
    const char* name;
    Shape shape;
    Vec3 origin, direction;
    float maxDistance;
    bool hits;
    Vec3 point, normal;
};

TEST(PhysicsShapes, RaysAgainstBoxesAndSpheres) {
    // A 2x2x2 box turned 45 degrees about y: its -x face now faces (-1, 0, 1).
    const Shape turned = MakeBox({0, 0, 0}, Quat::Euler({0, 45, 0}), {2, 2, 2});
    const Shape box = MakeBox({0, 0, 0}, Quat{}, {2, 2, 2});
    const Shape ball = MakeSphere({0, 1, 0}, 0.5f);
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<RayCase> cases = {
        {"turned box, face hit", turned, {-5, 0, 0.5f}, {1, 0, 0}, inf, true,
         {0.5f - kRoot2, 0, 0.5f}, {-1 / kRoot2, 0, 1 / kRoot2}},
        {"box from above", box, {0.3f, 9, -0.2f}, {0, -1, 0}, inf, true, {0.3f, 1, -0.2f}, {0, 1, 0}},
        {"slanted into the +z face", box, {0, -1.5f, 4}, {0, 0.6f, -0.8f}, inf, true, {0, 0.75f, 1}, {0, 0, 1}},
        {"box passed beside", box, {-5, 1.01f, 0}, {1, 0, 0}, inf, false, {}, {}},
        {"box behind the ray", box, {5, 0, 0}, {1, 0, 0}, inf, false, {}, {}},
        {"box beyond maxDistance", box, {-5, 0, 0}, {1, 0, 0}, 3.99f, false, {}, {}},
        {"box just within maxDistance", box, {-5, 0, 0}, {1, 0, 0}, 4.0f, true, {-1, 0, 0}, {-1, 0, 0}},
        {"from inside the box", box, {0, 0, 0}, {1, 0, 0}, inf, false, {}, {}},
        {"sphere from the side", ball, {-3, 1, 0}, {1, 0, 0}, inf, true, {-0.5f, 1, 0}, {-1, 0, 0}},
        {"sphere from inside", ball, {0, 1.2f, 0}, {0, 1, 0}, inf, false, {}, {}},
        {"sphere missed", ball, {-3, 1.6f, 0}, {1, 0, 0}, inf, false, {}, {}},
    };
    for (const RayCase& c : cases) {
        float distance = -1;
        Vec3 normal{};
        Vec3 dir = c.direction / c.direction.Length();
        bool hit = eng::shapes::Raycast(c.shape, c.origin, dir, c.maxDistance, distance, normal);
        ASSERT_EQ(hit, c.hits) << c.name;
        if (!hit) continue;
        ExpectNear(c.origin + dir * distance, c.point, 1e-4f, c.name);
        EXPECT_NEAR(distance, Vec3::Distance(c.origin, c.point), 1e-4f) << c.name;
        ExpectNear(normal, c.normal, 1e-5f, c.name);
    }
}

// ---- sphere overlap --------------------------------------------------------

TEST(PhysicsShapes, SphereOverlapCountsTouchingAndInside) {
    const Shape box = MakeBox({0, 0, 0}, Quat{}, {2, 2, 2});
    const Shape turned = MakeBox({0, 0, 0}, Quat::Euler({0, 45, 0}), {2, 2, 2});
    const Shape ball = MakeSphere({0, 0, 0}, 1);
    struct Case {
        const char* name;
        const Shape& shape;
        Vec3 center;
        float radius;
        bool overlaps;
    } cases[] = {
        {"touching a face", box, {3, 0, 0}, 2.0f, true},
        {"just short of a face", box, {3, 0, 0}, 1.99f, false},
        {"centre inside", box, {0.5f, 0.5f, 0.5f}, 0.01f, true},
        {"near a corner, outside", box, {2, 2, 2}, 1.7f, false},   // corner is sqrt(3) away
        {"near a corner, touching", box, {2, 2, 2}, 1.74f, true},
        {"turned box: its corner reaches further", turned, {kRoot2 + 0.5f, 0, 0}, 0.51f, true},
        {"turned box: beyond its face", turned, {1.2f, 0, 1.2f}, 0.2f, false},
        {"spheres touching", ball, {0, 3, 0}, 2.0f, true},
        {"spheres apart", ball, {0, 3, 0}, 1.9f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::shapes::OverlapsSphere(c.shape, c.center, c.radius), c.overlaps) << c.name;
}

// ---- contacts ---------------------------------------------------------------

// Every point on the plane y = height, within [lo, hi] in x and z, the last
// one at `centre`.
void ExpectPatch(const Contact& c, float height, Vec3 lo, Vec3 hi, Vec3 centre, const std::string& what) {
    ASSERT_GE(c.count, 2) << what;
    for (int i = 0; i < c.count; ++i) {
        EXPECT_NEAR(c.points[i].y, height, 0.003f) << what << " point " << i;
        EXPECT_GE(c.points[i].x, lo.x - 1e-4f) << what << " point " << i;
        EXPECT_LE(c.points[i].x, hi.x + 1e-4f) << what << " point " << i;
        EXPECT_GE(c.points[i].z, lo.z - 1e-4f) << what << " point " << i;
        EXPECT_LE(c.points[i].z, hi.z + 1e-4f) << what << " point " << i;
    }
    ExpectNear(c.points[c.count - 1], centre, 0.003f, what + " centre");
}

TEST(PhysicsShapes, BoxRestingOnBoxTouchesOnTheTopFace) {
    const Shape ground = MakeBox({0, 0, 0}, Quat{}, {4, 1, 4});   // top at y = 0.5
    struct Case {
        const char* name;
        Shape top;
        Vec3 lo, hi, centre;
        int corners;   // points besides the centre
    } cases[] = {
        {"square on top", MakeBox({0, 0.995f, 0}, Quat{}, {1, 1, 1}), {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {0, 0.5f, 0}, 4},
        {"turned on top", MakeBox({0.3f, 0.995f, 0}, Quat::Euler({0, 45, 0}), {1, 1, 1}),
         {0.3f - 0.7072f, 0, -0.7072f}, {0.3f + 0.7072f, 0, 0.7072f}, {0.3f, 0.5f, 0}, 4},
        {"hanging over the edge", MakeBox({1.8f, 0.995f, 0}, Quat{}, {1, 1, 1}), {1.3f, 0, -0.5f}, {2, 0, 0.5f},
         {1.65f, 0.5f, 0}, 4},
        {"wide slab on a narrow post", MakeBox({0, 1.0f, 0}, Quat{}, {9, 1.01f, 9}), {-2, 0, -2}, {2, 0, 2},
         {0, 0.5f, 0}, 4},
    };
    for (const Case& c : cases) {
        Contact contact;
        ASSERT_TRUE(eng::shapes::Collide(c.top, ground, 0.01f, contact)) << c.name;
        ExpectNear(contact.normal, {0, 1, 0}, 1e-5f, c.name);
        EXPECT_NEAR(contact.depth, 0.005f, 1e-4f) << c.name;
        EXPECT_EQ(contact.count, c.corners + 1) << c.name;
        ExpectPatch(contact, 0.5f, c.lo, c.hi, c.centre, c.name);
        // Seen from the ground the same contact points the other way.
        Contact back;
        ASSERT_TRUE(eng::shapes::Collide(ground, c.top, 0.01f, back)) << c.name;
        ExpectNear(back.normal, {0, -1, 0}, 1e-5f, c.name);
        ExpectPatch(back, 0.5f, c.lo, c.hi, c.centre, std::string(c.name) + " (reversed)");
    }
}

TEST(PhysicsShapes, SideAndFrontContactsLieOnTheTouchingFaces) {
    const Shape wall = MakeBox({0, 0, 0}, Quat{}, {2, 2, 2});   // faces at +-1
    // A unit box pushed 0.01 into the +x face: points on x = 1, centre at
    // the middle of the shared square.
    Contact side;
    ASSERT_TRUE(eng::shapes::Collide(MakeBox({1.49f, 0.8f, 0}, Quat{}, {1, 1, 1}), wall, 0.01f, side));
    ExpectNear(side.normal, {1, 0, 0}, 1e-5f, "side normal");
    EXPECT_NEAR(side.depth, 0.01f, 1e-4f);
    for (int i = 0; i < side.count; ++i) EXPECT_NEAR(side.points[i].x, 0.995f, 1e-3f) << i;
    // Only the part of the box below the wall's top (y <= 1) touches.
    ExpectNear(side.points[side.count - 1], {0.995f, 0.65f, 0}, 1e-3f, "side centre");

    // A box whose lower half meets the wall's -z face from in front.
    Contact front;
    ASSERT_TRUE(eng::shapes::Collide(MakeBox({0, 1.0f, -1.49f}, Quat{}, {1, 2, 1}), wall, 0.01f, front));
    ExpectNear(front.normal, {0, 0, -1}, 1e-5f, "front normal");
    ExpectNear(front.points[front.count - 1], {0, 0.5f, -0.995f}, 1e-3f, "front centre");
}

TEST(PhysicsShapes, SpheresAgainstBoxesAndSpheres) {
    const Shape ground = MakeBox({0, 0, 0}, Quat{}, {4, 1, 4});
    struct Case {
        const char* name;
        Shape a, b;
        Vec3 normal;
        float depth;
        Vec3 point;
    } cases[] = {
        {"ball resting on a box", MakeSphere({1, 0.99f, 0}, 0.5f), ground, {0, 1, 0}, 0.01f, {1, 0.495f, 0}},
        {"box under a ball, reversed", ground, MakeSphere({1, 0.99f, 0}, 0.5f), {0, -1, 0}, 0.01f, {1, 0.495f, 0}},
        // Half way between the box edge (2, 0.5, 0) and the ball's surface.
        {"ball against a box edge", MakeSphere({2.3f, 0.8f, 0}, 0.5f), ground, {1 / kRoot2, 1 / kRoot2, 0},
         0.5f - 0.3f * kRoot2, {1.97322f, 0.47322f, 0}},
        // Out through the top face (y 0.5): half way to the ball's bottom (y 0.2).
        {"ball centre inside the box", MakeSphere({0.5f, 0.4f, 0}, 0.2f), ground, {0, 1, 0}, 0.3f, {0.5f, 0.35f, 0}},
        {"two balls", MakeSphere({0, 1.9f, 0}, 1), MakeSphere({0, 0, 0}, 1), {0, 1, 0}, 0.1f, {0, 0.95f, 0}},
    };
    for (const Case& c : cases) {
        Contact contact;
        ASSERT_TRUE(eng::shapes::Collide(c.a, c.b, 0.01f, contact)) << c.name;
        ExpectNear(contact.normal, c.normal, 1e-4f, c.name);
        EXPECT_NEAR(contact.depth, c.depth, 1e-4f) << c.name;
        ASSERT_EQ(contact.count, 1) << c.name;
        ExpectNear(contact.points[0], c.point, 1e-4f, c.name);
    }
    Contact none;
    EXPECT_FALSE(eng::shapes::Collide(MakeSphere({0, 1.02f, 0}, 0.5f), ground, 0.01f, none));
    EXPECT_TRUE(eng::shapes::Collide(MakeSphere({0, 1.005f, 0}, 0.5f), ground, 0.01f, none));   // within the margin
    EXPECT_LT(none.depth, 0);
}

TEST(PhysicsShapes, CrossedEdgesMeetAtOnePoint) {
    // Two cubes standing on edges, at right angles: the top edge of the
    // lower one runs along x, the bottom edge of the upper one along z.
    const Shape lower = MakeBox({0, 0, 0}, Quat::Euler({45, 0, 0}), {2, 2, 2});
    const Shape upper = MakeBox({0, 2 * kRoot2 - 0.01f, 0}, Quat::Euler({0, 0, 45}), {2, 2, 2});
    Contact c;
    ASSERT_TRUE(eng::shapes::Collide(upper, lower, 0.01f, c));
    ExpectNear(c.normal, {0, 1, 0}, 1e-3f, "edge normal");
    EXPECT_NEAR(c.depth, 0.01f, 1e-3f);
    ASSERT_EQ(c.count, 1);
    ExpectNear(c.points[0], {0, kRoot2 - 0.005f, 0}, 1e-3f, "edge point");
}

TEST(PhysicsShapes, SeparatedShapesDoNotCollide) {
    const Shape a = MakeBox({0, 0, 0}, Quat{}, {1, 1, 1});
    Contact c;
    // Apart along a face axis, a turned box beside a corner (the bounds
    // overlap, the boxes do not), and a ball beyond a corner.
    EXPECT_FALSE(eng::shapes::Collide(MakeBox({1.1f, 0, 0}, Quat{}, {1, 1, 1}), a, 0.01f, c));
    EXPECT_FALSE(eng::shapes::Collide(MakeBox({0.75f, 0.75f, 0}, Quat::Euler({0, 0, 45}), {0.5f, 0.5f, 4}),
                                      MakeBox({0, 0, 0}, Quat{}, {1, 1, 1}), 0.01f, c));
    EXPECT_FALSE(eng::shapes::Collide(MakeSphere({0.9f, 0.9f, 0.9f}, 0.6f), a, 0.01f, c));
    // Within the margin a gap still reports, with its (negative) depth.
    ASSERT_TRUE(eng::shapes::Collide(MakeBox({1.005f, 0, 0}, Quat{}, {1, 1, 1}), a, 0.01f, c));
    EXPECT_NEAR(c.depth, -0.005f, 1e-4f);
    ExpectNear(c.normal, {1, 0, 0}, 1e-5f, "gap normal");
}

}  // namespace
