/*
 * Drives a pool that turns lists of piece codes into hidden copies of templates, one code position
 * per physics step, and checks the rows, the progress and the errors that come out. A test makes
 * its templates, hands them with a scene list to the pool, calls CallStart and then ticks the
 * world by hand, reading runTime, GetPercent and listUseTerrain between ticks. CallStart comes
 * before the ticks because it sets totalObject, the number the percentage is measured against. The
 * world and the log sink are shared by the whole process, so the fixture clears the one and swaps
 * the other around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/world/CreatePoolTerrains.h"

namespace {

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::World::Get().Clear();
        // The sink captures `this`, so TearDown has to put the previous one back before the
        // fixture dies. Lines below error level are dropped, which lets a test count errors
        // exactly.
        previousSink_ = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error) errors_.emplace_back(line);
        });
    }
    void TearDown() override {
        // Restored before the world is cleared, so that nothing logged while clearing lands in
        // errors_.
        eng::Log::SetSink(previousSink_);
        eng::World::Get().Clear();
    }

    // A piece template; `substitutes` empty children under containInsteads
    // show that the copy's contents were collected.
    eng::GameObject* Template(const std::string& name, const std::string& code, int substitutes = 0) {
        eng::World& world = eng::World::Get();
        eng::GameObject* t = world.CreateTemplate(name);
        auto* info = t->AddComponent<TerrainInformation>();
        info->codeTerrain = code;
        info->coinDisplays = world.CreateGameObject("Coins", t);
        info->coinInsteads = world.CreateGameObject("CoinsOther", t);
        // With 0 substitutes containInsteads stays unset; with 2 it gets the children Instead0 and
        // Instead1.
        if (substitutes > 0) {
            info->containInsteads = world.CreateGameObject("Insteads", t);
            for (int i = 0; i < substitutes; ++i) world.CreateGameObject("Instead" + std::to_string(i), info->containInsteads.get());
        }
        return t;
    }

    // Makes a new pool object on each call and points poolObject_ at it, so checks on an earlier
    // pool's object must come before the next call. The order of `templates` matters when two
    // share a code, and the index in `scenes` is the index of the row expected later.
    CreatePoolTerrains* Pool(std::vector<eng::GameObject*> templates, std::vector<std::vector<std::string>> scenes) {
        poolObject_ = eng::World::Get().CreateGameObject("Environment");
        auto* pool = poolObject_->AddComponent<CreatePoolTerrains>();
        for (auto* t : templates) pool->listTypeTerrain.emplace_back(t);
        for (auto& codes : scenes) pool->listSceneTerrain.push_back(ListCodeTerrain{codes});
        return pool;
    }

    static void PhysicsStep() { eng::World::Get().Tick(eng::Time::fixedDeltaTime); }

    eng::GameObject* poolObject_ = nullptr;
    std::vector<std::string> errors_;
    eng::Log::Sink previousSink_;
};

TEST_F(PoolTest, BuildsOneCodePositionPerPhysicsStep) {
    auto* pool = Pool({Template("A", "A"), Template("B", "B"), Template("C", "C")}, {{"A", "B", "A"}, {"C"}});
    pool->CallStart();
    EXPECT_EQ(pool->totalObject, 4);
    EXPECT_TRUE(pool->mesStart);
    EXPECT_FLOAT_EQ(pool->GetPercent(), 0.0f);

    // Four positions over two scenes: each step adds 1/4. The first row needs three codes and so
    // shows up after step 3, the second after step 4.
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    const size_t rowsAfter[] = {0, 0, 1, 2};   // a scene's row appears once its last code is built
    for (int step = 0; step < 4; ++step) {
        PhysicsStep();
        EXPECT_EQ(pool->runTime, step + 1);
        EXPECT_FLOAT_EQ(pool->GetPercent(), expected[step]) << "after step " << step + 1;
        EXPECT_EQ(pool->listUseTerrain.size(), rowsAfter[step]) << "after step " << step + 1;
    }
    PhysicsStep();
    EXPECT_EQ(pool->runTime, 4) << "building stops at the last position";
    EXPECT_EQ(poolObject_->childCount(), 4);

    // A frame shorter than a physics step builds nothing; a longer one builds one per step.
    auto* again = Pool({Template("A", "A")}, {{"A", "A", "A"}});
    again->CallStart();
    eng::World::Get().Tick(eng::Time::fixedDeltaTime / 2);
    EXPECT_EQ(again->runTime, 0);
    // The two halves add up to one full step, so the first piece is built here.
    eng::World::Get().Tick(eng::Time::fixedDeltaTime / 2);
    EXPECT_EQ(again->runTime, 1);
    // Two steps in one tick build the two positions left: 1 + 2 = 3.
    eng::World::Get().Tick(eng::Time::fixedDeltaTime * 2);
    EXPECT_EQ(again->runTime, 3);
}

TEST_F(PoolTest, EveryCodePositionOwnsAHiddenCopyUnderThePool) {
    eng::GameObject* firstA = Template("A-first", "A", 2);
    // The first "A" template stands behind "B" and before a second "A", so neither taking the
    // first entry nor letting the last match win would pass.
    auto* pool = Pool({Template("B", "B"), firstA, Template("A-second", "A")}, {{"A", "B", "A"}});
    pool->CallStart();
    for (int i = 0; i < 3; ++i) PhysicsStep();

    ASSERT_EQ(pool->listUseTerrain.size(), 1u);
    const auto& row = pool->listUseTerrain[0].listTerrain;
    ASSERT_EQ(row.size(), 3u);
    const char* codes[] = {"A", "B", "A"};
    for (size_t i = 0; i < row.size(); ++i) {
        ASSERT_TRUE(row[i]) << i;
        EXPECT_EQ(row[i]->codeTerrain, codes[i]);
        EXPECT_FALSE(row[i]->gameObject()->activeSelf()) << "pooled pieces wait hidden";
        EXPECT_EQ(row[i]->gameObject()->parent(), poolObject_);
    }
    EXPECT_NE(row[0].get(), row[2].get()) << "the same code twice gives two copies";
    EXPECT_EQ(row[0]->gameObject()->name, "A-first(Clone)") << "the first template with the code is used";

    // The copy's contents were collected from the copy, not from the template.
    ASSERT_EQ(row[0]->listInsteads.size(), 2u);
    // The parent of a collected child is containInsteads and the parent of that is the piece.
    // References still aimed at the template would lead to the template here instead.
    for (const auto& o : row[0]->listInsteads) EXPECT_EQ(o->parent()->parent(), row[0]->gameObject());
    EXPECT_TRUE(poolObject_->dontDestroyOnLoad()) << "the pool serves every run";
}

TEST_F(PoolTest, CodeWithoutTemplateLeavesAnEmptySlot) {
    // "Q" has no template. Its slot stays in the row as an empty reference, which keeps "B" at
    // index 2, where the scene list has it.
    auto* pool = Pool({Template("A", "A"), Template("B", "B")}, {{"A", "Q", "B"}});
    pool->CallStart();
    for (int i = 0; i < 3; ++i) PhysicsStep();

    EXPECT_FLOAT_EQ(pool->GetPercent(), 1.0f) << "a bad code must not hold up loading";
    const auto& row = pool->listUseTerrain.at(0).listTerrain;
    ASSERT_EQ(row.size(), 3u);
    EXPECT_TRUE(row[0]);
    EXPECT_FALSE(row[1]);
    EXPECT_TRUE(row[2]);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("\"Q\""), std::string::npos) << errors_[0];
    EXPECT_NE(errors_[0].find("position 1"), std::string::npos) << errors_[0];
}

TEST_F(PoolTest, RowsStayParallelToScenesAndNothingToBuildIsComplete) {
    // With no positions there is no total to divide by; the percentage must be 1 both before and
    // after CallStart, or loading would wait for ever.
    auto* empty = Pool({}, {});
    EXPECT_FLOAT_EQ(empty->GetPercent(), 1.0f);
    empty->CallStart();
    EXPECT_FLOAT_EQ(empty->GetPercent(), 1.0f);

    // Only scenes 1 and 3 have a code, so two steps finish the build. The empty scenes before,
    // between and after them still need their rows, because row 3 must belong to scene 3.
    auto* pool = Pool({Template("A", "A"), Template("B", "B")}, {{}, {"A"}, {}, {"B"}, {}});
    pool->CallStart();
    EXPECT_EQ(pool->totalObject, 2);
    for (int i = 0; i < 2; ++i) PhysicsStep();
    ASSERT_EQ(pool->listUseTerrain.size(), 5u);
    const size_t sizes[] = {0, 1, 0, 1, 0};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(pool->listUseTerrain[i].listTerrain.size(), sizes[i]) << "scene " << i;
    EXPECT_EQ(pool->listUseTerrain[3].listTerrain[0]->codeTerrain, "B");
}

TEST_F(PoolTest, StartingAgainRebuildsFromScratch) {
    auto* pool = Pool({Template("A", "A")}, {{"A", "A"}});
    pool->CallStart();
    for (int i = 0; i < 2; ++i) PhysicsStep();
    // A Ref turns false once its object is destroyed, which is how the end of the test sees that
    // the first copies are gone.
    eng::Ref<TerrainInformation> old = pool->listUseTerrain.at(0).listTerrain.at(0);

    pool->CallStart();
    EXPECT_TRUE(pool->listUseTerrain.empty());
    EXPECT_FLOAT_EQ(pool->GetPercent(), 0.0f);
    for (int i = 0; i < 2; ++i) PhysicsStep();
    ASSERT_EQ(pool->listUseTerrain.size(), 1u);
    EXPECT_EQ(pool->listUseTerrain[0].listTerrain.size(), 2u);
    EXPECT_FALSE(old) << "the copies of the first build are gone";
    // Two children and not four: the second build replaces the first instead of adding to it.
    EXPECT_EQ(poolObject_->childCount(), 2);
}

}  // namespace
