// Ray and sphere queries, collider bounds, and the settings file.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "engine/core/Layers.h"

using eng::BoxCollider;
using eng::Collider;
using eng::GameObject;
using eng::Layers;
using eng::Physics;
using eng::Quat;
using eng::RaycastHit;
using eng::Vec3;

namespace {

// The scenes are built with the Box helper or by hand and queried straight away with no fixed step
// in between, so the expected values also require a query to see transform, layer and enabled
// changes made just before it.
class PhysicsQueryTest : public PhysicsTest {
protected:
    // Compares component by component, so tol bounds the error on each axis rather than the
    // distance between the points.
    static void ExpectNear(const Vec3& a, const Vec3& b, float tol, const std::string& what = "") {
        EXPECT_NEAR(a.x, b.x, tol) << what;
        EXPECT_NEAR(a.y, b.y, tol) << what;
        EXPECT_NEAR(a.z, b.z, tol) << what;
    }
};

TEST_F(PhysicsQueryTest, RaycastFindsTheNearestHitOnATurnedScaledChild) {
    // The collider sits on a child of a turned, scaled parent: the box is
    // where TransformPoint puts it.
    GameObject* parent = world().CreateGameObject("Piece");
    parent->SetPosition({0, 0, 10});
    parent->localRotation = Quat::Euler({0, 90, 0});
    parent->localScale = {2, 2, 2};
    // The empty position is only a placeholder. Box sets it after parenting, and the localPosition
    // assignment that follows replaces it.
    GameObject* wall = Box("Wall", {}, {1, 1, 1}, parent);
    wall->localPosition = {1, 0, 0};   // world (0, 0, 8): the parent's +x points to world -z
    wall->localScale = {1, 1, 0.5f};   // and its +z to world +x
    // A second box on the same ray, with its near face at z = 29.5. It shows that the nearer wall
    // wins, and it is what a ray started inside the wall should reach.
    Box("Far", {0, 0, 30}, {4, 4, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, Physics::kInfinity, Physics::DefaultRaycastLayers, &hit));
    EXPECT_EQ(hit.gameObject(), wall);
    // Size along world z: local x scale 1 x parent 2 = 2, so the face is at z = 7.
    ExpectNear(hit.point, {0, 0, 7}, 1e-4f);
    ExpectNear(hit.normal, {0, 0, -1}, 1e-4f);
    EXPECT_NEAR(hit.distance, 7, 1e-4f);
    EXPECT_EQ(hit.rigidbody(), nullptr);
    // The world-space bounds agree: 2 along z, 1 along x (local z 0.5 x 2), 2 up.
    eng::Bounds b = wall->GetComponent<BoxCollider>()->bounds();
    ExpectNear(b.center, {0, 0, 8}, 1e-4f);
    ExpectNear(b.size, {1, 2, 2}, 1e-4f);
    // The bounds run from (-0.5, -1, 7) to (0.5, 1, 9), and the boundary itself counts as inside.
    EXPECT_TRUE(eng::Contains(b, {0.5f, 1, 7}));      // on a corner: inside
    EXPECT_FALSE(eng::Contains(b, {0.51f, 0, 8}));
    // Too short a ray, and a ray that starts inside the wall, hit only what lies beyond.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 6.9f));
    // The origin is the wall's own centre, so the wall has to be skipped entirely, including the
    // face the ray leaves through.
    ASSERT_TRUE(Physics::Raycast({0, 0, 8}, {0, 0, 1}, Physics::kInfinity, Physics::DefaultRaycastLayers, &hit));
    EXPECT_EQ(hit.gameObject()->name, "Far");
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));   // no direction
}

