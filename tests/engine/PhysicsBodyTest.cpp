// Rigid bodies: gravity, landing, forces, constraints, sleep and wake.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

using eng::ForceMode;
using eng::GameObject;
using eng::Physics;
using eng::Rigidbody;
using eng::RigidbodyConstraints;
using eng::Vec3;

namespace {

// Tests that need a floor share this one. With its top at y = 0, the unit-sized body made by Body
// rests with its centre at 0.5, which is where the expected heights below come from.
class PhysicsBodyTest : public PhysicsTest {
protected:
    // Ground 10 x 1 x 10 with its top at y = 0.
    static GameObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {10, 1, 10}); }
};

TEST_F(PhysicsBodyTest, FreeFallFollowsTheStepIntegration) {
    struct Case {
        const char* name;
        Vec3 gravity;
        bool useGravity;
        float expectedVy;   // after 10 steps of 0.02 s
    } cases[] = {
        {"default gravity", {0, -9.81f, 0}, true, -9.81f * 0.2f},
        {"stronger gravity", {0, -30, 0}, true, -30 * 0.2f},
        {"gravity off", {0, -9.81f, 0}, false, 0},
    };
    for (const Case& c : cases) {
        // The world is emptied and physics installed again for each case, so no body or contact
        // carries over from the row before.
        world().Clear();
        Physics::Install(world());
        Physics::gravity = c.gravity;
        Rigidbody* rb = Body("Faller", {0, 10, 0}, c.useGravity);
        Steps(10);
        // Velocity first, then position: y drops by g dt^2 (1 + 2 + ... + 10).
        EXPECT_NEAR(rb->velocity.y, c.expectedVy, 1e-4f) << c.name;
        // 1 + 2 + ... + 10 is 55, and expectedVy already contains ten steps of gravity, which
        // leaves the factor 5.5. For default gravity: 10 - 1.962 * 0.02 * 5.5 = 9.784.
        EXPECT_NEAR(rb->gameObject()->position().y, 10 + c.expectedVy * 0.02f * 5.5f, 1e-4f) << c.name;
        EXPECT_TRUE(Take().empty()) << c.name;
    }
}

TEST_F(PhysicsBodyTest, BoxAndBallLandAndComeToRestOnTheGround) {
    struct Case {
        const char* name;
        bool ball;
        float restY;   // centre height at rest
    } cases[] = {{"box", false, 0.5f}, {"ball of radius 0.5", true, 0.5f}};
    for (const Case& c : cases) {
        world().Clear();
        Physics::Install(world());
        // Discards events recorded up to here, so the exact count at the end of the case covers
        // this landing alone.
        Take();
        GameObject* ground = Ground();
        GameObject* o = world().CreateGameObject("Body");
        o->SetPosition({0.2f, 3, -0.3f});
        if (c.ball) o->AddComponent<eng::SphereCollider>();
        else o->AddComponent<eng::BoxCollider>();
        o->AddComponent<ContactProbe>()->label = "Body";
        auto* rb = o->AddComponent<Rigidbody>();
        // Three seconds; the 2.5 unit drop takes about 0.7 s, which leaves ample time to settle.
        Steps(150);
        EXPECT_NEAR(o->position().y, c.restY, Physics::contactOffset) << c.name;
        // The start is off centre, so a landing that pushed the body sideways would show up here.
        EXPECT_NEAR(o->position().x, 0.2f, 1e-5f) << c.name;
        EXPECT_NEAR(rb->velocity.Length(), 0, 1e-3f) << c.name;
        // One begin each side, no end: it rested there all along.
        Events seen = Take();
        EXPECT_EQ(Count(seen, "Body.Enter:Ground"), 1) << c.name;
        EXPECT_EQ(Count(seen, "Ground.Enter:Body"), 1) << c.name;
        EXPECT_EQ(seen.size(), 2u) << c.name;
        const eng::Collision& hit = ProbeOf(o)->lastEnter;
        EXPECT_EQ(hit.other, ground) << c.name;
        // The normal points from the other object towards the one being told: up for the body, and
        // down for the ground in the check further below.
        EXPECT_NEAR(hit.normal.y, 1, 1e-4f) << c.name;
        ASSERT_FALSE(hit.contacts.empty()) << c.name;
        for (const Vec3& p : hit.contacts) {
            EXPECT_NEAR(p.y, 0, Physics::contactOffset) << c.name;
            // No contact point may lie outside the body's half width of 0.5 around its centre at x
            // = 0.2.
            EXPECT_LE(std::fabs(p.x - 0.2f), 0.5f + 1e-4f) << c.name;
        }
        EXPECT_NEAR(ProbeOf(ground)->lastEnter.normal.y, -1, 1e-4f) << c.name;
        EXPECT_EQ(ProbeOf(ground)->lastEnter.other, o) << c.name;
    }
}

