/*
 * Runs a TerrainController on a pool of small pieces named by letters and checks which codes are
 * laid, where they lie and what is remembered. Build makes the templates, ticks the pool until it
 * is full and sets up the controller; a test then usually calls ResetTerrain, picks a game status
 * and steps the world with Frame or RecycleOnce. Modules, the preferences and the random state are
 * shared by the whole process, so the fixture sets them afresh for each test. A test that builds
 * several tracks has to clear the world between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Graphics.h"
#include "game/state/Modules.h"
#include "game/state/SaveLoadData.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/TerrainController.h"

namespace {

// The recipe for one template. The defaults describe a plain piece, so a test names just the
// fields it is about, as in {"B", 20}.
struct Piece {
    std::string code;
    float length = 10;
    std::vector<std::string> alternates = {};
    // Chance in percent that an alternate is laid in place of this piece. At 0 an alternate can
    // still come in through a pending code.
    int percentRan = 0;
    bool supportMenu = true;
};

using Scene = std::vector<std::string>;

// Pieces A..F of mixed lengths, one normal scene of them.
std::vector<Piece> SixPieces() {
    // Unequal lengths make a spacing mistake visible: with A centred at 0, the centres of B, C and
    // D belong at 15, 40 and 75.
    return {{"A", 10}, {"B", 20}, {"C", 30}, {"D", 40}, {"E", 10}, {"F", 20}};
}

class TrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::World::Get().Clear();
        eng::Preferences::Get().DeleteAll();
        // 1 means the tutorial is done. At 0 the track repeats its first four pieces and neither
        // scores nor speeds up.
        eng::Preferences::Get().SetInt("GameTutorial", 1);
        eng::Random::InitState(7);
        ResetModules();
        // The lambda keeps a pointer to this fixture, so the old sink must be back in place before
        // the fixture is destroyed. Other levels are dropped, which lets a test count the errors
        // exactly.
        previousSink_ = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error) errors_.emplace_back(line);
        });
    }
    void TearDown() override {
        eng::Log::SetSink(previousSink_);
        eng::World::Get().Clear();
        ResetModules();
        eng::Preferences::Get().DeleteAll();
    }

    // Puts the static game state back to a known start, including the remembered scene, cursor and
    // offsets that ResetTerrain begins from. It is static and separate from SetUp because a test
    // that plays several runs calls it between them.
    static void ResetModules() {
        Modules::statusGame = StatusGame::menu;
        Modules::speedGame = 0.78f;
        Modules::speedAddMoreUse = 1.0f;
        Modules::scorePlayer = 0;
        Modules::xPointPlayer = 1;
        Modules::useBonus = false;
        Modules::startBonusRoad = false;
        Modules::runAffterDownBonus = false;
        Modules::runGameOverEffect = false;
        Modules::getPointFirst = false;
        Modules::panelBGEffectBonus.reset();
        Modules::panelTextEffectBonus.reset();
        Modules::poolTerrains.reset();
        Modules::mainCharacter.reset();
        Modules::indexTypeTerrain = 0;
        Modules::indexRunTerrain = 0;
        Modules::pointRunTerrain = 0;
        Modules::pointHeroTerrain = 0;
        Modules::listCodeTerrain = "";
    }

    eng::GameObject* Template(const Piece& p) {
        eng::World& world = eng::World::Get();
        eng::GameObject* t = world.CreateTemplate(p.code);
        auto* info = t->AddComponent<TerrainInformation>();
        info->codeTerrain = p.code;
        info->lengthTerrain = p.length;
        info->listTerrainRan = p.alternates;
        info->percentRan = p.percentRan;
        info->supportMenu = p.supportMenu;
        info->coinDisplays = world.CreateGameObject("Coins", t);
        info->coinInsteads = world.CreateGameObject("CoinsOther", t);
        return t;
    }

    // Builds the pool of `scenes` through the physics steps, then a
    // controller set up on it, as loading does.
    TerrainController* Build(const std::vector<Piece>& pieces, const std::vector<Scene>& scenes,
                             std::vector<int> normal = {0}, std::vector<int> bonus = {}) {
        eng::World& world = eng::World::Get();
        eng::GameObject* poolObject = world.CreateGameObject("Environment");
        pool_ = poolObject->AddComponent<CreatePoolTerrains>();
        for (const auto& p : pieces) pool_->listTypeTerrain.emplace_back(Template(p));
        // The position in this list is the scene index that the normal and bonus lists, and later
        // SetNewScene, refer to.
        for (const auto& codes : scenes) pool_->listSceneTerrain.push_back(ListCodeTerrain{codes});
        pool_->CallStart();
        // The pool fills up over several physics steps. The limit of 10000 turns a pool that never
        // finishes into a failed check instead of a test that hangs.
        for (int i = 0; i < 10000 && pool_->GetPercent() < 1.0f; ++i) world.Tick(eng::Time::fixedDeltaTime);
        EXPECT_FLOAT_EQ(pool_->GetPercent(), 1.0f);
        Modules::poolTerrains = poolObject;

        auto* tc = world.CreateGameObject("TerrainManager")->AddComponent<TerrainController>();
        tc->listIndexScenesNormal = std::move(normal);
        tc->listIndexScenesBonus = std::move(bonus);
        // ResetTerrain is left to the caller, so that a test can first write a remembered scene or
        // cursor into Modules or change the controller's settings.
        tc->SetUpTerrains();
        return tc;
    }

    // Codes from the oldest piece to the newest. An empty reference becomes "?", so the comparison
    // fails with a readable list instead of a crash.
    static std::vector<std::string> LaidCodes(const TerrainController* tc) {
        std::vector<std::string> out;
        for (const auto& p : tc->listShowTerrain) out.push_back(p ? p->codeTerrain : "?");
        return out;
    }
    static float Z(const eng::Ref<TerrainInformation>& p) { return p->gameObject()->position().z; }

    // Each piece's centre is half its length plus half the previous one's beyond the previous centre.
    static void ExpectContiguous(const TerrainController* tc, const char* when = "") {
        // Fewer than two pieces give nothing to compare, so the tests check the number of pieces
        // or their codes as well. The rule holds for a track laid forward; the backward bonus run
        // places each new piece nearer and has its own check.
        const auto& laid = tc->listShowTerrain;
        for (size_t i = 1; i < laid.size(); ++i) {
            // For example, a piece of length 10 at 0 followed by one of length 20 gives 0 + 5 + 10
            // = 15.
            const float expected = Z(laid[i - 1]) + 0.5f * laid[i - 1]->lengthTerrain + 0.5f * laid[i]->lengthTerrain;
            EXPECT_NEAR(Z(laid[i]), expected, 1e-3f) << "piece " << i << " " << when;
        }
    }

    static void Frame(float dt = 1.0f / 60) { eng::World::Get().Tick(dt); }

    // One recycle: the oldest piece is sent far behind and one still frame runs.
    static void RecycleOnce(TerrainController* tc) {
        // Status and speed are saved and put back, so a test can recycle from the state it is in.
        // Playing makes the frame recycle, and speed 0 keeps the other pieces where they are. The
        // list must not be empty.
        const StatusGame status = Modules::statusGame;
        const float speed = Modules::speedGame;
        Modules::statusGame = StatusGame::play;
        Modules::speedGame = 0;
        tc->listShowTerrain.front()->gameObject()->Translate({0, 0, -1000});
        Frame();
        Modules::statusGame = status;
        Modules::speedGame = speed;
    }

    // Belongs to the world and becomes stale when the world is cleared; the next Build sets it
    // again.
    CreatePoolTerrains* pool_ = nullptr;
    // Holds errors from the pool as well as from the controller, so a test that counts the
    // controller's errors clears it after Build.
    std::vector<std::string> errors_;
    eng::Log::Sink previousSink_;
};

using Codes = std::vector<std::string>;

// ---- laying -------------------------------------------------------------------------

TEST_F(TrackTest, ResetLaysTheWindowFromTheRememberedPosition) {
    TerrainController* tc = Build(SixPieces(), {{"A", "B", "C", "D", "E", "F"}});

    tc->ResetTerrain();
    EXPECT_EQ(LaidCodes(tc), (Codes{"A", "B", "C", "D"}));
    EXPECT_FLOAT_EQ(Z(tc->listShowTerrain[0]), 0.0f);
    ExpectContiguous(tc);
    // The cursor is the index of the next code to lay, not of the last one laid.
    EXPECT_EQ(tc->runCodeTerrain, 4);
    for (const auto& p : tc->listShowTerrain) EXPECT_TRUE(p->gameObject()->activeSelf());
    // The first piece is ready on the first frame; the others spread their reset.
    EXPECT_FALSE(tc->listShowTerrain[0]->startReset);
    EXPECT_TRUE(tc->listShowTerrain[1]->startReset);
    EXPECT_TRUE(tc->IsInvoking("UpdateSpeedMap"));

    // From a remembered cursor and offset, wrapping at the end of the codes.
    Modules::indexRunTerrain = 4;
    // The remembered offset becomes the centre of the first piece, and the rest of the window is
    // laid on from there.
    Modules::pointRunTerrain = 5;
    eng::Ref<TerrainInformation> oldA = tc->listShowTerrain[0];
    tc->ResetTerrain();
    EXPECT_EQ(LaidCodes(tc), (Codes{"E", "F", "A", "B"}));
    EXPECT_FLOAT_EQ(Z(tc->listShowTerrain[0]), 5.0f);
    ExpectContiguous(tc);
    // Four pieces from position 4 end at 8, and 8 wrapped by six codes is 2.
    EXPECT_EQ(tc->runCodeTerrain, 2);
    EXPECT_FALSE(pool_->listUseTerrain[0].listTerrain[2]->gameObject()->activeSelf()) << "C was put away";
    EXPECT_TRUE(oldA->gameObject()->activeSelf()) << "A is laid again";
}

TEST_F(TrackTest, SavedPositionFromOtherSceneDataStartsAfresh) {
    TerrainController* tc = Build(SixPieces(), {{"A", "B", "C", "D", "E", "F"}});
    // There is just one scene, so index 9 cannot be used. The cursor 3 was saved along with it and
    // has to go too; if it were kept, the window would be D, E, F, A.
    Modules::indexTypeTerrain = 9;
    Modules::indexRunTerrain = 3;
    tc->ResetTerrain();
    EXPECT_EQ(tc->indexScenesNow, 0);
    EXPECT_EQ(LaidCodes(tc), (Codes{"A", "B", "C", "D"}));
}

TEST_F(TrackTest, ForwardRunningKeepsFourContiguousPiecesInCodeOrder) {
    TerrainController* tc = Build(SixPieces(), {{"A", "B", "C", "D", "E", "F"}});
    tc->ResetTerrain();
    Modules::statusGame = StatusGame::play;
    Modules::speedGame = 1;
    Modules::speedAddMoreUse = 20;   // about 0.25 units a frame

    Codes laid = LaidCodes(tc);
    // A frame moves the track 0.75 * 1 * 20 / 60 = 0.25 units, so 2400 frames pass about 600 units
    // of a scene 130 long. That is more than four rounds, enough to see the codes wrap repeatedly.
    for (int frame = 0; frame < 2400; ++frame) {
        Frame();
        ASSERT_EQ(tc->listShowTerrain.size(), 4u) << "frame " << frame;
        ExpectContiguous(tc, "while running");
        if (tc->listShowTerrain.back()->codeTerrain != laid.back() || laid.size() < 4)
            laid.push_back(tc->listShowTerrain.back()->codeTerrain);
    }
    ASSERT_GT(laid.size(), 14u) << "the track went round more than twice";
    const std::string cycle = "ABCDEF";
    for (size_t i = 0; i < laid.size(); ++i) EXPECT_EQ(laid[i], std::string(1, cycle[i % 6])) << "laid #" << i;
    // The oldest piece never gets further behind than its recycling point plus one frame.
    EXPECT_GT(Z(tc->listShowTerrain[0]), -0.5f * tc->listShowTerrain[0]->lengthTerrain - tc->destanShowMore - 0.3f);
}

TEST_F(TrackTest, AtMostOnePieceIsRecycledPerFrame) {
    std::vector<Piece> pieces;
    for (const char* c : {"A", "B", "C", "D", "E", "F", "G"}) pieces.push_back({c, 10});
    TerrainController* tc = Build(pieces, {{"A", "B", "C", "D", "E", "F", "G"}});
    tc->ResetTerrain();
    // A, B and C are all beyond the limit (z <= -20), D is not.
    for (auto& p : tc->listShowTerrain) p->gameObject()->Translate({0, 0, -45});
    Modules::statusGame = StatusGame::play;
    Modules::speedGame = 0;

    // The pieces now lie at -45, -35, -25 and -15. Three frames take one piece each, and the
    // fourth repeats the third row because D at -15 has not reached the limit.
    const Codes expected[] = {{"B", "C", "D", "E"}, {"C", "D", "E", "F"}, {"D", "E", "F", "G"}, {"D", "E", "F", "G"}};
    for (const Codes& codes : expected) {
        Frame();
        EXPECT_EQ(LaidCodes(tc), codes);
        ExpectContiguous(tc);
    }
}

TEST_F(TrackTest, TutorialRepeatsTheFirstPiecesWithoutScoreOrSpeedRamp) {
    eng::Preferences::Get().SetInt("GameTutorial", 0);
    TerrainController* tc = Build(SixPieces(), {{"A", "B", "C", "D", "E", "F"}});
    tc->ResetTerrain();
    Modules::statusGame = StatusGame::play;
    // With the multiplier at 1, speed 20 gives 0.75 * 20 / 60 = 0.25 units a frame. 1200 frames
    // make 300 units, three rounds of the 100 units from A to D.
    Modules::speedGame = 20;

    Codes laid = LaidCodes(tc);
    for (int frame = 0; frame < 1200; ++frame) {
        Frame();
        if (tc->listShowTerrain.back()->codeTerrain != laid.back()) laid.push_back(tc->listShowTerrain.back()->codeTerrain);
    }
    ASSERT_GT(laid.size(), 8u);
    // The cursor wraps after the four pieces of the window and not after the six codes of the
    // scene, so E and F do not turn up.
    for (size_t i = 0; i < laid.size(); ++i) EXPECT_EQ(laid[i], std::string(1, "ABCD"[i % 4])) << "laid #" << i;
    EXPECT_EQ(Modules::scorePlayer, 0.0f);
    EXPECT_EQ(tc->scoreText, "0000000");
    EXPECT_EQ(Modules::speedGame, 20.0f) << "20 s of running ramps nothing during the tutorial";
    EXPECT_TRUE(tc->IsInvoking("UpdateSpeedMap")) << "the ramp waits for the tutorial's end";
}

// ---- alternates ---------------------------------------------------------------------------

TEST_F(TrackTest, AlternatesAreBorrowedOnlyFromOutsideTheLookAheadWindow) {
    // A always asks for its alternate here, so each row shows whether that alternate may be taken.
    // The recycles move the track on until A is the designated code.
    struct Row {
        const char* what;
        Scene scene;
        std::string alternate;
        int recycles;
        Codes expected;
    };
    // In the fourth row X is laid first and put away by the first recycle, so it is free when the
    // second one reaches A at position 5. In the last row A comes up after one recycle, while X at
    // position 1 is still on the track, so A itself is laid.
    const Row rows[] = {
        {"borrowed from beyond the window", {"A", "B", "C", "D", "E", "X"}, "X", 0, {"X", "B", "C", "D"}},
        {"the window is never borrowed from", {"A", "X", "C", "D", "E", "F"}, "X", 0, {"A", "X", "C", "D"}},
        {"a code the scene lacks is never laid", {"A", "B", "C", "D", "E", "F"}, "Q", 0, {"A", "B", "C", "D"}},
        {"borrowed from before the cursor", {"X", "B", "C", "D", "E", "A"}, "X", 2, {"C", "D", "E", "X"}},
        {"every copy in use: the designated piece", {"B", "X", "C", "D", "A", "F"}, "X", 1, {"X", "C", "D", "A"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The controller of the previous row must be gone, because a second one destroys itself
        // while the first exists.
        eng::World::Get().Clear();
        std::vector<Piece> pieces = {{"A", 10, {r.alternate}, 100}};
        // Q gets a template although no scene lists it. The third row thus shows that a template
        // is not enough: the scene must hold the code.
        for (const char* c : {"B", "C", "D", "E", "F", "X", "Q"}) pieces.push_back({c, 10});
        TerrainController* tc = Build(pieces, {r.scene});
        tc->ResetTerrain();
        for (int i = 0; i < r.recycles; ++i) RecycleOnce(tc);
        EXPECT_EQ(LaidCodes(tc), r.expected);
        ExpectContiguous(tc);
        EXPECT_EQ(tc->listShowTerrain.size(), 4u);
    }
}

TEST_F(TrackTest, PercentRanZeroNeverAndHundredAlwaysLaysTheAlternate) {
    // X stands at position 8, far outside the window that starts at A. When A comes round again X
    // has just left the track, so it can be borrowed on each round. The 4 pieces of the reset and
    // 44 recycles make 48, four full rounds of the 12 codes.
    const Scene scene = {"A", "B", "C", "D", "E", "F", "G", "H", "X", "I", "J", "K"};
    for (int percent : {0, 100}) {
        SCOPED_TRACE(percent);
        eng::World::Get().Clear();
        std::vector<Piece> pieces = {{"A", 10, {"X"}, percent}};
        for (const char* c : {"B", "C", "D", "E", "F", "G", "H", "X", "I", "J", "K"}) pieces.push_back({c, 10});
        TerrainController* tc = Build(pieces, {scene});
        tc->ResetTerrain();
        Codes laid = LaidCodes(tc);
        for (int i = 0; i < 44; ++i) {
            RecycleOnce(tc);
            laid.push_back(tc->listShowTerrain.back()->codeTerrain);
        }
        for (size_t i = 0; i < laid.size(); ++i) {
            // X at its own position is designated as itself, so it is expected there at either
            // chance.
            const std::string& designated = scene[i % scene.size()];
            const std::string expected = designated == "A" && percent == 100 ? "X" : designated;
            EXPECT_EQ(laid[i], expected) << "laid #" << i;
        }
    }
}

TEST_F(TrackTest, PendingCodesAreConsumedOnePerPiece) {
    // A's chance is 0: the pending list alone brings its alternate in.
    std::vector<Piece> pieces = {{"A", 10, {"X"}, 0}, {"B", 10, {"X"}, 0}};
    for (const char* c : {"C", "D", "E", "X"}) pieces.push_back({c, 10});
    TerrainController* tc = Build(pieces, {{"A", "B", "C", "D", "E", "X"}});
    // X is taken as A's alternate, and B matches the designated piece. Q fits nothing at C, yet it
    // is used up and C is laid; after that the list is empty and D follows as usual.
    tc->listCodeTerrain = "X;B;Q";

    const char* pending[] = {"B;Q", "Q", "", ""};
    const char* laid[] = {"X", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        tc->AddNewTerrain(false);
        EXPECT_EQ(tc->listCodeTerrain, pending[i]) << "after piece " << i;
        EXPECT_EQ(tc->listShowTerrain.back()->codeTerrain, laid[i]) << "piece " << i;
    }
}

// ---- per frame --------------------------------------------------------------------------------

TEST_F(TrackTest, TrackMovesOnlyWhenPlayingOrInAnUncoveredBonusEffect) {
    struct Row {
        StatusGame status;
        // The panel object exists in each row; false just hides it.
        bool panel;          // the bonus panel exists and shows
        bool afterDown;      // runAffterDownBonus
        bool moves;
    };
    const Row rows[] = {
        {StatusGame::menu, false, false, false},        {StatusGame::start, false, false, false},
        {StatusGame::play, false, false, true},         {StatusGame::play, true, false, true},
        {StatusGame::pause, false, false, false},       {StatusGame::flyScene, false, false, false},
        {StatusGame::stop, false, false, false},        {StatusGame::bonusEffect, false, false, true},
        {StatusGame::bonusEffect, true, false, false},  {StatusGame::bonusEffect, true, true, true},
    };
    TerrainController* tc = Build(SixPieces(), {{"A", "B", "C", "D", "E", "F"}});
    eng::GameObject* panel = eng::World::Get().CreateGameObject("BGEffectBonus");
    for (const Row& r : rows) {
        SCOPED_TRACE(eng::EnumName(r.status) + std::string(r.panel ? " panel" : "") + (r.afterDown ? " afterDown" : ""));
        // Laying the track again puts the first piece back at 0, so each row measures its own
        // movement and not the sum of the earlier ones.
        tc->ResetTerrain();
        panel->SetActive(r.panel);
        Modules::panelBGEffectBonus = panel;
        Modules::runAffterDownBonus = r.afterDown;
        Modules::statusGame = r.status;
        Modules::speedGame = 1;
        Frame(0.1f);
        // The track moves towards negative z by 0.75 * 1 * 1 * 0.1 = 0.075.
        EXPECT_NEAR(Z(tc->listShowTerrain[0]), r.moves ? -0.075f : 0.0f, 1e-5f);
    }
}

TEST_F(TrackTest, DistanceScoresWithTheMultiplierAndShowsSevenDigits) {
    TerrainController* tc = Build(SixPieces(), {{"A", "B", "C", "D", "E", "F"}});
    tc->ResetTerrain();
    tc->pointBySpeed = 2;
    Modules::statusGame = StatusGame::play;
    Modules::speedGame = 1;
    Modules::speedAddMoreUse = 2;
    Modules::xPointPlayer = 3;
    Modules::scorePlayer = 1000;

    Frame(0.1f);   // d = 0.75 * 1 * 2 * 0.1 = 0.15
    EXPECT_NEAR(Z(tc->listShowTerrain[0]), -0.15f, 1e-5f);
    // The distance 0.15 times pointBySpeed 2 times the multiplier 3 adds 0.9. The text rounds
    // 1000.9 to 1001 while the stored score keeps its fraction.
    EXPECT_NEAR(Modules::scorePlayer, 1000.9f, 1e-3f);
    EXPECT_EQ(tc->scoreText, "0001001");
}

TEST_F(TrackTest, ScoreTextHasAtLeastSevenDigits) {
    struct Row { float score; const char* text; };
    // Seven digits are a minimum, not a limit. 12345678 is below 2 to the power 24, so a float
    // holds it exactly.
    const Row rows[] = {
        {0, "0000000"},         {123, "0000123"},     {122.5f, "0000122"},   // halves go to the even neighbour
        {123.5f, "0000124"},    {1234567, "1234567"}, {12345678, "12345678"},
    };
    for (const Row& r : rows) EXPECT_EQ(TerrainController::FormatScore(r.score), r.text) << r.score;
}

TEST_F(TrackTest, GameOverSlidesAFixedStepPerFrameThenFreezes) {
    TerrainController* tc = Build(SixPieces(), {{"A", "B", "C", "D", "E", "F"}});
    tc->ResetTerrain();
    Modules::statusGame = StatusGame::over;
    Modules::speedGame = 5;
    const float before = Modules::scorePlayer;

    // 0.25 a frame whatever the frame time; the slide ends once the first piece is beyond 3.
    const float frameTimes[] = {1.0f / 60, 1.0f / 20, 1.0f / 30};
    // Twelve steps of 0.25 bring the first piece to exactly 3, which is not yet beyond the limit.
    // The thirteenth takes it to 3.25 and ends the slide.
    for (int frame = 1; frame <= 12; ++frame) {
        Frame(frameTimes[frame % 3]);
        EXPECT_FLOAT_EQ(Z(tc->listShowTerrain[0]), 0.25f * frame);
        EXPECT_FALSE(Modules::runGameOverEffect) << "frame " << frame;
    }
    EXPECT_TRUE(Modules::getPointFirst);
    EXPECT_FLOAT_EQ(tc->pointFirst, 0.0f);
    Frame();
    EXPECT_TRUE(Modules::runGameOverEffect);
    // Ten more frames must leave the piece at 3.25; without them a slide that goes on after
    // setting the flag would pass.
    for (int frame = 0; frame < 10; ++frame) Frame();
    EXPECT_FLOAT_EQ(Z(tc->listShowTerrain[0]), 3.25f);
    ExpectContiguous(tc);
    EXPECT_EQ(LaidCodes(tc), (Codes{"A", "B", "C", "D"}));
    EXPECT_EQ(Modules::scorePlayer, before);
}

// ---- speed ramp ------------------------------------------------------------------------------

TEST_F(TrackTest, SpeedRampStepsUntilClampedAtTheMaximum) {
    TerrainController* tc = Build(SixPieces(), {{"A", "B", "C", "D", "E", "F"}});
    // Set before the reset, so that the repeating call runs at this interval. At 0.05 a frame a
    // step then comes every second frame.
    tc->timeChangeSpeed = 0.1f;
    tc->ResetTerrain();
    Modules::statusGame = StatusGame::play;
    Modules::speedGame = 0.78f;
    Modules::speedAddMoreUse = 0;   // keep the track still; only the ramp matters here

    int increments = 0;
    float last = Modules::speedGame;
    // The 420 steps and the clamp need about 842 frames, so the limit of 2000 is reached only if
    // the ramp does not stop by itself.
    for (int frame = 0; frame < 2000 && tc->IsInvoking("UpdateSpeedMap"); ++frame) {
        Frame(0.05f);
        // The clamp brings the speed down to the maximum, so it is not counted as an increment.
        if (Modules::speedGame > last) ++increments;
        last = Modules::speedGame;
    }
    // A step adds 0.001, and 0.42 / 0.001 = 420. The call after that finds the speed past the
    // maximum, clamps it and ends the repetition.
    EXPECT_EQ(increments, 420) << "0.78 passes 1.2 after 420 steps";
    EXPECT_EQ(Modules::speedGame, Modules::maxSpeedGame) << "and is clamped on the next";
    EXPECT_FALSE(tc->IsInvoking("UpdateSpeedMap"));
}

TEST_F(TrackTest, SpeedRampOnlyWaitsOutsidePlay) {
    TerrainController* tc = Build(SixPieces(), {{"A", "B", "C", "D", "E", "F"}});
    tc->timeChangeSpeed = 0.1f;
    tc->ResetTerrain();
    Modules::statusGame = StatusGame::menu;
    // Two seconds in the menu cover some 20 calls of the ramp. They change nothing, but the
    // repetition must stay alive for when play begins.
    for (int frame = 0; frame < 40; ++frame) Frame(0.05f);
    EXPECT_EQ(Modules::speedGame, 0.78f);
    EXPECT_TRUE(tc->IsInvoking("UpdateSpeedMap"));

    Modules::statusGame = StatusGame::play;
    Modules::speedAddMoreUse = 0;
    for (int frame = 0; frame < 4; ++frame) Frame(0.05f);
    EXPECT_NEAR(Modules::speedGame, 0.782f, 1e-5f) << "two steps in 0.2 s";
}

// ---- scene changes ---------------------------------------------------------------------------

TEST_F(TrackTest, NewSceneIsARandomOtherNormalSceneUnlessOneIsRemembered) {
    std::vector<Piece> pieces;
    for (char c = 'A'; c <= 'R'; ++c) pieces.push_back({std::string(1, c), 10});
    TerrainController* tc = Build(pieces, {{"A", "B", "C", "D", "E", "F"}, {"G", "H", "I", "J", "K", "L"},
                                           {"M", "N", "O", "P", "Q", "R"}, {"A", "B", "C", "D", "E", "F"}},
                                  {0, 1, 2});
    tc->ResetTerrain();
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 40; ++i) {
        const int before = tc->indexScenesNow;
        // Pending codes belong to the scene that is being left. Filling the list each time shows
        // that the change of scene empties it.
        tc->listCodeTerrain = "X;Y";
        // -1 leaves the choice to the controller; an index of 0 or more asks for that scene.
        tc->SetNewScene(-1);
        ASSERT_NE(tc->indexScenesNow, before);
        ASSERT_TRUE(tc->indexScenesNow >= 0 && tc->indexScenesNow <= 2);
        ++seen[tc->indexScenesNow];
        EXPECT_EQ(tc->listCodeTerrain, "");
        EXPECT_EQ(tc->listShowTerrain.size(), 4u);
        EXPECT_FLOAT_EQ(Z(tc->listShowTerrain[0]), 0.0f);
        ExpectContiguous(tc);
    }
    // The product is above 0 only if each of the three scenes was chosen at least once.
    EXPECT_GT(seen[0] * seen[1] * seen[2], 0) << "every other normal scene comes up";

    // A remembered scene wins, even the current one and even over an explicit index.
    tc->SetNewScene(1);
    // -1 in this field means that nothing is remembered. A remembered index is used up by the next
    // change of scene, which is why the explicit 3 further down is obeyed.
    tc->oldIndexScenesNow = 1;
    tc->SetNewScene(-1);
    EXPECT_EQ(tc->indexScenesNow, 1);
    EXPECT_EQ(tc->oldIndexScenesNow, -1);
    tc->oldIndexScenesNow = 0;
    tc->SetNewScene(2);
    EXPECT_EQ(tc->indexScenesNow, 0);
    tc->SetNewScene(3);
    EXPECT_EQ(tc->indexScenesNow, 3) << "an explicit index needs not be a normal scene";
}

TEST_F(TrackTest, NewSceneContinuesAtTheSameCursor) {
    std::vector<Piece> pieces;
    for (char c = 'A'; c <= 'P'; ++c) pieces.push_back({std::string(1, c), static_cast<float>(5 + (c - 'A') * 3)});
    TerrainController* tc =
        Build(pieces, {{"A", "B", "C", "D", "E", "F"}, {"G", "H", "I", "J", "K", "L"}, {"M", "N", "O", "P"}}, {0, 1, 2});
    tc->ResetTerrain();
    // The reset lays positions 0 to 3 and the recycle lays 4, so 5 is next. The new scene then
    // lays 5, 0, 1 and 2, which leaves the cursor at 3 for the scene after it.
    RecycleOnce(tc);   // cursor 5
    tc->SetNewScene(1);
    EXPECT_EQ(LaidCodes(tc), (Codes{"L", "G", "H", "I"})) << "position 5, then wrapped";
    EXPECT_FLOAT_EQ(Z(tc->listShowTerrain[0]), 0.0f);
    ExpectContiguous(tc);
    tc->SetNewScene(2);   // cursor 3
    EXPECT_EQ(LaidCodes(tc), (Codes{"P", "M", "N", "O"}));
}

TEST_F(TrackTest, BonusRunInStreamsBackwardThenTurnsForward) {
    std::vector<Piece> pieces = SixPieces();
    Scene bonus;
    for (int i = 0; i < 12; ++i) {
        const std::string code = "P" + std::to_string(i);
        bonus.push_back(code);
        // Alternates everywhere: running backward must still lay none.
        pieces.push_back({code, 10, {"P0"}, 100});
    }
    TerrainController* tc = Build(pieces, {{"A", "B", "C", "D", "E", "F"}, bonus}, {0}, {1});
    tc->ResetTerrain();
    Modules::statusGame = StatusGame::play;
    Modules::speedGame = 0.9f;
    // Half a second of play gives a score above 0 to compare with later and moves the track by
    // about a third of a unit, too little to recycle a piece.
    for (int i = 0; i < 30; ++i) Frame();
    const float score = Modules::scorePlayer;
    // The near end is taken before the change, since the bonus pieces are laid on from there
    // towards smaller z.
    const float newestNormalNearEnd = Z(tc->listShowTerrain.back()) - 0.5f * tc->listShowTerrain.back()->lengthTerrain;

    Modules::useBonus = true;
    Modules::statusGame = StatusGame::bonusEffect;
    tc->SetBonusScene();
    EXPECT_EQ(tc->maxShowTerrainFront, 5);
    EXPECT_EQ(tc->maxShowTerrainBack, 5);
    EXPECT_EQ(Modules::speedGame, 0.0f);
    EXPECT_EQ(tc->runFront, -1);
    EXPECT_EQ(tc->indexScenesNow, 1);
    EXPECT_EQ(tc->oldIndexScenesNow, 0);
    // The run starts at the last code, 11, and five pieces use 11 down to 7, so 6 comes next.
    EXPECT_EQ(tc->runCodeTerrain, 6);
    ASSERT_EQ(tc->listShowTerrain.size(), 9u);
    // The four normal pieces are hidden but stay at the front of the list, where they are recycled
    // first. That is why it holds 4 + 5 = 9 entries.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(tc->listShowTerrain[static_cast<size_t>(i)]->gameObject()->activeSelf());
    EXPECT_EQ(LaidCodes(tc), (Codes{"A", "B", "C", "D", "P11", "P10", "P9", "P8", "P7"}));
    // Laid against the near end of the newest entry, each further one nearer.
    for (int i = 4; i < 9; ++i)
        EXPECT_NEAR(Z(tc->listShowTerrain[static_cast<size_t>(i)]), newestNormalNearEnd - 5 - 10 * (i - 4), 1e-3f);

    // The HUD's banner, bare: its child 1 holds the two lines.
    eng::GameObject* banner = eng::World::Get().CreateGameObject("PanelTextEffectBonus");
    // Made first so that it becomes child 0 and the lines become child 1, where the banner's text
    // is looked for.
    eng::World::Get().CreateGameObject("Glow", banner);
    eng::GameObject* lines = eng::World::Get().CreateGameObject("Lines", banner);
    auto* upper = eng::World::Get().CreateGameObject("TextBonus", lines)->AddComponent<eng::ui::Text>();
    eng::World::Get().CreateGameObject("TextRoad", lines)->AddComponent<eng::ui::Text>();
    // Hidden at first; otherwise the later check that it is active would prove nothing.
    banner->SetActive(false);
    Modules::panelTextEffectBonus = banner;

    Codes backward;
    int frames = 0;
    // The limit on frames ends the loop if the road never turns, and the assertion after it then
    // reports that. The frame that turns the road is left out of the record, because it reverses
    // the list and changes the newest entry without laying a piece.
    while (!Modules::startBonusRoad && frames++ < 2000) {
        const std::string newest = tc->listShowTerrain.back()->codeTerrain;
        Frame();
        if (!Modules::startBonusRoad && tc->listShowTerrain.back()->codeTerrain != newest)
            backward.push_back(tc->listShowTerrain.back()->codeTerrain);
        if (!Modules::startBonusRoad) {
            EXPECT_EQ(tc->listShowTerrain.size(), 9u);
            EXPECT_EQ(Modules::scorePlayer, score) << "no score running backward";
            EXPECT_EQ(Modules::speedGame, 80.0f) << "one step from 0 to 80, then steady";
        }
    }
    ASSERT_TRUE(Modules::startBonusRoad);
    EXPECT_TRUE(banner->activeSelf()) << "the banner announces the road as it turns forward";
    EXPECT_EQ(upper->text, "BONUS");
    EXPECT_EQ(backward, (Codes{"P6", "P5", "P4", "P3", "P2", "P1", "P0"}));
    EXPECT_EQ(tc->runFront, 1);
    // The speed from before the bonus comes back, not the 80 of the backward run.
    EXPECT_FLOAT_EQ(Modules::speedGame, 0.9f);
    EXPECT_FALSE(tc->IsInvoking("UpdateSpeedBack"));
    // Seven pieces, P6 to P0, were added and the seven oldest entries, A to D and P11 to P9, were
    // taken off. The remaining P8 to P0 are turned round, so the forward cursor continues at 9.
    EXPECT_EQ(LaidCodes(tc), (Codes{"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"}));
    ExpectContiguous(tc, "after turning");
    EXPECT_EQ(tc->runCodeTerrain, 9);

    // Forward the bonus road runs out instead of wrapping. (Forward, alternates
    // are allowed again; plain codes make the end of the road easy to follow.)
    for (auto& p : pool_->listUseTerrain[1].listTerrain) p->percentRan = 0;
    Modules::statusGame = StatusGame::play;
    Modules::speedAddMoreUse = 40;
    Codes forward;
    // Once the codes run out, passed pieces are taken off without a successor until the list is
    // empty. The check for an empty list must come before back(), which needs an element.
    for (int i = 0; i < 1500 && !tc->listShowTerrain.empty(); ++i) {
        const std::string newest = tc->listShowTerrain.back()->codeTerrain;
        Frame();
        if (!tc->listShowTerrain.empty() && tc->listShowTerrain.back()->codeTerrain != newest)
            forward.push_back(tc->listShowTerrain.back()->codeTerrain);
    }
    EXPECT_EQ(forward, (Codes{"P9", "P10", "P11"}));
    EXPECT_TRUE(tc->listShowTerrain.empty());

    // After the road (the hero clears useBonus first), the remembered normal scene returns.
    Modules::useBonus = false;
    // -1 picks up scene 0, which SetBonusScene stored in oldIndexScenesNow.
    tc->SetNewScene(-1);
    EXPECT_EQ(tc->indexScenesNow, 0);
    EXPECT_EQ(tc->maxShowTerrainFront, 4);
    EXPECT_EQ(tc->listShowTerrain.size(), 4u);
    ExpectContiguous(tc);
}

// ---- remembering the track ---------------------------------------------------------------------

TEST_F(TrackTest, PointRunTerrainFollowsTheMenuFlags) {
    struct Row {
        const char* what;
        const char* noMenu;     // codes that do not support the menu
        int cursor;             // remembered cursor for the reset
        int tutorial;
        // x is the scene and y the position to start from, with -1 when no piece fits.
        eng::Vec4 point;
        const char* codes;
    };
    // In the second row the cursor stands at 2 after the reset, and 2 - 4 = -2 wraps by six codes
    // to 4. In the fourth, D does not support the menu, so the search goes back over C and B to A.
    // The codes are then empty, since the laid window no longer matches that start.
    const Row rows[] = {
        {"both first pieces support the menu", "", 2, 1, {0, 2, 0, 0}, "C;D;E;F"},
        {"the oldest piece's position wraps", "", 4, 1, {0, 4, 0, 0}, "E;F;A;B"},
        {"the second piece is near but the first supports it", "D", 2, 1, {0, 2, 0, 0}, "C;D;E;F"},
        {"the oldest does not: back to an earlier piece", "BCD", 3, 1, {0, 0, 0, 0}, ""},
        {"no earlier piece supports it", "ABCD", 3, 1, {0, -1, 0, 0}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        eng::World::Get().Clear();
        eng::Preferences::Get().SetInt("GameTutorial", r.tutorial);
        std::vector<Piece> pieces = SixPieces();
        // A piece supports the menu when its letter is not listed. An empty list matches no
        // letter, so all six pieces support it.
        for (auto& p : pieces) p.supportMenu = std::string(r.noMenu).find(p.code) == std::string::npos;
        TerrainController* tc = Build(pieces, {{"A", "B", "C", "D", "E", "F"}});
        Modules::indexRunTerrain = r.cursor;
        tc->ResetTerrain();
        const eng::Vec4 p = tc->GetPointRunTerrain();
        EXPECT_EQ(p, r.point) << p.x << " " << p.y << " " << p.z << " " << p.w;
        EXPECT_EQ(tc->listCodeTerrain, r.codes);
    }
}

TEST_F(TrackTest, PointRunTerrainWrapsByTheWindowDuringTheTutorial) {
    eng::Preferences::Get().SetInt("GameTutorial", 0);
    TerrainController* tc = Build(SixPieces(), {{"A", "B", "C", "D", "E", "F"}});
    tc->ResetTerrain();
    RecycleOnce(tc);   // the tutorial lays A again: B C D A, cursor 1
    EXPECT_EQ(LaidCodes(tc), (Codes{"B", "C", "D", "A"}));
    // The cursor 1 less four pieces is -3. Wrapped by the window of four it gives 1, which is B,
    // the oldest piece; wrapped by the six codes it would give 3, which is D.
    EXPECT_EQ(tc->GetPointRunTerrain(), (eng::Vec4{0, 1, 0, 0}));
}

TEST_F(TrackTest, PointRunTerrainWithFewerThanTwoPieces) {
    TerrainController* tc = Build(SixPieces(), {{"A", "B", "C", "D", "E", "F"}});
    tc->originMaxShowFront = 1;
    tc->ResetTerrain();
    EXPECT_EQ(tc->GetPointRunTerrain(), (eng::Vec4{0, 0, 0, 0}));
    EXPECT_EQ(tc->listCodeTerrain, "A");
    // Old text is put in after emptying the list, to show that the call clears it even when no
    // piece is laid.
    tc->listShowTerrain.clear();
    tc->listCodeTerrain = "stale";
    EXPECT_EQ(tc->GetPointRunTerrain(), (eng::Vec4{0, 0, 0, 0}));
    EXPECT_EQ(tc->listCodeTerrain, "");
}

TEST_F(TrackTest, UpdateIndexRunTerrainSavesThePositionOrKeepsTheOldOne) {
    std::vector<Piece> pieces = SixPieces();
    for (auto& p : pieces) p.supportMenu = p.code != "A" && p.code != "B";
    // Both scenes hold the same codes, so what tells them apart in the saved data is the index 1.
    TerrainController* tc = Build(pieces, {{"A", "B", "C", "D", "E", "F"}, {"A", "B", "C", "D", "E", "F"}}, {0, 1});
    Modules::indexTypeTerrain = 1;
    Modules::indexRunTerrain = 2;
    tc->ResetTerrain();   // C D E F
    Modules::UpdateIndexRunTerrain();
    EXPECT_EQ(Modules::indexTypeTerrain, 1);
    EXPECT_EQ(Modules::indexRunTerrain, 2);
    EXPECT_EQ(Modules::pointRunTerrain, 0.0f);
    EXPECT_EQ(Modules::pointHeroTerrain, 0.0f);
    EXPECT_EQ(Modules::listCodeTerrain, "C;D;E;F");
    EXPECT_EQ(SaveLoadData::LoadData("SaveIndexTypeTerrain", true), "1");
    EXPECT_EQ(SaveLoadData::LoadData("SaveIndexRunTerrain", true), "2");
    EXPECT_EQ(SaveLoadData::LoadData("SaveCodeRunTerrain", true), "C;D;E;F");
    EXPECT_EQ(Modules::ParseThousandths(SaveLoadData::LoadData("SavePointRunTerrain", true)), 0.0f);
    EXPECT_EQ(Modules::ParseThousandths(SaveLoadData::LoadData("SavePointHeroTerrain", true)), 0.0f);

    // From A (no earlier piece supports the menu) nothing better is found: the old position stays.
    Modules::indexRunTerrain = 0;
    tc->ResetTerrain();
    Modules::UpdateIndexRunTerrain();
    // The 0 is the value written just above, while the preferences still hold "2". So nothing was
    // written on either side, and the old codes stay with the old position.
    EXPECT_EQ(Modules::indexRunTerrain, 0);
    EXPECT_EQ(Modules::listCodeTerrain, "C;D;E;F");
    EXPECT_EQ(SaveLoadData::LoadData("SaveIndexRunTerrain", true), "2");
    EXPECT_EQ(SaveLoadData::LoadData("SaveCodeRunTerrain", true), "C;D;E;F");
}

TEST_F(TrackTest, GameOverInABonusSceneRemembersTheStart) {
    TerrainController* tc = Build(SixPieces(), {{"A", "B", "C", "D", "E", "F"}, {"A", "B", "C", "D", "E", "F"}}, {0}, {1});
    Modules::indexRunTerrain = 3;
    tc->ResetTerrain();
    Modules::statusGame = StatusGame::bonusEffect;
    tc->SetBonusScene();
    Modules::statusGame = StatusGame::over;
    // Each field gets a value other than the start, so the zeros checked below must have been
    // written by the call.
    Modules::indexTypeTerrain = 1;
    Modules::indexRunTerrain = 5;
    Modules::pointRunTerrain = 2.5f;
    Modules::pointHeroTerrain = 1.5f;
    Modules::listCodeTerrain = "A;B";

    Modules::UpdateIndexRunTerrain();
    EXPECT_EQ(Modules::indexTypeTerrain, 0);
    EXPECT_EQ(Modules::indexRunTerrain, 0);
    EXPECT_EQ(Modules::pointRunTerrain, 0.0f);
    EXPECT_EQ(Modules::pointHeroTerrain, 0.0f);
    EXPECT_EQ(Modules::listCodeTerrain, "");
    EXPECT_EQ(SaveLoadData::LoadData("SaveIndexTypeTerrain", true), "0");
    EXPECT_EQ(SaveLoadData::LoadData("SaveIndexRunTerrain", true), "0");
}

TEST_F(TrackTest, RememberedTrackIsLaidAgainAfterAReset) {
    // Every piece may be replaced by another code of the scene.
    const Scene scene = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    std::vector<Piece> pieces;
    // The alternates lie 5 and 7 places further on, outside a window of four: A may become F or H.
    // The lengths run from 8 to 17, so a wrong piece would also shift the ones after it.
    for (size_t i = 0; i < scene.size(); ++i)
        pieces.push_back({scene[i], 8.0f + static_cast<float>(i), {scene[(i + 5) % 10], scene[(i + 7) % 10]}, 50});

    bool sawAlternate = false;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        eng::World::Get().Clear();
        ResetModules();
        eng::Random::InitState(static_cast<uint32_t>(100 + run));
        TerrainController* tc = Build(pieces, {scene});
        tc->ResetTerrain();
        Modules::statusGame = StatusGame::play;
        Modules::speedAddMoreUse = 25;
        // Each run lasts 97 frames longer than the one before, so the game ends at different
        // places on the track.
        for (int frame = 0; frame < 300 + 97 * run; ++frame) Frame();
        Modules::statusGame = StatusGame::over;
        // Twenty frames are enough for the slide of 13 steps to finish before the track is
        // remembered.
        for (int frame = 0; frame < 20; ++frame) Frame();

        const Codes remembered = LaidCodes(tc);
        Modules::UpdateIndexRunTerrain();
        const int oldest = Modules::indexRunTerrain;
        // A laid code that differs from the scene's code at its position can only be an alternate.
        for (size_t i = 0; i < remembered.size(); ++i)
            if (remembered[i] != scene[(static_cast<size_t>(oldest) + i) % scene.size()]) sawAlternate = true;

        Modules::statusGame = StatusGame::menu;
        // The flags of the finished game over are cleared by hand, as this test goes back to the
        // menu without the game's own restart.
        Modules::runGameOverEffect = false;
        Modules::getPointFirst = false;
        eng::Random::InitState(999);   // the replay must not depend on the dice
        tc->ResetTerrain();
        EXPECT_EQ(LaidCodes(tc), remembered);
        EXPECT_FLOAT_EQ(Z(tc->listShowTerrain[0]), 0.0f);
        ExpectContiguous(tc);
        // The four remembered codes are used up by the four pieces of the window, so later pieces
        // are chosen normally again.
        EXPECT_EQ(tc->listCodeTerrain, "");
    }
    // Without an alternate in any run, the comparisons above would pass even if the codes were not
    // remembered at all.
    EXPECT_TRUE(sawAlternate) << "the runs must include a remembered alternate";
}

// ---- creation and data errors -------------------------------------------------------------------

TEST_F(TrackTest, SecondControllerDestroysItself) {
    TerrainController* first = Build(SixPieces(), {{"A", "B", "C", "D", "E", "F"}});
    EXPECT_EQ(TerrainController::instance.get(), first);
    EXPECT_TRUE(first->gameObject()->dontDestroyOnLoad());

    // Held by a Ref because it turns false once the object is destroyed; a plain pointer could not
    // tell.
    eng::Ref<eng::GameObject> second = eng::World::Get().CreateGameObject("TerrainManager(Clone)");
    second->AddComponent<TerrainController>();
    Frame();
    EXPECT_FALSE(second) << "only one track for the whole process";
    EXPECT_EQ(TerrainController::instance.get(), first);
}

TEST_F(TrackTest, EmptyPoolSlotIsReportedOnceAndSkipped) {
    TerrainController* tc = Build(SixPieces(), {{"A", "B", "Z", "D", "E", "F"}});
    errors_.clear();   // the pool's own complaint about Z
    tc->ResetTerrain();
    // The empty slot uses up its place in the window, so three pieces are laid instead of four. D
    // follows B directly, at 15 + 10 + 20 = 45, and leaves no gap for Z.
    EXPECT_EQ(LaidCodes(tc), (Codes{"A", "B", "D"}));
    ExpectContiguous(tc);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("scene 0 position 2"), std::string::npos) << errors_[0];

    tc->ResetTerrain();
    EXPECT_EQ(errors_.size(), 1u) << "said once, not on every pass";
}

}  // namespace