// Along +z the near faces lie at Off 1.0, Near 2.5, Coin 5.5, Barrier 8.5 and Hidden 11.5. Each
// query below drops some of them by layer, length, trigger setting or enabled state, and the rest
// must come back in that order.
TEST_F(PhysicsQueryTest, RaycastAllSortsHitsAndHonoursMasksAndTriggers) {
    GameObject* near = Box("Near", {0, 0, 3}, {1, 1, 1});
    GameObject* coin = Box("Coin", {0, 0, 6}, {1, 1, 1});
    coin->GetComponent<BoxCollider>()->isTrigger = true;
    coin->layer = Layers::NameToLayer("ZKT-Item");
    GameObject* barrier = Box("Barrier", {0, 0, 9}, {1, 1, 1});
    barrier->layer = Layers::NameToLayer("ZKT-Barrier");
    GameObject* hidden = Box("Hidden", {0, 0, 12}, {1, 1, 1});
    hidden->layer = Layers::NameToLayer("Ignore Raycast");
    GameObject* off = Box("Off", {0, 0, 1.5f}, {1, 1, 1});
    off->GetComponent<BoxCollider>()->SetEnabled(false);
    // Spans x from 2.5 to 3.5, so a ray along the z axis passes it by. No expected list contains
    // it.
    Box("Beside", {3, 0, 5}, {1, 1, 1});

    // Follows gameObject() on each hit without a check, so an empty entry left in a result vector
    // would be dereferenced here.
    auto names = [](const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits) out.push_back(h.gameObject()->name);
        return out;
    };
    using Names = std::vector<std::string>;
    const Vec3 o{0, 0, 0}, fwd{0, 0, 1};
    EXPECT_EQ(names(Physics::RaycastAll(o, fwd)), (Names{"Near", "Coin", "Barrier"}));
    EXPECT_EQ(names(Physics::RaycastAll(o, fwd, Physics::kInfinity, Physics::AllLayers)),
              (Names{"Near", "Coin", "Barrier", "Hidden"}));
    // The mask names Barrier before Item, yet Coin is expected first: order comes from distance,
    // not from the mask.
    EXPECT_EQ(names(Physics::RaycastAll(o, fwd, Physics::kInfinity, Physics::GetMask({"ZKT-Barrier", "ZKT-Item"}))),
              (Names{"Coin", "Barrier"}));
    // The limit of 8 falls between Coin's face at 5.5 and Barrier's at 8.5.
    EXPECT_EQ(names(Physics::RaycastAll(o, fwd, 8.0f)), (Names{"Near", "Coin"}));
    EXPECT_EQ(names(Physics::RaycastAll(o, fwd, Physics::kInfinity, Physics::DefaultRaycastLayers,
                                        eng::QueryTriggerInteraction::Ignore)),
              (Names{"Near", "Barrier"}));
    // From here on, queries that pass no trigger argument follow this global flag and skip Coin,
    // while an explicit Collide still overrides it. The flag is shared state, so the fixture's
    // TearDown resets the settings for the next test.
    Physics::queriesHitTriggers = false;
    EXPECT_EQ(names(Physics::RaycastAll(o, fwd)), (Names{"Near", "Barrier"}));
    EXPECT_EQ(names(Physics::RaycastAll(o, fwd, Physics::kInfinity, Physics::DefaultRaycastLayers,
                                        eng::QueryTriggerInteraction::Collide)),
              (Names{"Near", "Coin", "Barrier"}));
    // The kept-vector form gives the same, and the nearest single hit is the first.
    std::vector<RaycastHit> kept(7);
    // The vector starts with 7 blank hits and must end with exactly 3, since a leftover blank
    // would reach names() on the next line. Coin is absent even with AllLayers because the global
    // flag is still off.
    EXPECT_EQ(Physics::RaycastAll(o, fwd, Physics::kInfinity, Physics::AllLayers, kept), 3);
    EXPECT_EQ(names(kept), (Names{"Near", "Barrier", "Hidden"}));
    RaycastHit first;
    ASSERT_TRUE(Physics::Raycast(o, fwd, Physics::kInfinity, Physics::DefaultRaycastLayers, &first));
    EXPECT_EQ(first.gameObject(), near);
    // Near is centred at z = 3 with half size 0.5, so its face is at 2.5.
    EXPECT_NEAR(first.distance, 2.5f, 1e-5f);
    // The disabled collider comes back with its component.
    off->GetComponent<BoxCollider>()->SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast(o, fwd, Physics::kInfinity, Physics::DefaultRaycastLayers, &first));
    // Off's face at z = 1 is now closer than Near's at 2.5, so it takes over as the nearest hit.
    EXPECT_EQ(first.gameObject(), off);
}

// Distances from the origin to the nearest surface are Barrier 1.5, Touching 2.5, Ball 2.9 and
// Short 3.1, with Around holding the origin. The radii are chosen to fall on or between these
// values.
TEST_F(PhysicsQueryTest, OverlapSphereListsTouchingAndInsideColliders) {
    const int barrierLayer = Layers::NameToLayer("ZKT-Barrier");
    struct Spot {
        const char* name;
        Vec3 position;
        bool ball;
        int layer;
    } spots[] = {
        {"Touching", {3, 0, 0}, false, 0},    // face at x = 2.5
        {"Short", {0, 0, 3.6f}, false, 0},    // face at z = 3.1, just beyond
        {"Around", {0, 0, 0}, false, 0},      // holds the centre
        {"Ball", {-3.4f, 0, 0}, true, 0},     // radius 0.5: surface at 2.9
        {"Barrier", {0, 2, 0}, false, barrierLayer},
    };
    for (const Spot& s : spots) {
        GameObject* o = world().CreateGameObject(s.name);
        o->SetPosition(s.position);
        o->layer = s.layer;
        if (s.ball) o->AddComponent<eng::SphereCollider>();
        else o->AddComponent<BoxCollider>();
    }
    // Sorted by name so that the checks do not depend on the order in which the query lists
    // colliders.
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->gameObject()->name);
        std::sort(out.begin(), out.end());
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 3.0f)), (Names{"Around", "Ball", "Barrier", "Touching"}));
    // A radius equal to the distance of Touching's face still counts, while 2.49 on the next line
    // does not. Ball drops out because its surface is at 2.9.
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2.5f)), (Names{"Around", "Barrier", "Touching"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2.49f)), (Names{"Around", "Barrier"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 3.0f, Physics::GetMask({"ZKT-Barrier"}))), (Names{"Barrier"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 10}, 1.0f)), Names{});
    // Starts with a stale null entry, which must not be added to the returned count of 4.
    std::vector<Collider*> kept{nullptr};
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 3.0f, Physics::AllLayers, kept), 4);
}