// VelocityChange and Impulse act inside AddForce, whereas Force and Acceleration wait for the next
// step. Mass 2 separates the modes: the impulse gives 5 / 2 = 2.5, the force 100 / 2 * 0.02 = 1,
// and the acceleration, which ignores mass, 100 * 0.02 = 2.
TEST_F(PhysicsBodyTest, ForceModesChangeTheVelocityAsDocumented) {
    struct Case {
        const char* name;
        ForceMode mode;
        bool kinematic;
        Vec3 force;
        Vec3 before;   // velocity right after AddForce
        Vec3 after;    // velocity after one step
    } cases[] = {
        {"velocity change", ForceMode::VelocityChange, false, {0, 5, 0}, {0, 5, 0}, {0, 5, 0}},
        {"impulse, mass 2", ForceMode::Impulse, false, {0, 5, 0}, {0, 2.5f, 0}, {0, 2.5f, 0}},
        {"force over one step, mass 2", ForceMode::Force, false, {0, 100, 0}, {}, {0, 1, 0}},
        {"acceleration over one step", ForceMode::Acceleration, false, {0, 100, 0}, {}, {0, 2, 0}},
        {"kinematic ignores forces", ForceMode::VelocityChange, true, {0, 5, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        world().Clear();
        Physics::Install(world());
        Rigidbody* rb = Body("Pushed", {0, 0, 0}, false);
        rb->mass = 2;
        rb->isKinematic = c.kinematic;
        rb->AddForce(c.force, c.mode);
        EXPECT_NEAR((rb->velocity - c.before).Length(), 0, 1e-5f) << c.name;
        Steps(1);
        EXPECT_NEAR((rb->velocity - c.after).Length(), 0, 1e-5f) << c.name;
        // Position moves with the velocity already updated in the same step, so the impulse case
        // travels 2.5 * 0.02 = 0.05.
        EXPECT_NEAR(rb->gameObject()->position().y, c.after.y * 0.02f, 1e-5f) << c.name;
        // A force lasts one step only.
        Steps(1);
        EXPECT_NEAR((rb->velocity - c.after).Length(), 0, 1e-5f) << c.name;
    }
}

TEST_F(PhysicsBodyTest, ZeroedVelocityThenADownwardKickSettlesABodyAtOnce) {
    // The hero's "settle": velocities zeroed, then a velocity change down.
    Ground();
    Rigidbody* rb = Body("Hero", {0, 1.5f, 0});
    // An upward speed is written first, so that a leftover from it would spoil the height expected
    // after the first step.
    rb->velocity = {0, 4, 0};
    rb->velocity = {};
    rb->angularVelocity = {};
    rb->AddForce({0, -10.92f, 0}, ForceMode::VelocityChange);
    Steps(1);
    // Gravity adds 0.1962 to the kick before the move, so the body drops about 0.222 to 1.278,
    // still clear of the ground.
    EXPECT_NEAR(rb->gameObject()->position().y, 1.5f - (10.92f + 9.81f * 0.02f) * 0.02f, 1e-4f);
    // About 0.78 remains below the body at more than 0.22 a step, so it lands within these steps.
    // The single begin checked afterwards also means it does not bounce off and touch again.
    Steps(10);
    EXPECT_NEAR(rb->gameObject()->position().y, 0.5f, Physics::contactOffset);
    EXPECT_EQ(Count(Take(), "Hero.Enter:Ground"), 1);
}

TEST_F(PhysicsBodyTest, ConstraintsFreezeAxes) {
    struct Case {
        const char* name;
        int constraints;
        bool falls, turns;
    } cases[] = {
        {"free", RigidbodyConstraints::None, true, true},
        {"frozen rotation", RigidbodyConstraints::FreezeRotation, true, false},
        {"frozen height", RigidbodyConstraints::FreezePositionY, false, true},
        {"frozen all", RigidbodyConstraints::FreezeAll, false, false},
    };
    for (const Case& c : cases) {
        world().Clear();
        Physics::Install(world());
        Rigidbody* rb = Body("Spinner", {0, 5, 0});
        rb->constraints = c.constraints;
        // Drag would slow the spin and leave the yaw short of the 90 degrees expected from 0.5 s
        // at half a turn per second.
        rb->angularDrag = 0;
        rb->angularVelocity = {0, 3.14159265f, 0};   // half a turn per second
        Steps(25);                                    // a quarter turn
        // Compares two truth values, so a frozen height fails if the body sinks at all, and a free
        // one fails if it does not.
        EXPECT_EQ(rb->gameObject()->position().y < 5, c.falls) << c.name;
        const float yaw = rb->gameObject()->rotation().EulerAngles().y;
        if (c.turns) EXPECT_NEAR(yaw, 90, 0.1f) << c.name;
        else EXPECT_NEAR(yaw, 0, 1e-4f) << c.name;
    }
}

// A constraint has to hold against the push out of an overlap as well as against gravity. Without
// that, the ground would lift this body towards 0.5.
TEST_F(PhysicsBodyTest, FrozenAxesAreNotPushedEither) {
    Ground();
    Rigidbody* rb = Body("Runner", {0, 0.3f, 0});   // sunk 0.2 into the ground
    rb->constraints = RigidbodyConstraints::FreezePositionY;
    Steps(3);
    EXPECT_NEAR(rb->gameObject()->position().y, 0.3f, 1e-6f);
}

TEST_F(PhysicsBodyTest, ABodyFallingOnAnotherStacksOnIt) {
    Ground();
    Rigidbody* lower = Body("Lower", {0, 0.5f, 0});
    // The 0.2 offset still leaves most of the lower box underneath, so the upper one should rest
    // on it and not slide off.
    Rigidbody* upper = Body("Upper", {0.2f, 3, 0});
    Steps(150);
    EXPECT_NEAR(lower->gameObject()->position().y, 0.5f, 2 * Physics::contactOffset);
    // The tolerance is wider than for the lower body because the upper one's height also depends
    // on where the lower one settled.
    EXPECT_NEAR(upper->gameObject()->position().y, 1.5f, 3 * Physics::contactOffset);
    Events seen = Take();
    EXPECT_EQ(Count(seen, "Upper.Enter:Lower"), 1);
    EXPECT_EQ(Count(seen, "Lower.Enter:Upper"), 1);
    EXPECT_EQ(Count(seen, "Upper.Exit:Lower"), 0);
}

// ---- sleep -----------------------------------------------------------------

TEST_F(PhysicsBodyTest, ARestingBodyFallsAsleepAndStaysPut) {
    Ground();
    Rigidbody* rb = Body("Sleeper", {0, 0.6f, 0});
    // The 0.1 drop takes about 7 steps, so the body has landed but has not been at rest long
    // enough to sleep.
    Steps(10);
    EXPECT_FALSE(rb->IsSleeping());
    Steps(40);   // more than sleepDelay at rest
    ASSERT_TRUE(rb->IsSleeping());
    const Vec3 at = rb->gameObject()->position();
    Steps(50);
    EXPECT_TRUE(rb->IsSleeping());
    // Exact equality is intended: a sleeping body must not move at all, not even by a small
    // settling correction.
    EXPECT_EQ(rb->gameObject()->position(), at);
    // Still touching the ground while asleep: no end was sent.
    EXPECT_EQ(Count(Take(), "Sleeper.Exit:Ground"), 0);
    EXPECT_EQ(Physics::contactCount(), 1);
}

// Sleep must end both for changes to the body itself and for losing its support. The last two
// cases touch nothing but the ground, so the body has to be woken by the change underneath it.
TEST_F(PhysicsBodyTest, SleepingBodiesWakeUp) {
    struct Case {
        const char* name;
        std::function<void(Rigidbody*, GameObject* ground)> wake;
        bool fallsAfter;   // the body ends up lower than it slept
    } cases[] = {
        {"WakeUp", [](Rigidbody* rb, GameObject*) { rb->WakeUp(); }, false},
        {"AddForce", [](Rigidbody* rb, GameObject*) { rb->AddForce({0, 1, 0}, ForceMode::VelocityChange); }, false},
        {"a written velocity", [](Rigidbody* rb, GameObject*) { rb->velocity = {0.5f, 0, 0}; }, false},
        {"a move from outside", [](Rigidbody* rb, GameObject*) { rb->gameObject()->Translate({0, 1, 0}); }, false},
        {"the ground switched off", [](Rigidbody*, GameObject* g) { g->GetComponent<eng::BoxCollider>()->SetEnabled(false); },
         true},
        {"the ground moved away",
         [](Rigidbody*, GameObject* g) { g->Translate({20, 0, 0}); }, true},
    };
    for (const Case& c : cases) {
        world().Clear();
        Physics::Install(world());
        GameObject* ground = Ground();
        Rigidbody* rb = Body("Sleeper", {0, 0.5f, 0});
        Steps(60);
        ASSERT_TRUE(rb->IsSleeping()) << c.name;
        // The height is taken before the wake action, so the case that lifts the body by 1 still
        // compares with its resting place.
        const float sleptAt = rb->gameObject()->position().y;
        c.wake(rb, ground);
        Steps(1);
        EXPECT_FALSE(rb->IsSleeping()) << c.name;
        Steps(10);
        // Eleven steps of free fall cover about 0.26, so the 0.1 margin tells a real fall from
        // slight settling on the ground.
        EXPECT_EQ(rb->gameObject()->position().y < sleptAt - 0.1f, c.fallsAfter) << c.name;
    }
}

TEST_F(PhysicsBodyTest, SleepPutsABodyToRestAtOnce) {
    Rigidbody* rb = Body("Dropped", {0, 5, 0});
    Steps(5);
    // Called in mid-fall, at about 0.98 units per second. Sleep must clear that speed, and it
    // needs no contact to hold the body still.
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(rb->velocity, Vec3{});
    const Vec3 at = rb->gameObject()->position();
    Steps(5);
    EXPECT_EQ(rb->gameObject()->position(), at);   // hangs in the air until woken
    // Falling resumes from zero velocity, so five steps lower the body by only about 0.06; the
    // check asks just for lower, not for a distance.
    rb->WakeUp();
    Steps(5);
    EXPECT_LT(rb->gameObject()->position().y, at.y);
}

}  // namespace
