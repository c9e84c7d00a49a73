/*
 * Checks random draws, rounding to even, quaternion rotations and the placement of objects under
 * parents. The random generator is shared static state, so each random test seeds it before
 * drawing and gets the same numbers on every run. Rotations are judged by their effect on vectors
 * or by wrapped angles, since two quaternions of opposite sign are the same rotation. The axes are
 * x right, y up and z forward, with angles in degrees.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

using eng::Quat;
using eng::Random;
using eng::Vec3;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Difference of two angles in degrees, in (-180, 180].
float AngleDiff(float a, float b) {
    // fmod keeps the sign of a - b, so d lies between -360 and 360 and one correction is enough:
    // 10 against 350 gives -340, then 20. The <= below turns -180 into 180.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

}  // namespace

// ---- Random ----------------------------------------------------------------------

TEST(Random, SameSeedSameSequence) {
    auto draw = [](uint32_t seed) {
        Random::InitState(seed);
        std::vector<float> out;
        for (int i = 0; i < 200; ++i) {
            out.push_back(static_cast<float>(Random::Range(0, 1000)));
            out.push_back(Random::Range(-1.0f, 1.0f));
            out.push_back(Random::value());
        }
        return out;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
    EXPECT_NE(draw(0), draw(1));
}

TEST(Random, IntegerRangeExcludesItsMaximum) {
    struct Row {
        int min, max;
    };
    // The last two spans do not fit an int: INT_MAX - (-1) is 2147483648, one more than INT_MAX.
    // {7, 8} leaves 7 as the one possible result.
    const Row rows[] = {{0, 3}, {-5, -2}, {-3, 3}, {7, 8}, {0, 100}, {INT_MIN, INT_MAX}, {-1, INT_MAX}};
    Random::InitState(7);
    for (const Row& r : rows) {
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            int v = Random::Range(r.min, r.max);
            ASSERT_GE(v, r.min) << r.min << ".." << r.max;
            ASSERT_LT(v, r.max) << r.min << ".." << r.max;
            seen.insert(v);
        }
        long long span = static_cast<long long>(r.max) - r.min;
        // With 20000 draws a span of 100 gets about 200 hits a value, so a gap means a value that
        // cannot be reached. Over the wide spans repeats are rare.
        if (span <= 100) {
            EXPECT_EQ(static_cast<long long>(seen.size()), span) << "every value turns up: " << r.min << ".." << r.max;
        } else {
            EXPECT_GT(seen.size(), 19000u) << r.min << ".." << r.max;
        }
    }
}

TEST(Random, EmptyIntegerRangeGivesItsMinimum) {
    Random::InitState(7);
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(-4, -4), -4);
}

TEST(Random, FloatRangeIncludesBothEnds) {
    struct Row {
        float min, max;
    };
    // Between 1e6 and 1e6 + 1 floats are 0.0625 apart, wider than the 1% band below, so the ends
    // themselves have to turn up. {3, 1} shows that reversed bounds are taken as 1 to 3.
    const Row rows[] = {{0, 1}, {-0.1f, 0.3f}, {-5, -2}, {2, 2}, {1e6f, 1e6f + 1}, {3, 1}};
    Random::InitState(11);
    for (const Row& r : rows) {
        const float lo = std::fmin(r.min, r.max), hi = std::fmax(r.min, r.max);
        float least = hi, most = lo;
        for (int i = 0; i < 20000; ++i) {
            float v = Random::Range(r.min, r.max);
            ASSERT_GE(v, lo) << r.min << ".." << r.max;
            ASSERT_LE(v, hi) << r.min << ".." << r.max;
            least = std::fmin(least, v);
            most = std::fmax(most, v);
        }
        // Spread over the whole range, not stuck at one end.
        EXPECT_LE(least, lo + (hi - lo) * 0.01f) << r.min << ".." << r.max;
        EXPECT_GE(most, hi - (hi - lo) * 0.01f) << r.min << ".." << r.max;
    }
}

// ---- rounding ----------------------------------------------------------------------

TEST(MathRound, HalvesGoToTheEvenNeighbour) {
    struct Row {
        double in;
        int out;
    };
    // Adding 0.5 and cutting off would turn 2.5 into 3. Only ties go to the even side, so 2.4 and
    // 2.6 round as usual.
    const Row rows[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {-1.5, -2}, {-0.5, 0},
                        {2.4, 2}, {2.6, 3}, {-2.6, -3}, {0, 0}, {1234567.5, 1234568}};
    for (const Row& r : rows) EXPECT_EQ(eng::RoundToInt(r.in), r.out) << r.in;
    EXPECT_EQ(eng::RoundToLong(4e12 + 0.5), 4000000000000LL);
}

// ---- rotations -----------------------------------------------------------------------

TEST(MathQuat, EulerAppliesZThenXThenY) {
    struct Row {
        Vec3 euler, in, out;
    };
    // The rows with two angles tell the order apart: with yaw before roll, {0, 90, 90} would send
    // right to (0, 0, -1) and not up.
    const Row rows[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},     // yaw turns forward to the right
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},    // pitch turns forward down
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},     // roll turns right to up
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},    // roll first: right -> up, then yaw leaves up alone
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},   // pitch first: forward -> down, then yaw leaves down alone
        {{0, 180, 0}, {1, 2, 3}, {-1, 2, -3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "euler " << r.euler.x << "," << r.euler.y << "," << r.euler.z);
        ExpectNear(Quat::Euler(r.euler) * r.in, r.out);
    }
}

TEST(MathQuat, EulerAnglesRoundTrip) {
    // The pitches stay within 90 degrees of level; beyond that, another set of angles describes
    // the same rotation and the triple could come back changed.
    const Vec3 rows[] = {{0, 0, 0}, {30, 45, 60}, {-30, 200, 10}, {10, -90, 170}, {80, 0, -45}, {-75, 359, 1}};
    for (const Vec3& e : rows) {
        SCOPED_TRACE(::testing::Message() << "euler " << e.x << "," << e.y << "," << e.z);
        Vec3 back = Quat::Euler(e).EulerAngles();
        EXPECT_NEAR(AngleDiff(back.x, e.x), 0, 1e-3);
        EXPECT_NEAR(AngleDiff(back.y, e.y), 0, 1e-3);
        EXPECT_NEAR(AngleDiff(back.z, e.z), 0, 1e-3);
        for (float a : {back.x, back.y, back.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LE(a, 360.0f);
        }
        // The same rotation either way.
        ExpectNear(Quat::Euler(back) * Vec3{1, 2, 3}, Quat::Euler(e) * Vec3{1, 2, 3});
    }
}

TEST(MathQuat, InverseUndoes) {
    Quat q = Quat::Euler({20, 130, -40});
    ExpectNear(q.Inverse() * (q * Vec3{4, -1, 2}), {4, -1, 2});
    ExpectNear((q * q.Inverse()) * Vec3{4, -1, 2}, {4, -1, 2});
}

// ---- transforms ------------------------------------------------------------------------

using Transforms = WorldTest;

TEST_F(Transforms, ChildFollowsParentPositionRotationAndScale) {
    eng::GameObject* parent = world().CreateGameObject("Parent");
    parent->localPosition = {10, 0, 0};
    parent->SetLocalEulerAngles({0, 90, 0});
    // Unequal scales show the order: turning before scaling would put the child at (11, 2, -3).
    parent->localScale = {1, 2, 3};
    eng::GameObject* child = world().CreateGameObject("Child", parent);
    child->localPosition = {1, 1, 1};

    // Scaled to (1, 2, 3), turned a quarter about y to (3, 2, -1), moved by (10, 0, 0).
    ExpectNear(parent->TransformPoint({1, 1, 1}), {13, 2, -1});
    ExpectNear(child->position(), {13, 2, -1});
    ExpectNear(parent->InverseTransformPoint({13, 2, -1}), {1, 1, 1});
    ExpectNear(child->lossyScale(), {1, 2, 3});

    eng::GameObject* grandchild = world().CreateGameObject("Grandchild", child);
    // Turned after the grandchild was made, so a world placement stored at creation would be
    // stale.
    child->SetLocalEulerAngles({0, 0, 90});
    grandchild->localPosition = {1, 0, 0};
    // Roll turns (1, 0, 0) to (0, 1, 0); from the child at (1, 1, 1) in the parent that is (1, 2, 1).
    ExpectNear(grandchild->position(), parent->TransformPoint({1, 2, 1}));
    ExpectNear(grandchild->InverseTransformPoint(grandchild->position()), {0, 0, 0});
    ExpectNear(child->InverseTransformPoint(grandchild->position()), {1, 0, 0});
}

TEST_F(Transforms, WorldSettersRoundTripUnderATurnedParent) {
    eng::GameObject* parent = world().CreateGameObject("Parent");
    parent->localPosition = {0, 5, 0};
    parent->SetLocalEulerAngles({0, 45, 0});
    parent->localScale = {2, 2, 2};
    eng::GameObject* child = world().CreateGameObject("Child", parent);

    // In the parent's space this is about (-0.71, -0.5, 2.83): less the parent's position, turned
    // back by 45 degrees, then halved.
    child->SetPosition({3, 4, 5});
    ExpectNear(child->position(), {3, 4, 5});
    Quat want = Quat::Euler({10, 20, 30});
    child->SetRotation(want);
    ExpectNear(child->rotation() * Vec3{0, 0, 1}, want * Vec3{0, 0, 1});

    // The step is along the world's x and in world units: neither the child's own turn nor the
    // parent's turn and scale of 2 changes it.
    child->Translate({1, 0, 0});
    ExpectNear(child->position(), {4, 4, 5});
}

TEST_F(Transforms, ReparentingKeepsWorldPlacementOnlyWhenAsked) {
    eng::GameObject* a = world().CreateGameObject("A");
    a->localPosition = {5, 0, 0};
    a->SetLocalEulerAngles({0, 90, 0});
    eng::GameObject* box = world().CreateGameObject("Box");
    box->localPosition = {1, 2, 3};

    // Keeping the world placement means a new local position: (1, 2, 3) less (5, 0, 0) is (-4, 2,
    // 3), and turned back a quarter about y that is (-3, 2, -4).
    box->SetParent(a, true);
    ExpectNear(box->position(), {1, 2, 3});
    ExpectNear(box->rotation() * Vec3{0, 0, 1}, {0, 0, 1});

    box->SetParent(nullptr, false);
    eng::Vec3 local = box->localPosition;
    box->SetParent(a, false);
    ExpectNear(box->localPosition, local);
    ExpectNear(box->position(), a->TransformPoint(local));
}