TEST_F(PhysicsQueryTest, BoundsFollowTheTransformAndAreEmptyWhenSwitchedOff) {
    GameObject* o = Box("Slope", {1, 2, 3}, {1, 1, 1});
    // Applied to the unit box, this scale gives half extents of 1.8, 0.25 and 10.25.
    o->localScale = {3.6f, 0.5f, 20.5f};
    o->localRotation = Quat::Euler({-12.68f, 0, 0});
    auto* box = o->GetComponent<BoxCollider>();
    const float a = 12.68f * 3.14159265f / 180;
    // Turned about x: z and y extents mix.
    const float halfY = 0.25f * std::cos(a) + 10.25f * std::sin(a);
    const float halfZ = 0.25f * std::sin(a) + 10.25f * std::cos(a);
    eng::Bounds b = box->bounds();
    ExpectNear(b.center, {1, 2, 3}, 1e-4f);
    ExpectNear(b.size, {3.6f, 2 * halfY, 2 * halfZ}, 1e-3f);
    ExpectNear(eng::BoundsMin(b), Vec3{1 - 1.8f, 2 - halfY, 3 - halfZ}, 1e-3f);
    // The other box has half height 0.5, so raising its centre 0.4 above the top overlaps by 0.1,
    // and 0.6 leaves a gap of 0.1.
    EXPECT_TRUE(eng::Intersects(b, {{1, 2 + halfY + 0.4f, 3}, {1, 1, 1}}));
    EXPECT_FALSE(eng::Intersects(b, {{1, 2 + halfY + 0.6f, 3}, {1, 1, 1}}));
    // The closest point of the tilted slab to a point 8 above its centre is
    // on its top face, up the slope from the centre.
    const Vec3 up{0, std::cos(a), -std::sin(a)}, along{0, std::sin(a), std::cos(a)};
    // The offset (0, 8, 0) measures 8 cos a = 7.80 along up, which is clamped to the half height
    // 0.25, and 8 sin a = 1.76 along the slope, which is within 10.25 and kept. The result is
    // about (1, 2.63, 4.66).
    ExpectNear(box->ClosestPoint({1, 10, 3}), Vec3{1, 2, 3} + up * 0.25f + along * (8 * std::sin(a)), 1e-3f);
    box->SetEnabled(false);
    EXPECT_EQ(box->bounds().size, Vec3{});
    // This point lies within the enabled box's bounds, so the false result comes from the switch
    // and not from the position.
    EXPECT_FALSE(eng::Contains(box->bounds(), {1, 2.5f, 3}));
    // Deactivating the object before enabling the collider separates the two switches: an enabled
    // collider on an inactive object still has empty bounds.
    o->SetActive(false);
    box->SetEnabled(true);
    EXPECT_EQ(box->bounds().size, Vec3{});
}

// ---- settings ---------------------------------------------------------------------

class PhysicsSettingsTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // The test name in the path keeps tests of this fixture from sharing a physics.json.
        dir = std::filesystem::temp_directory_path() /
              ("quorvex_physics_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        PhysicsTest::TearDown();
    }
    // Each call overwrites the same file. The temporary stream closes at the end of its statement,
    // so the text is on disk before the path is returned.
    std::string Write(const std::string& text) {
        std::string path = (dir / "physics.json").string();
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path dir;
};

TEST_F(PhysicsSettingsTest, TheShippedFileLoads) {
    std::string error;
    // The first argument is the path to open, and the second is the name used for the file in
    // error messages.
    ASSERT_TRUE(Physics::LoadSettings(std::string(QUORVEX_CONTENT_DIR) + "/config/physics.json", "config/physics.json",
                                      &error))
        << error;
    EXPECT_NEAR(Physics::gravity.y, -9.81f, 1e-6f);
    const int hero = Layers::NameToLayer("ZKT-Hero");
    // The hero must still collide with barriers, terrain and items under the real content, so an
    // edit to the ignore list that drops one of these pairs fails here.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(hero, Layers::NameToLayer("ZKT-Barrier")));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(hero, Layers::NameToLayer("ZKT-Terrain")));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(hero, Layers::NameToLayer("ZKT-Item")));
}

