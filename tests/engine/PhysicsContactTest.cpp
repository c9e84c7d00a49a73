// Contact and trigger begin/end: who hears them, with what, and that every
// begin gets exactly one end.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/Layers.h"

using eng::BoxCollider;
using eng::GameObject;
using eng::Layers;
using eng::Physics;
using eng::Rigidbody;
using eng::Vec3;

namespace {

class PhysicsContactTest : public PhysicsTest {
protected:
    // A body floating (no gravity) up against the -x face of a wall: touching.
    struct Touching {
        Rigidbody* body;
        GameObject* wall;
    };
    static Touching BodyAgainstWall() {
        GameObject* wall = Box("Wall", {0, 0, 0}, {1, 3, 3});
        Rigidbody* body = Body("Body", {-2, 0, 0}, false);
        body->velocity = {5, 0, 0};
        Steps(20);
        return {body, wall};
    }
};

TEST_F(PhysicsContactTest, ABodyRunningIntoAWallStopsAgainstItAndBothHearTheBegin) {
    Touching t = BodyAgainstWall();
    EXPECT_EQ(Take(), (Events{"Body.Enter:Wall", "Wall.Enter:Body"}));
    EXPECT_NEAR(t.body->gameObject()->position().x, -1, Physics::contactOffset);
    EXPECT_NEAR(t.body->velocity.x, 0, 1e-6f);   // the part into the wall is gone
    const eng::Collision& seen = ProbeOf(t.body)->lastEnter;
    EXPECT_NEAR(seen.normal.x, -1, 1e-5f);
    EXPECT_EQ(seen.thisCollider, t.body->GetComponent<BoxCollider>());
    EXPECT_EQ(seen.collider, t.wall->GetComponent<BoxCollider>());
    EXPECT_EQ(seen.rigidbody, nullptr);
    EXPECT_EQ(ProbeOf(t.wall)->lastEnter.rigidbody, t.body);
    for (const Vec3& p : seen.contacts) EXPECT_NEAR(p.x, -0.5f, Physics::contactOffset);
    // Staying in touch sends nothing more.
    Steps(20);
    EXPECT_TRUE(Take().empty());
}

TEST_F(PhysicsContactTest, EveryBeginGetsExactlyOneEnd) {
    struct Case {
        const char* name;
        std::function<void(Touching&)> end;
        bool immediate;      // the end is sent inside the call, before any step
        bool wallHearsIt;    // the wall's own probe is still there to hear it
        bool bodyHearsIt;
    } cases[] = {
        {"the body moves away", [](Touching& t) { t.body->velocity = {-5, 0, 0}; }, false, true, true},
        {"the wall's collider is disabled",
         [](Touching& t) { t.wall->GetComponent<BoxCollider>()->SetEnabled(false); }, true, true, true},
        {"the wall is deactivated", [](Touching& t) { t.wall->SetActive(false); }, true, true, true},
        {"the wall is destroyed at once", [](Touching& t) { world().DestroyImmediate(t.wall); }, true, false, true},
        {"the wall is destroyed at the end of the frame", [](Touching& t) { world().Destroy(t.wall); }, false, false,
         true},
        {"the body's collider is disabled",
         [](Touching& t) { t.body->GetComponent<BoxCollider>()->SetEnabled(false); }, true, true, true},
        {"the body is destroyed", [](Touching& t) { world().DestroyImmediate(t.body->gameObject()); }, true, true,
         false},
        {"the body loses its rigid body", [](Touching& t) { world().DestroyImmediate(t.body); }, false, true, true},
        {"the layers stop colliding", [](Touching&) { Physics::IgnoreLayerCollision(0, 0); }, false, true, true},
        {"the body turns kinematic", [](Touching& t) { t.body->isKinematic = true; }, false, true, true},
    };
    for (const Case& c : cases) {
        world().Clear();
        Physics::ResetSettings();
        Physics::Install(world());
        Touching t = BodyAgainstWall();
        ASSERT_EQ(Take().size(), 2u) << c.name;
        c.end(t);
        Events now = Take();
        if (!c.immediate) {
            EXPECT_TRUE(now.empty()) << c.name;
            Steps(5);
            now = Take();
        }
        EXPECT_EQ(Count(now, "Body.Exit:Wall"), c.bodyHearsIt ? 1 : 0) << c.name;
        EXPECT_EQ(Count(now, "Wall.Exit:Body"), c.wallHearsIt ? 1 : 0) << c.name;
        EXPECT_EQ(now.size(), (c.bodyHearsIt ? 1u : 0u) + (c.wallHearsIt ? 1u : 0u)) << c.name;
        Steps(5);
        EXPECT_TRUE(Take().empty()) << c.name;
        EXPECT_EQ(Physics::contactCount(), 0) << c.name;
    }
}

TEST_F(PhysicsContactTest, AnEndCarriesTheOtherSideButNoPoints) {
    Touching t = BodyAgainstWall();
    t.body->velocity = {-5, 0, 0};
    Steps(3);
    const eng::Collision& end = ProbeOf(t.body)->lastExit;
    EXPECT_EQ(end.other, t.wall);
    EXPECT_EQ(end.collider, t.wall->GetComponent<BoxCollider>());
    EXPECT_TRUE(end.contacts.empty());
}

TEST_F(PhysicsContactTest, HooksMayEndTheContactTheyAreTold) {
    struct Case {
        const char* name;
        std::function<void(Touching&)> inHook;   // run by the body's probe on its begin
        Events expected;
    } cases[] = {
        // The moving body hears first; the wall never heard the begin, so
        // it hears no end either.
        {"disable the wall", [](Touching& t) { t.wall->GetComponent<BoxCollider>()->SetEnabled(false); },
         {"Body.Enter:Wall", "Body.Exit:Wall"}},
        {"destroy the wall", [](Touching& t) { world().DestroyImmediate(t.wall); }, {"Body.Enter:Wall", "Body.Exit:Wall"}},
        {"destroy itself", [](Touching& t) { world().DestroyImmediate(t.body->gameObject()); }, {"Body.Enter:Wall"}},
        {"disable itself and enable again",
         [](Touching& t) {
             auto* box = t.body->GetComponent<BoxCollider>();
             box->SetEnabled(false);
             box->SetEnabled(true);
         },
         {"Body.Enter:Wall", "Body.Exit:Wall", "Body.Enter:Wall", "Wall.Enter:Body"}},
    };
    for (const Case& c : cases) {
        world().Clear();
        Physics::Install(world());
        Take();
        GameObject* wall = Box("Wall", {0, 0, 0}, {1, 3, 3});
        Rigidbody* body = Body("Body", {-2, 0, 0}, false);
        Touching t{body, wall};
        bool once = false;
        ProbeOf(body)->onEnter = [&](const eng::Collision&) {
            if (once) return;
            once = true;
            c.inHook(t);
        };
        body->velocity = {5, 0, 0};
        Steps(20);
        EXPECT_EQ(Take(), c.expected) << c.name;
    }
}

TEST_F(PhysicsContactTest, ColliderOnAChildTellsItsObjectAndTheBodysObject) {
    // The hero's layout: the body on the root, the volume on a child.
    GameObject* hero = world().CreateGameObject("Hero");
    hero->SetPosition({0, 1.2f, 0});
    hero->AddComponent<ContactProbe>()->label = "Hero";
    auto* rb = hero->AddComponent<Rigidbody>();
    rb->constraints = eng::RigidbodyConstraints::FreezeRotation;
    GameObject* volume = world().CreateGameObject("myCollider", hero);
    volume->localPosition = {0, 0.5f, 0};
    volume->AddComponent<BoxCollider>();
    volume->AddComponent<ContactProbe>()->label = "myCollider";
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Steps(60);
    Events seen = Take();
    EXPECT_EQ(Count(seen, "Hero.Enter:Ground"), 1);
    EXPECT_EQ(Count(seen, "myCollider.Enter:Ground"), 1);
    // The ground sees the body's object as the other side.
    EXPECT_EQ(Count(seen, "Ground.Enter:Hero"), 1);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(volume->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    EXPECT_EQ(ProbeOf(ground)->lastEnter.collider, volume->GetComponent<BoxCollider>());
    EXPECT_NEAR(hero->position().y, -0.5f + 0.5f, Physics::contactOffset);   // the child's bottom on the ground
}

// ---- where the contact points are, as the hero reads them ---------------------

class HeroContactTest : public PhysicsContactTest {
protected:
    void SetUp() override {
        PhysicsContactTest::SetUp();
        hero = world().CreateGameObject("Hero");
        hero->layer = Layers::NameToLayer("ZKT-Hero");
        auto* rb = hero->AddComponent<Rigidbody>();
        rb->constraints = eng::RigidbodyConstraints::FreezeRotation;
        volume = world().CreateGameObject("myCollider", hero);
        volume->localPosition = {0, 1, 0};
        volume->localScale = {1, 2, 1};    // a 1 x 2 x 1 hero
        volume->AddComponent<BoxCollider>();
        probe = hero->AddComponent<ContactProbe>();
        probe->label = "Hero";
        Box("Road", {0, -0.5f, 20}, {15, 1, 60});
        Steps(30);
    }
    // The last contact point of the last begin, in the volume's local frame.
    Vec3 LastPointLocal() const {
        const auto& points = probe->lastEnter.contacts;
        return points.empty() ? Vec3{99, 99, 99} : volume->InverseTransformPoint(points.back());
    }
    // Moves an obstacle towards the hero every frame, as the track does,
    // until the hero hears its begin.
    bool Approach(GameObject* obstacle, Vec3 perFrame, int frames = 100) {
        for (int i = 0; i < frames; ++i) {
            obstacle->Translate(perFrame);
            Steps(1);
            if (Count(events, "Hero.Enter:" + obstacle->name) > 0) return true;
        }
        return false;
    }

    GameObject* hero = nullptr;
    GameObject* volume = nullptr;
    ContactProbe* probe = nullptr;
};

TEST_F(HeroContactTest, StandingOnTheRoadReadsAsBottom) {
    ASSERT_EQ(Count(Take(), "Hero.Enter:Road"), 1);
    Vec3 l = LastPointLocal();
    EXPECT_LT(l.y, -0.4f);
    EXPECT_NEAR(l.y, -0.5f, 0.01f);
    EXPECT_LE(std::fabs(l.x), 0.05f);
}

TEST_F(HeroContactTest, ObstaclesReadByWhereTheyTouch) {
    struct Case {
        const char* name;
        Vec3 position, size, perFrame;
        const char* side;
    } cases[] = {
        // A low barrier across the lane, coming down the track.
        {"low barrier ahead", {0, 0.5f, 8}, {4, 1, 0.5f}, {0, 0, -0.3f}, "front"},
        {"tall train ahead", {0, 2, 8}, {3, 4, 10}, {0, 0, -0.4f}, "front"},
        {"train sliding in from the right", {3, 2, 0}, {3, 4, 10}, {-0.1f, 0, 0}, "right"},
        {"train sliding in from the left", {-3, 2, 0}, {3, 4, 10}, {0.1f, 0, 0}, "left"},
    };
    for (const Case& c : cases) {
        Take();
        GameObject* obstacle = Box(std::string("Obstacle ") + c.side, c.position, c.size);
        ASSERT_TRUE(Approach(obstacle, c.perFrame)) << c.name;
        Vec3 l = LastPointLocal();
        std::string side = l.y < -0.4f ? "bottom" : (l.x < -0.05f ? "left" : (l.x > 0.05f ? "right" : "front"));
        EXPECT_EQ(side, c.side) << c.name << " at local " << l.x << ", " << l.y << ", " << l.z;
        world().DestroyImmediate(obstacle);
        hero->SetPosition({0, hero->position().y, 0});
        Steps(5);
    }
}

TEST_F(HeroContactTest, LandingOnATrainRoofReadsAsBottom) {
    GameObject* train = Box("Train", {0, 2, 8}, {3, 4, 10});   // roof at y = 4
    hero->SetPosition({0, 4.5f, 0});
    Take();
    ASSERT_TRUE(Approach(train, {0, 0, -0.3f}, 30));
    EXPECT_NEAR(LastPointLocal().y, -0.5f, 0.02f);
}

// ---- platforms the track moves ----------------------------------------------

TEST_F(PhysicsContactTest, AMovingPlatformKeepsItsStandingBodysContact) {
    struct Case {
        const char* name;
        bool kinematicBody;   // else a plain collider the track moves
        Vec3 perFrame;
        float rise;           // how far the body ends up lifted
    } cases[] = {
        {"kinematic, along the track", true, {0, 0, -0.03f}, 0},
        {"plain collider, along the track", false, {0, 0, -0.03f}, 0},
        {"kinematic, sideways", true, {0.02f, 0, 0}, 0},
        {"kinematic, rising", true, {0, 0.01f, 0}, 0.5f},
        {"plain collider, rising", false, {0, 0.01f, 0}, 0.5f},
        {"plain collider, sinking slower than a fall", false, {0, -0.002f, 0}, -0.1f},
    };
    for (const Case& c : cases) {
        world().Clear();
        Physics::Install(world());
        GameObject* platform = Box("Platform", {0, -0.5f, 0}, {4, 1, 4});
        if (c.kinematicBody) platform->AddComponent<Rigidbody>()->isKinematic = true;
        Rigidbody* rider = Body("Rider", {0, 0.6f, 0});
        Steps(30);
        ASSERT_EQ(Count(Take(), "Rider.Enter:Platform"), 1) << c.name;
        for (int i = 0; i < 50; ++i) {
            platform->Translate(c.perFrame);
            rider->WakeUp();   // as the hero does every frame
            Steps(1);
        }
        EXPECT_TRUE(Take().empty()) << c.name;   // no end, no second begin
        EXPECT_EQ(Physics::contactCount(), 1) << c.name;
        EXPECT_NEAR(rider->gameObject()->position().y, 0.5f + c.rise, 2 * Physics::contactOffset) << c.name;
    }
}

TEST_F(PhysicsContactTest, ScrollingRoadPiecesHandOverWithoutGaps) {
    // Two road pieces end to end slide under a resting body: the next piece
    // begins before the current one ends, each exactly once. The seam
    // arrives 0.002 into the body, less than it sinks in one step, and the
    // next piece is the older collider: the floor must still be dealt with
    // first, or the seam would push the body back.
    GameObject* b = Box("PieceB", {0, -0.5f, 10.248f}, {4, 1, 10});
    GameObject* a = Box("PieceA", {0, -0.5f, 0.124f}, {4, 1, 10.248f});
    Rigidbody* rider = Body("Rider", {0, 0.5f, 0});
    Steps(20);
    Take();
    for (int i = 0; i < 60; ++i) {
        a->Translate({0, 0, -0.25f});
        b->Translate({0, 0, -0.25f});
        rider->WakeUp();
        Steps(1);
    }
    Events mine;
    for (const auto& e : Take())
        if (e.rfind("Rider.", 0) == 0) mine.push_back(e);
    EXPECT_EQ(mine, (Events{"Rider.Enter:PieceB", "Rider.Exit:PieceA"}));
    EXPECT_NEAR(rider->gameObject()->position().y, 0.5f, Physics::contactOffset);
    EXPECT_NEAR(rider->gameObject()->position().z, 0, 1e-4f);   // never pushed back by the seam
}

TEST_F(PhysicsContactTest, AnEndTheStepFoundSurvivesItsColliderGoingFirst) {
    // In one step the body leaves W1 and reaches W2; W2's begin (sent before
    // the ends) destroys W1. W1's end must still reach the body, once.
    GameObject* w1 = Box("W1", {-1, 0, 0}, {1, 1, 1});
    Box("W2", {1.1f, 0, 0}, {1, 1, 1});
    Rigidbody* body = Body("Body", {0, 0, 0}, false);
    Steps(1);
    ASSERT_EQ(Count(Take(), "Body.Enter:W1"), 1);
    ProbeOf(body)->onEnter = [w1](const eng::Collision& c) {
        if (c.other->name == "W2") world().DestroyImmediate(w1);
    };
    body->velocity = {5, 0, 0};
    Steps(1);
    EXPECT_EQ(Take(), (Events{"Body.Enter:W2", "Body.Exit:W1", "W2.Enter:Body"}));
    Steps(5);
    EXPECT_TRUE(Take().empty());
}

// ---- triggers -------------------------------------------------------------------

TEST_F(PhysicsContactTest, TriggersNeedABodyOnOneSideAndDoNotPush) {
    struct Case {
        const char* name;
        bool moverHasBody, kinematic, moverIsTrigger, zoneIsTrigger;
        Events expected;
    } cases[] = {
        {"dynamic body through a trigger", true, false, false, true,
         {"Mover.TriggerEnter:Zone", "Zone.TriggerEnter:Mover", "Mover.TriggerExit:Zone", "Zone.TriggerExit:Mover"}},
        {"kinematic body through a trigger", true, true, false, true,
         {"Mover.TriggerEnter:Zone", "Zone.TriggerEnter:Mover", "Mover.TriggerExit:Zone", "Zone.TriggerExit:Mover"}},
        {"sensor on a body through a solid", true, false, true, false,
         {"Mover.TriggerEnter:Zone", "Zone.TriggerEnter:Mover", "Mover.TriggerExit:Zone", "Zone.TriggerExit:Mover"}},
        {"no body on either side", false, false, false, true, {}},
        {"kinematic body through a solid", true, true, false, false, {}},
    };
    for (const Case& c : cases) {
        world().Clear();
        Physics::Install(world());
        Take();
        GameObject* zone = Box("Zone", {0, 0, 0}, {1, 1, 1});
        zone->GetComponent<BoxCollider>()->isTrigger = c.zoneIsTrigger;
        GameObject* mover = Box("Mover", {-3, 0, 0}, {1, 1, 1});
        mover->GetComponent<BoxCollider>()->isTrigger = c.moverIsTrigger;
        Rigidbody* rb = nullptr;
        if (c.moverHasBody) {
            rb = mover->AddComponent<Rigidbody>();
            rb->useGravity = false;
            rb->isKinematic = c.kinematic;
        }
        for (int i = 0; i < 60; ++i) {   // 6 units to the right, by transform or by velocity
            if (rb && !c.kinematic) rb->velocity = {5, 0, 0};
            else mover->Translate({0.1f, 0, 0});
            Steps(1);
        }
        EXPECT_EQ(Take(), c.expected) << c.name;
        EXPECT_NEAR(mover->position().x, 3, 1e-3f) << c.name;   // passed straight through
    }
}

TEST_F(PhysicsContactTest, ATriggerSwitchedOffInsideItsEnterStillEndsOnce) {
    // The pickup pattern: a coin hides its own trigger when touched.
    GameObject* coin = Box("Coin", {0, 0, 0}, {1, 1, 1});
    coin->GetComponent<BoxCollider>()->isTrigger = true;
    ProbeOf(coin)->onTriggerEnter = [coin](eng::Collider*) { coin->SetActive(false); };
    Rigidbody* hero = Body("Hero", {-2, 0, 0}, false);
    hero->velocity = {5, 0, 0};
    Steps(30);
    EXPECT_EQ(Take(), (Events{"Hero.TriggerEnter:Coin", "Coin.TriggerEnter:Hero", "Hero.TriggerExit:Coin",
                              "Coin.TriggerExit:Hero"}));
}

// ---- the layer matrix ----------------------------------------------------------------

TEST_F(PhysicsContactTest, IgnoredLayerPairsNeverTouch) {
    const int hero = Layers::NameToLayer("ZKT-Hero");
    const int terrain = Layers::NameToLayer("ZKT-Terrain");
    const int barrier = Layers::NameToLayer("ZKT-Barrier");
    Physics::IgnoreLayerCollision(hero, terrain);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(terrain, hero));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(hero, barrier));
    struct Case {
        const char* name;
        int groundLayer;
        bool trigger;
        bool lands;
    } cases[] = {
        {"ignored pair", terrain, false, false},
        {"ignored pair, trigger", terrain, true, false},
        {"other pair", barrier, false, true},
    };
    for (const Case& c : cases) {
        world().Clear();
        Physics::Install(world());
        Take();
        GameObject* ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
        ground->layer = c.groundLayer;
        ground->GetComponent<BoxCollider>()->isTrigger = c.trigger;
        Rigidbody* rb = Body("Hero", {0, 2, 0});
        rb->gameObject()->layer = hero;
        Steps(60);
        EXPECT_EQ(rb->gameObject()->position().y > 0, c.lands) << c.name;
        EXPECT_EQ(Take().empty(), !c.lands) << c.name;
    }
    Physics::IgnoreLayerCollision(hero, terrain, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(hero, terrain));
}

}  // namespace
