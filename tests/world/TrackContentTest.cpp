// The shipped track pieces under the shipped hero: the sides of the track,
// the opening piece the chaser waits on, the bonus road's tiles, and the
// look of the score multiplier pickup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Content.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/BonusRoadDown.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/PieceFormat.h"
#include "game/world/TerrainController.h"
#include "game/world/TerrainInformation.h"
#include "world/HeroFixture.h"

namespace {

class TrackContentTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        previousRoot_ = eng::Content::Root();
        eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
        RegisterPieceFormat();
        TerrainController::instance.reset();
    }
    void TearDown() override {
        HeroTest::TearDown();
        TerrainController::instance.reset();
        eng::Content::SetRoot(previousRoot_);
    }

    // A copy of a shipped piece as the pool makes it, centred on `z`.
    TerrainInformation* LayPiece(const std::string& code, float z = 0) {
        eng::GameObject* piece = W().Instantiate(*eng::Content::LoadPrefab("pieces/" + code));
        piece->SetPosition(eng::Vec3{0, 0, z});
        auto* info = piece->GetComponent<TerrainInformation>();
        info->GetStart();
        info->Restart(false);
        return info;
    }

    // The shipped hero running in lane 0.
    HeroController* RunningHero() {
        eng::GameObject* o = W().Instantiate(*eng::Content::LoadPrefab("characters/Hero001"));
        Modules::mainCharacter = o;
        auto* h = o->GetComponent<HeroController>();
        h->ReStart();
        Frames(16);
        return h;
    }

    std::string previousRoot_;
};

// A swipe outwards from an outer lane runs into the side of the track: a
// side hit, the hero bounces back into its lane and runs on, the chaser
// closes in. On the opening piece the chaser has not started yet, so the
// track does not stop for the stumble there.
TEST_F(TrackContentTest, SwipingOffTheTrackBouncesOffItsSide) {
    struct Row {
        const char* piece;
        int lane;   // the outer lane, and the way the second swipe goes
        bool trackStops;
    };
    const Row rows[] = {
        {"W15", -1, true},
        {"W15", 1, true},
        {"B000", -1, false},   // the opening piece
        {"B000", 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.piece) + " lane " + std::to_string(r.lane));
        ResetHeroState();
        eng::Physics::Install(W());
        Modules::distanceEnemy = 1;   // as at the start of a run

        eng::GameObject* trackObject = W().CreateGameObject("Track");
        auto* track = trackObject->AddComponent<TerrainController>();
        track->listShowTerrain.emplace_back(LayPiece(r.piece));
        HeroController* h = RunningHero();
        h->CancelInvoke();   // the chaser's recovery would blur the counter

        auto swipe = [&] { r.lane < 0 ? h->MoveLeft(true) : h->MoveRight(true); };
        swipe();
        FramesUntil([&] { return h->doneMoveLeftRight; }, 64);
        ASSERT_EQ(h->numberLaneOld, r.lane);

        swipe();
        float outmost = 0;
        const int frames = FramesUntil(
            [&] {
                outmost = std::max(outmost, h->gameObject()->position().x * r.lane);
                return h->mesStartBack || Modules::statusGame != StatusGame::play;
            },
            64);
        ASSERT_LT(frames, 64) << "the hero never met the side; it is at x " << h->gameObject()->position().x;
        EXPECT_EQ(Modules::statusGame, StatusGame::play);
        EXPECT_EQ(h->typeCollider, r.lane < 0 ? TypeCollider::left : TypeCollider::right);
        EXPECT_EQ(Modules::distanceEnemy, 0) << "the chaser closes in";
        EXPECT_EQ(Modules::speedAddMoreUse, r.trackStops ? Modules::speedSlowCollider : 1.0f);

        FramesUntil(
            [&] {
                outmost = std::max(outmost, h->gameObject()->position().x * r.lane);
                return h->doneBackHero;
            },
            128);
        Frames(16);
        const eng::Vec3 p = h->gameObject()->position();
        EXPECT_EQ(p.x, 5.0f * r.lane) << "back in its lane";
        EXPECT_NEAR(p.y, 0, 0.05f) << "on the road";
        EXPECT_LE(outmost, 7.5f) << "never past the road's edge";
        EXPECT_EQ(h->numberLaneOld, r.lane);
        EXPECT_EQ(Modules::statusGame, StatusGame::play);
        EXPECT_EQ(h->statusHero, StatusHero::run);
        EXPECT_EQ(Modules::speedAddMoreUse, 1.0f);
    }
}

