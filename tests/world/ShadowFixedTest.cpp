// The hero's blob shadow: a ray down from the hero puts the shadow model on
// the ground under it, under the page that shows the hero.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/runner/ShadowFixed.h"
#include "game/state/Modules.h"

namespace {

// Each test gets a new world with a ground strip, a page, a shadow template and a hero that
// carries the component. The tests call UpdateShadow themselves and read the result from
// shadowShow, so no frame has to run in between.
class ShadowFixedTest : public ::testing::Test {
protected:
    void SetUp() override {
        W().Clear();
        Modules::statusGame = StatusGame::play;
        const int terrain = eng::Layers::NameToLayer("ZKT-Terrain");

        // A strip of track whose top is at height 0.
        ground = W().CreateGameObject("Ground");
        ground->layer = terrain;
        ground->SetPosition(eng::Vec3{0, -0.5f, 0});
        // Ten wide and centred on 0, the strip spans x from -5 to 5. A hero at x = 4 is still
        // above it, one at x = 20 is not.
        ground->AddComponent<eng::BoxCollider>()->size = eng::Vec3{10, 1, 100};

        page = W().CreateGameObject("PageMainGame");
        shadowModel = W().CreateTemplate("Shadow");
        heroObject = W().CreateGameObject("Hero");
        rayPoint = W().CreateGameObject("PointRay", heroObject);
        // The ray starts one unit above the hero, so hero height 48 means a ray from 49 and hero
        // height 50 a ray from 51.
        rayPoint->localPosition = eng::Vec3{0, 1, 0};
        heroObject->SetPosition(eng::Vec3{0, 3, 0});
        shadow = heroObject->AddComponent<ShadowFixed>();
        shadow->fakeShadow = shadowModel;
        shadow->pointRaycast = rayPoint;
        // The mask has one bit per layer, so the layer number must be shifted and not stored as it
        // is.
        shadow->colliderAllow = 1 << terrain;
    }
    void TearDown() override {
        W().Clear();
        // The status is static and outlives the world, so it is put back by hand for the next
        // test.
        Modules::statusGame = StatusGame::menu;
    }
    static eng::World& W() { return eng::World::Get(); }

    eng::GameObject* ground = nullptr;
    eng::GameObject* page = nullptr;
    eng::GameObject* shadowModel = nullptr;
    eng::GameObject* heroObject = nullptr;
    eng::GameObject* rayPoint = nullptr;
    ShadowFixed* shadow = nullptr;
};

TEST_F(ShadowFixedTest, LiesOnTheGroundUnderTheHeroUnderThePage) {
    shadow->UpdateShadow(nullptr);
    EXPECT_FALSE(shadow->shadowShow) << "no page: no shadow";

    shadow->UpdateShadow(page);
    eng::GameObject* live = shadow->shadowShow.get();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->parent(), page);
    // The ground's top is at 0, so the 0.1 is the lift of the shadow above the point the ray hits.
    EXPECT_NEAR(live->position().y, 0.1f, 1e-5f);
    EXPECT_EQ(live->rotation(), eng::Quat::Identity());

    // The hero jumps and moves a lane: the shadow stays on the ground under it.
    heroObject->SetPosition(eng::Vec3{4, 9, 0});
    shadow->UpdateShadow(page);
    EXPECT_EQ(shadow->shadowShow.get(), live) << "the same model is moved, not a new one made";
    EXPECT_NEAR(live->position().x, 4.0f, 1e-5f);
    EXPECT_NEAR(live->position().y, 0.1f, 1e-5f);
}

TEST_F(ShadowFixedTest, HidesWithoutGroundWithinReachAndComesBack) {
    shadow->UpdateShadow(page);
    eng::GameObject* live = shadow->shadowShow.get();
    ASSERT_NE(live, nullptr);

    struct Row {
        const char* what;
        eng::Vec3 hero;
        bool shown;
    };
    const Row rows[] = {
        {"over the gap beside the track", {20, 3, 0}, false},
        {"back over the track", {0, 3, 0}, true},
        {"the ray starts 49 above the ground", {0, 48, 0}, true},
        {"51 above: out of the ray's 50", {0, 50, 0}, false},
    };
    // The rows share one shadow and run in order: the first hides it, so the second proves that
    // the same object comes back.
    for (const Row& r : rows) {
        heroObject->SetPosition(r.hero);
        shadow->UpdateShadow(page);
        EXPECT_EQ(live->activeSelf(), r.shown) << r.what;
    }

    // Only the ground layers count.
    heroObject->SetPosition(eng::Vec3{0, 3, 0});
    ground->layer = eng::Layers::NameToLayer("ZKT-Barrier");
    shadow->UpdateShadow(page);
    EXPECT_FALSE(live->activeSelf());
}

TEST_F(ShadowFixedTest, TheBonusRoadOnlyHidesTheShadow) {
    shadow->UpdateShadow(page);
    eng::GameObject* live = shadow->shadowShow.get();
    Modules::statusGame = StatusGame::bonusEffect;
    // The hero moves while the bonus status holds, so a shadow that still followed it would show x
    // = 4 instead of 0.
    heroObject->SetPosition(eng::Vec3{4, 3, 0});
    shadow->UpdateShadow(page);
    EXPECT_FALSE(live->activeSelf());
    EXPECT_NEAR(live->position().x, 0.0f, 1e-5f) << "not moved";

    Modules::statusGame = StatusGame::play;
    shadow->UpdateShadow(page);
    EXPECT_TRUE(live->activeSelf());
    EXPECT_NEAR(live->position().x, 4.0f, 1e-5f);
}

TEST_F(ShadowFixedTest, CanBeHiddenShownAndRemoved) {
    shadow->SetActiveShadow(false);   // nothing to hide yet: no harm
    shadow->RemoveShadow();
    shadow->UpdateShadow(page);
    eng::GameObject* live = shadow->shadowShow.get();
    shadow->SetActiveShadow(false);
    EXPECT_FALSE(live->activeSelf());
    shadow->SetActiveShadow(true);
    EXPECT_TRUE(live->activeSelf());
    shadow->RemoveShadow();
    // A tick runs before the checks, so a removal that takes effect at the end of a frame counts
    // too.
    W().Tick(0.02f);
    EXPECT_FALSE(shadow->shadowShow);
    EXPECT_EQ(page->childCount(), 0);
}

}  // namespace
