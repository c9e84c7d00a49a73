/*
 * Checks a road tile that reacts to the hero's touch by sinking, rising back and, after a random
 * delay, dropping far below the road. Touches are handed straight to OnCollisionEnter and time
 * advances through world ticks, so the timing does not depend on physics contacts. The tile moves
 * its parentTran, and the tests read that object's height. Switching the root off and on stands
 * for laying the tile again, which must cancel a drop still pending.
 */
#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "game/world/BonusRoadDown.h"
#include "world/PopulationFixture.h"

namespace {

class BonusRoadDownTest : public PopulationTest {
protected:
    // The root stays hidden until parentTran is set, so the first activation already finds it. One
    // test calls this again in its loop to get a fresh tile and hero.
    void SetUp() override {
        PopulationTest::SetUp();
        tileRoot_ = MakeHidden("TileRoot");
        tile_ = tileRoot_->AddComponent<BonusRoadDown>();
        tile_->parentTran = tileRoot_;
        tileRoot_->SetActive(true);
        hero_ = MakeHero(eng::Vec3{0, 1, 0});
    }
    static eng::Collision Touch(eng::GameObject* other) {
        eng::Collision c;
        c.other = other;
        return c;
    }
    float Y() const { return tileRoot_->position().y; }

    eng::GameObject* tileRoot_ = nullptr;
    BonusRoadDown* tile_ = nullptr;
    eng::GameObject* hero_ = nullptr;
};

// The sink of 0.2 s takes 12, 6, 9 or 4 frames at these rates, and each must reach the same depth
// of -3.2 and return to 0.
TEST_F(BonusRoadDownTest, SinksRisesThenDropsByTheSameDistancesAtAnyFrameRate) {
    for (float dt : {1.0f / 60, 1.0f / 30, 1.0f / 45, 0.05f}) {
        SetUp();
        tile_->OnCollisionEnter(Touch(hero_));
        ASSERT_TRUE(tile_->statusRun);
        float lowest = 0;
        float t = 0;
        // Sink 0.2 s, rise 0.4 s, and the drop no sooner than 0.1 s later.
        while (t < 0.7f) {
            W().Tick(dt);
            t += dt;
            lowest = std::min(lowest, Y());
        }
        EXPECT_NEAR(lowest, -3.2f, 1e-4) << dt;
        EXPECT_NEAR(Y(), 0, 1e-4) << dt;
        EXPECT_TRUE(tile_->IsInvoking("StartTrap")) << dt;
        while (t < 4) {
            W().Tick(dt);
            t += dt;
        }
        EXPECT_FALSE(tile_->startRunTrap) << dt;
        EXPECT_NEAR(Y(), -140, 1e-3) << dt;
        W().Tick(dt);
        EXPECT_NEAR(Y(), -140, 1e-3) << "the tile stays down";
    }
}

TEST_F(BonusRoadDownTest, TheDropFollowsAfterTheRandomDelay) {
    // Equal bounds fix the random delay at 0.3 s, so the drop is due 0.9 s after the touch.
    tile_->timeFall = eng::Vec2{0.3f, 0.3f};
    tile_->OnCollisionEnter(Touch(hero_));
    float t = 0;
    // The small margin absorbs rounding in the summed time, which could otherwise let one extra
    // tick run into the drop.
    while (t < 0.6f + 0.3f - 0.001f) {
        W().Tick(0.01f);
        t += 0.01f;
    }
    EXPECT_NEAR(Y(), 0, 0.05f);
    W().Tick(0.05f);
    W().Tick(0.05f);
    EXPECT_LT(Y(), -1);
}

TEST_F(BonusRoadDownTest, OnlyTheHeroLayerTriggersAndOnlyOnce) {
    eng::GameObject* train = W().CreateGameObject("Train");
    train->layer = eng::Layers::NameToLayer("ZKT-Barrier");
    tile_->OnCollisionEnter(Touch(train));
    EXPECT_FALSE(tile_->statusRun);
    tile_->OnCollisionEnter(eng::Collision{});
    EXPECT_FALSE(tile_->statusRun);
    // Half a second is longer than the whole sink, so a wrongly accepted touch would show in the
    // height.
    for (int i = 0; i < 30; ++i) W().Tick(1.0f / 60);
    EXPECT_EQ(Y(), 0);

    tile_->OnCollisionEnter(Touch(hero_));
    EXPECT_TRUE(tile_->statusRun);
    for (int i = 0; i < 6; ++i) W().Tick(1.0f / 60);   // half-way down
    const float runStart = tile_->runStart;
    tile_->OnCollisionEnter(Touch(hero_));
    EXPECT_EQ(tile_->runStart, runStart) << "a second touch restarted the sink";
}

TEST_F(BonusRoadDownTest, TouchChanceAndFreshStartOnEveryLaying) {
    tile_->percentPlay = 0;
    tile_->OnCollisionEnter(Touch(hero_));
    EXPECT_FALSE(tile_->statusRun);

    // The failed roll did not use the tile up: the same tile still reacts to a later touch.
    tile_->percentPlay = 100;
    tile_->OnCollisionEnter(Touch(hero_));
    // 40 ticks are about 0.67 s, after the rise ends at 0.6 s and before the earliest drop at 0.7
    // s.
    for (int i = 0; i < 40; ++i) W().Tick(1.0f / 60);   // risen, drop scheduled
    ASSERT_TRUE(tile_->IsInvoking("StartTrap"));
    tileRoot_->SetActive(false);
    tileRoot_->SetActive(true);
    EXPECT_FALSE(tile_->statusRun);
    EXPECT_FALSE(tile_->IsInvoking("StartTrap"));
    EXPECT_FALSE(tile_->startRunStart || tile_->startRunEnd || tile_->startRunTrap);
    // The height is taken after the tile is laid again, so the check is only that it does not move
    // during the next 2 seconds.
    const float y = Y();
    for (int i = 0; i < 120; ++i) W().Tick(1.0f / 60);
    EXPECT_EQ(Y(), y) << "a cancelled drop still fell";
}

}  // namespace