// The first piece of the first scene, the one a fresh track opens with, is
// the opening piece the chaser waits on: a stumble there that brings the
// chaser to the hero only makes the sound, elsewhere the track stops.
TEST_F(TrackContentTest, TheShippedTrackOpensWithThePieceTheChaserWaitsOn) {
    eng::GameObject* env = W().Instantiate(*eng::Content::LoadPrefab("environments/waterpark"));
    auto* pool = env->GetComponent<CreatePoolTerrains>();
    ASSERT_NE(pool, nullptr);
    pool->CallStart();
    FramesUntil([&] { return pool->GetPercent() >= 1; }, 64 * 4);
    ASSERT_FALSE(pool->listUseTerrain.empty());
    const auto& firstScene = pool->listUseTerrain[0].listTerrain;
    ASSERT_GE(firstScene.size(), 2u);
    ASSERT_TRUE(firstScene[0] && firstScene[1]);
    EXPECT_EQ(firstScene[0]->gameObject()->name, "TerrainB000(Clone)");

    HeroController* h = RunningHero();
    eng::GameObject* trackObject = W().CreateGameObject("Track");
    auto* track = trackObject->AddComponent<TerrainController>();
    for (int oldest : {0, 1}) {
        SCOPED_TRACE(firstScene[static_cast<size_t>(oldest)]->gameObject()->name);
        track->listShowTerrain = {firstScene[static_cast<size_t>(oldest)]};
        Modules::distanceEnemy = 1;
        Modules::speedAddMoreUse = 1;
        h->ColliderObjectSlowSpeed(TypeCollider::slower, nullptr, TypeCollider::left);
        EXPECT_EQ(Modules::distanceEnemy, 0);
        EXPECT_EQ(Modules::speedAddMoreUse, oldest == 0 ? 1.0f : Modules::speedSlowCollider);
    }
}

// The sides are the track's own: a board taking a crash or a continue
// clearing the obstacles around leaves them standing.
TEST_F(TrackContentTest, TheSidesSurviveTheClearingAroundTheHero) {
    TerrainInformation* piece = LayPiece("W05", 20);   // a barrier in every lane, 20 ahead
    HeroController* h = RunningHero();
    ASSERT_EQ(Modules::statusGame, StatusGame::play);
    Modules::useSkis = true;
    h->RebornSkis();
    for (const char* side : {"Sides/SideLeft", "Sides/SideRight"}) {
        eng::GameObject* o = piece->gameObject()->Find(side);
        ASSERT_NE(o, nullptr) << side;
        EXPECT_TRUE(o->activeInHierarchy()) << side;
    }
    EXPECT_FALSE(piece->gameObject()->Find("Displays/Obstacle1")->activeSelf()) << "the barrier ahead is cleared";
}

// Bonus road: the tiles are the road. One that has dropped leaves a hole the
// hero falls through, and the piece laid again has it back in its place.
TEST_F(TrackContentTest, ADroppedBonusTileLetsTheHeroFallAndIsBackWhenThePieceIsLaidAgain) {
    Modules::useBonus = true;
    TerrainInformation* piece = LayPiece("B01", 5);   // the middle tile of Obstacle2 under the hero
    eng::GameObject* tile = piece->gameObject()->Find("Displays/Obstacle2/TileCentre");
    ASSERT_NE(tile, nullptr);
    const eng::Vec3 design = tile->localPosition;
    HeroController* h = RunningHero();

    const int frames = FramesUntil([&] { return h->gameObject()->position().y < -5; }, 64 * 4);
    EXPECT_LT(frames, 64 * 4) << "the hero is still at height " << h->gameObject()->position().y;
    EXPECT_TRUE(tile->GetComponent<BonusRoadDown>()->statusRun);
    EXPECT_LT(tile->localPosition.y, design.y - 5);

    // Back in the pool, then laid again.
    piece->gameObject()->SetActive(false);
    piece->gameObject()->SetActive(true);
    piece->Restart(false);
    EXPECT_EQ(tile->localPosition, design);
    EXPECT_FALSE(tile->GetComponent<BonusRoadDown>()->statusRun);
}

// The multiplier spins about the vertical: its cross must stand out of the
// badge on the face turned away as well as on the one first seen.
TEST_F(TrackContentTest, TheMultipliersCrossShowsOnBothFacesOfItsBadge) {
    eng::GameObject* pickup = W().Instantiate(*eng::Content::LoadPrefab("items/xpoint"));
    struct Range {
        float lo = 1e9f, hi = -1e9f;
    };
    // Depth range of a part: the corners of its mesh's box in world space.
    auto depth = [&](const char* path) {
        eng::GameObject* part = pickup->Find(path);
        Range r;
        if (!part) {
            ADD_FAILURE() << "no part " << path;
            return r;
        }
        const eng::Vec3 half = part->GetComponent<eng::MeshRenderer>()->size * 0.5f;
        for (int k = 0; k < 8; ++k) {
            const eng::Vec3 corner{k & 1 ? half.x : -half.x, k & 2 ? half.y : -half.y, k & 4 ? half.z : -half.z};
            const float z = part->TransformPoint(corner).z;
            r.lo = std::min(r.lo, z);
            r.hi = std::max(r.hi, z);
        }
        return r;
    };
    const Range badge = depth("Mesh/Badge");
    for (const char* bar : {"Mesh/CrossA", "Mesh/CrossB"}) {
        const Range cross = depth(bar);
        EXPECT_LT(cross.lo, badge.lo) << bar << " on the face first seen";
        EXPECT_GT(cross.hi, badge.hi) << bar << " on the face turned away";
    }
}

}  // namespace