TEST_F(PhysicsSettingsTest, ReadsEveryFieldAndWildcardLayers) {
    std::string error;
    ASSERT_TRUE(Physics::LoadSettings(Write(R"({
        "gravity": [0, -20, 1],
        "queriesHitTriggers": false,
        "contactOffset": 0.02,
        "sleepDelay": 1.5,
        "solverIterations": 3,
        "ignoreLayerCollisions": [["ZKT-Hero", "ZKT-Effect"], ["UI", "*"]]
    })"), "config/physics.json", &error)) << error;
    EXPECT_EQ(Physics::gravity, (Vec3{0, -20, 1}));
    EXPECT_FALSE(Physics::queriesHitTriggers);
    EXPECT_FLOAT_EQ(Physics::contactOffset, 0.02f);
    EXPECT_FLOAT_EQ(Physics::sleepDelay, 1.5f);
    EXPECT_EQ(Physics::solverIterations, 3);
    const int hero = Layers::NameToLayer("ZKT-Hero"), effect = Layers::NameToLayer("ZKT-Effect");
    const int ui = Layers::NameToLayer("UI");
    // The file lists hero before effect, and the query asks the other way round: an ignored pair
    // holds in both directions.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(effect, hero));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(hero, hero));
    // The wildcard covers each layer index, UI against itself included, and the file gives UI as
    // the first of the pair while this asks with it second.
    for (int l = 0; l < Layers::kCount; ++l) EXPECT_TRUE(Physics::GetIgnoreLayerCollision(l, ui)) << l;
    // A second load starts from a matrix where everything collides.
    ASSERT_TRUE(Physics::LoadSettingsJson(eng::Json::object(), "again", &error)) << error;
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(effect, hero));
}

// Each case pairs a faulty text with the start of its expected message, which names the file and
// then the line or field at fault.
TEST_F(PhysicsSettingsTest, BadFilesNameThePlaceAndChangeNothing) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    } cases[] = {
        {"syntax", "{\n  \"gravity\": [0, -9.81, 0],\n  oops\n}", "config/physics.json:3:"},
        {"unknown field", R"({"gravity": [0, -1, 0], "gravitee": 1})", "config/physics.json: gravitee: unknown field"},
        {"short vector", R"({"gravity": [0, -1]})", "config/physics.json: gravity: expected [x, y, z], got [0,-1]"},
        {"unknown layer", R"({"ignoreLayerCollisions": [["ZKT-Hero", "ZKT-Heros"]]})",
         "config/physics.json: ignoreLayerCollisions[0][1]: unknown layer \"ZKT-Heros\""},
        {"not a pair", R"({"ignoreLayerCollisions": [["ZKT-Hero"]]})",
         "config/physics.json: ignoreLayerCollisions[0]: expected [layer, layer], got [\"ZKT-Hero\"]"},
        {"negative offset", R"({"contactOffset": -1})", "config/physics.json: contactOffset: must not be negative, got -1"},
        {"iterations", R"({"solverIterations": 0})", "config/physics.json: solverIterations: expected a whole number"},
        {"not an object", "[1, 2]", "config/physics.json: expected an object"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Physics::LoadSettings(Write(c.text), "config/physics.json", &error)) << c.name;
        // rfind with position 0 matches only at the start, so the message may go on with more
        // detail, such as the JSON parser's own text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(Physics::gravity, (Vec3{0, -9.81f, 0})) << c.name;
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Layers::NameToLayer("ZKT-Hero"), 0)) << c.name;
    }
    std::string error;
    EXPECT_FALSE(Physics::LoadSettings((dir / "missing.json").string(), "config/missing.json", &error));
    // Compared in full, so the message must carry the display name and not the temporary path.
    EXPECT_EQ(error, "config/missing.json: cannot read the file");
}

TEST_F(PhysicsSettingsTest, UnknownMaskNamesAreLoggedAndLeftOut) {
    // The known name still yields its bit, so one bad name costs only its own layer and leaves the
    // rest of the mask usable.
    EXPECT_EQ(Physics::GetMask({"ZKT-Hero", "Nope"}), 1 << Layers::NameToLayer("ZKT-Hero"));
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "unknown layer \"Nope\""));
    // An index outside the layer range is reported in the log; the call returns nothing for a
    // caller to check.
    Physics::IgnoreLayerCollision(40, 1);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "layer out of range"));
}

}  // namespace
