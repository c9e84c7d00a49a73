// The balloon flight and the bonus road on a hero built in code: a bare
// track controller (no pool) shows each scene change by its scene index,
// the bonus cover is a plain object with the game's own cover animator,
// and the power-up models hang on bones of the fixture's body.
#include <cmath>
#include <map>

#include "engine/anim/Animator.h"
#include "engine/core/Content.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/runner/ItemInformation.h"
#include "game/runner/PowerUpParts.h"
#include "game/screens/PanelShowUseItem.h"
#include "game/world/TerrainController.h"
#include "world/HeroFixture.h"

namespace {

// Drives the hero through balloon flights and bonus road rides by calling its item functions
// directly and stepping frames, then reads the outcome from the statics in Modules, the track's
// scene index and the hero's own flags. The ride helpers advance in stages, so a test can stop on
// the bonus road, act there, and then run on to the re-entry. Modules is shared by the whole
// process, so the totals, the booster cap and the flight times are kept in set-up and put back in
// tear-down.
class BalloonBonusTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        // Needed before the LoadAsset call below, which finds the cover's controller by a path
        // under this root.
        eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
        // Filled by position, so the order has to follow the members of Saved: the five counts
        // first, then the two flight times.
        saved_ = {Modules::totalKey, Modules::totalSkis, Modules::totalScoreBooster, Modules::totalCoin,
                  Modules::maxScorebooster, Modules::timeUseRocket, Modules::timeUseCable};
        Modules::totalKey = Modules::totalSkis = Modules::totalScoreBooster = Modules::totalCoin = 0;
        Modules::runAffterDownBonus = false;
        Modules::allowUseHoverbike = true;
        MakeHero();
        // Bare objects stand in for the bones that the templates below name as the place to hang
        // on.
        for (const char* bone : {"Body", "BoneSkis"}) W().CreateGameObject(bone, hero->gameObject());
        hero->ReStart();
        Frames(2);
        // Drops any delayed call still pending from the restart, so that none fires in the middle
        // of a test.
        hero->CancelInvoke();
        hero->balloonHeight = 20;
        hero->speedBalloonFly = 10;   // 20 a second with numSpeedAct 2: a second up
        hero->timeFlying = 0.5f;
        hero->speedJumpBonus = hero->speedJumpRocket = hero->speedJumpCable = 10;   // the game's character's pace

        // The track: one normal scene swapped for the other shows as 0 -> 1.
        eng::GameObject* tracks = W().CreateGameObject("TerrainManager");
        track = tracks->AddComponent<TerrainController>();
        track->listIndexScenesNormal = {0, 1};
        track->indexScenesNow = 0;
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Warning) warnings.emplace_back(line);
        });   // the pool-less track's errors are expected here

        // The HUD's timer panels and the cover.
        Modules::containMesItems = W().CreateGameObject("ContainMesItems");
        eng::GameObject* panel = W().CreateGameObject("PanelTemplate");
        panel->SetActive(false);
        W().CreateGameObject("Icon", panel)->AddComponent<eng::ui::Image>();
        W().CreateGameObject("RunTime", panel)->AddComponent<eng::ui::Image>();
        W().CreateGameObject("Number", panel)->AddComponent<eng::ui::Text>();
        Modules::panelShowEatItemsRight = panel;
        cover = W().CreateGameObject("PanelBGEffectBonus");
        cover->SetActive(false);
        cover->AddComponent<eng::Animator>()->controller =
            eng::Content::LoadAsset<eng::AnimatorController>("anim/controllers/bonus_cover");
        Modules::panelBGEffectBonus = cover;

        Modules::Parachute = Template("ParachuteTemplate", "Body");
        Modules::itemRocket = Template("RocketTemplate", "Body");
        Modules::itemCable = Template("CableTemplate", "BoneSkis");
        hero->mySkis = Template("SkisTemplate", "BoneSkis");
    }
    void TearDown() override {
        Modules::totalKey = saved_.key;
        Modules::totalSkis = saved_.skis;
        Modules::totalScoreBooster = saved_.booster;
        Modules::totalCoin = saved_.coin;
        Modules::maxScorebooster = saved_.boosterCap;
        Modules::timeUseRocket = saved_.rocket;
        Modules::timeUseCable = saved_.cable;
        Modules::runAffterDownBonus = false;
        // A static reference left set would carry over into the next test.
        for (auto* ref : {&Modules::containMesItems, &Modules::panelShowEatItemsRight, &Modules::Parachute,
                          &Modules::itemRocket, &Modules::itemCable})
            ref->reset();
        HeroTest::TearDown();
    }

    eng::GameObject* Template(const std::string& name, const std::string& bone) {
        // The name differs from the one the tests ask for: RocketTemplate here, Rocket under the
        // hero. Finding Rocket there shows that a model was really put on.
        eng::GameObject* t = W().CreateGameObject(name);
        t->SetActive(false);
        t->AddComponent<ItemAddHero>()->setupItem.push_back(
            SetupItemBody{"N01", bone, eng::Vec3{0, 0.5f, 0}, eng::Vec3{}, eng::Vec3{1, 1, 1}});
        return t;
    }
    eng::GameObject* Model(const std::string& name) const { return Modules::GetChildObject(hero->gameObject(), name); }
    // Gives the first listed panel of this kind, or null when there is none, which the tests take
    // as the sign that a timer panel has closed.
    PanelShowUseItem* PanelOf(TypeItems kind) const {
        std::vector<PanelShowUseItem*> panels;
        PanelShowUseItem::Panels(panels);
        for (PanelShowUseItem* p : panels)
            if (p->codeItemNow == kind) return p;
        return nullptr;
    }
    float Y() const { return hero->gameObject()->position().y; }
    eng::Vec3 P() const { return hero->gameObject()->position(); }

    // A balloon pickup touched as the physics step reports it.
    void TouchBalloon(float x) {
        eng::GameObject* item = W().CreateGameObject("Balloon");
        // Stays inactive until its parts are in place, so the world does not meet a half-built
        // pickup.
        item->SetActive(false);
        item->SetPosition(eng::Vec3{x, 0, 0});
        item->layer = eng::Layers::NameToLayer("ZKT-Item");
        auto* trigger = item->AddComponent<eng::SphereCollider>();
        trigger->isTrigger = true;
        item->AddComponent<ItemInformation>()->typeItem = TypeItems::balloon;
        W().CreateGameObject("Mesh", item);
        item->SetActive(true);
        hero->OnTriggerEnter(trigger);
    }
    // Frames until the balloon has come down again and running resumed.
    int FlyBalloonThrough() {
        // A flight that never ends stops at the limit of 20 seconds without failing here, so a
        // caller that depends on the landing checks the status itself.
        return FramesUntil([&] { return Modules::statusGame == StatusGame::play; }, 64 * 20);
    }
    // Up to the apex of the launch, under the full cover, and down onto the bonus road.
    void RideOntoTheBonusRoad() {
        hero->RunFunctionItem(TypeItems::roadBonus, 0, false);
        ASSERT_EQ(Modules::statusGame, StatusGame::bonusEffect);
        // A count equal to the limit means the condition never came true, which is why the limit
        // appears twice.
        ASSERT_LT(FramesUntil([&] { return hero->hideMeshBonus; }, 64 * 5), 64 * 5)
            << "the cover never came: height " << Y() << ", rising " << hero->mesStartJump << ", cover "
            << cover->activeSelf() << " " << cover->GetComponent<eng::Animator>()->currentStateName();
        // The test plays the track's part here, and the very next frame must answer by going back
        // to play.
        Modules::startBonusRoad = true;   // what the track says once the bonus road has run in
        Frames(1);
        ASSERT_EQ(Modules::statusGame, StatusGame::play);
        // Height alone is not enough, since a falling hero passes 0.5 before touching down; the
        // jump must be done and the fall over as well.
        ASSERT_LT(FramesUntil([&] { return hero->doneJumpHero && !hero->checkFalling && Y() < 0.5f; }, 64 * 5),
                  64 * 5)
            << "never landed on the bonus road";
        ASSERT_TRUE(Modules::useBonus);
    }
    // Until the end effect is over and the hero is back on the normal track.
    int FramesToReEntry() {
        // The status alone would already be met on the bonus road, where it is also play while
        // useBonus is still true.
        return FramesUntil([&] { return !Modules::useBonus && Modules::statusGame == StatusGame::play; }, 64 * 5);
    }

    TerrainController* track = nullptr;
    eng::GameObject* cover = nullptr;

private:
    struct Saved {
        int key, skis, booster, coin, boosterCap;
        eng::Vec2 rocket, cable;
    } saved_{};
};

// ---------------------------------------------------------------------------
// Balloon

TEST_F(BalloonBonusTest, TheBalloonSwapsTheSceneOnceAndHangsTimeFlyingAtTheTopWhateverTheClimbTook) {
    struct Row { float height, speed, timeFlying; };
    // The climb time varies apart from the hang. At twice the set speed, 20 up at 10 takes 1 s, 20
    // at 40 a quarter of a second, 40 at 5 takes 4 s and 30 at 10 takes 1.5 s, yet each hang must
    // last its own timeFlying.
    const Row rows[] = {{20, 10, 0.5f}, {20, 40, 0.5f}, {40, 5, 1.0f}, {30, 10, 0.25f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "height " << r.height << ", speed " << r.speed << ", hang " << r.timeFlying);
        hero->balloonHeight = r.height;
        hero->speedBalloonFly = r.speed;
        hero->timeFlying = r.timeFlying;
        // Read anew for each row, because the scene is not put back between rows: the first goes
        // from 0 to 1, the second from 1 to 0.
        const int sceneBefore = track->indexScenesNow;
        hero->RunFunctionItem(TypeItems::balloon, 0, false);
        EXPECT_EQ(Modules::statusGame, StatusGame::flyScene);
        ASSERT_LT(FramesUntil([&] { return hero->isFlying; }), 2000);
        // The last step of the climb has to stop at the height itself and not overshoot it,
        // whatever the speed.
        EXPECT_FLOAT_EQ(Y(), r.height);
        EXPECT_NE(track->indexScenesNow, sceneBefore) << "swapped on arrival";
        const int swapped = track->indexScenesNow;
        int hang = 1;   // the arrival frame counts
        // The bound of 1000 ends the loop if the flag never drops, and the count below then fails.
        while (hero->mesFlyBalloon && hang < 1000) {
            Frames(1);
            ++hang;
            EXPECT_EQ(track->indexScenesNow, swapped) << "swapped again at frame " << hang << " of the hang";
        }
        // Rounded up, as a hang that runs out inside a frame lasts to the end of that frame. At 64
        // frames a second, 0.5 s is 32 frames and 0.25 s is 16.
        EXPECT_EQ(hang, static_cast<int>(std::ceil(r.timeFlying / kFrame)));
        EXPECT_TRUE(hero->checkFalling);
        EXPECT_FALSE(hero->isFlying);
        FlyBalloonThrough();
        EXPECT_EQ(Modules::statusGame, StatusGame::play);
        EXPECT_EQ(track->indexScenesNow, swapped) << "nothing swaps on the way down";
        EXPECT_NEAR(Y(), 0, 0.1f);
        // Lets the run settle before the next row takes a new balloon.
        Frames(10);
    }
}

TEST_F(BalloonBonusTest, WithNoHangTheDropStartsInTheFrameTheHeightIsReachedAfterTheSwap) {
    // With a hang of zero, the frame that reaches the top has to do the arrival, the swap and the
    // start of the drop all at once.
    hero->timeFlying = 0;
    hero->RunFunctionItem(TypeItems::balloon, 0, false);
    // Waits for the flag first; the climb loop below would otherwise end at once and check
    // nothing.
    ASSERT_LT(FramesUntil([&] { return hero->mesFlyBalloon; }), 200);
    float before = Y();
    // Keeps the height of one frame earlier, so the checks after the loop show that the last frame
    // went from below the top to the top, with no frame spent hanging.
    while (Y() < hero->balloonHeight && hero->mesFlyBalloon) {
        before = Y();
        Frames(1);
    }
    ASSERT_LT(before, hero->balloonHeight);
    EXPECT_FLOAT_EQ(Y(), hero->balloonHeight) << "the frame that reached the top";
    EXPECT_FALSE(hero->mesFlyBalloon) << "already dropping";
    EXPECT_TRUE(hero->checkFalling);
    EXPECT_EQ(track->indexScenesNow, 1) << "swapped first";
    // Gravity on and kinematic off mean that physics moves the hero from here on.
    EXPECT_TRUE(body->useGravity);
    EXPECT_FALSE(body->isKinematic);
}

TEST_F(BalloonBonusTest, ABalloonTakenInAFlightEndsItAndTheParachuteStaysUntilRunningResumes) {
    struct Row { TypeItems flight; const char* model; bool* flag; };
    const Row rows[] = {{TypeItems::jetpack, "Rocket", &Modules::useRocket},
                        {TypeItems::hoverbike, "Cable", &Modules::useCable}};
    // Both times are set high, so it is the balloon that ends the flight and not its own timer.
    Modules::timeUseRocket = Modules::timeUseCable = eng::Vec2{10, 10};
    for (const Row& r : rows) {
        SCOPED_TRACE(eng::EnumName(r.flight));
        hero->RunFunctionItem(r.flight, 0, false);
        Frames(40);
        ASSERT_TRUE(*r.flag);
        ASSERT_NE(PanelOf(r.flight), nullptr);
        ASSERT_GT(Y(), 2.0f);

        hero->RunFunctionItem(TypeItems::balloon, 0, false);
        EXPECT_FALSE(*r.flag);
        EXPECT_EQ(Model(r.model), nullptr);
        EXPECT_NE(Model("Parachute"), nullptr);
        EXPECT_TRUE(Modules::allowUseHoverbike);
        EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f);
        // The panel is given 20 ticks to close, while the model and the flag had to be gone at
        // once.
        for (int i = 0; i < 20; ++i) W().Tick(eng::Time::fixedDeltaTime);
        EXPECT_EQ(PanelOf(r.flight), nullptr) << "its timer panel closed";

        // Up, the hang, down, the landing clip: the parachute all along.
        bool landed = false;
        // The parachute is checked before each step, so a gap of a single frame fails too. The
        // landing clip is noted along the way because it is already over when the loop ends.
        while (Modules::statusGame == StatusGame::flyScene) {
            ASSERT_NE(Model("Parachute"), nullptr) << "lost at height " << Y() << ", clip " << hero->CurrentAnimationName;
            landed = landed || hero->mesAniRunNow == TypeAniRun::balloonDown;
            Frames(1);
        }
        EXPECT_TRUE(landed) << "balloonDown played";
        EXPECT_EQ(Modules::statusGame, StatusGame::play);
        EXPECT_EQ(hero->CurrentAnimationName, "Free-Run");
        // The parachute may go one frame after running resumes, so the check waits for that frame.
        Frames(1);
        EXPECT_EQ(Model("Parachute"), nullptr) << "gone once running resumed";
        Frames(30);
    }
}

TEST_F(BalloonBonusTest, AHoverboardRidesAlongHiddenAndIsShownAgainWhenRunningResumes) {
    // One in stock, so that UseSkis has a hoverboard to spend.
    Modules::totalSkis = 1;
    hero->UseSkis();
    Frames(40);
    ASSERT_TRUE(Modules::useSkis);
    eng::GameObject* board = Model("Skis");
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->activeSelf());

    hero->RunFunctionItem(TypeItems::balloon, 0, false);
    EXPECT_FALSE(board->activeSelf());
    // The height bound is a way out of a climb that never stops; the flight itself tops out at 20.
    while (Modules::statusGame == StatusGame::flyScene && Y() < 200) {
        // In use and hidden at the same time: useSkis has to stay true through the flight, or
        // there would be no ride to show again at its end.
        EXPECT_TRUE(Modules::useSkis);
        EXPECT_FALSE(board->activeSelf());
        Frames(1);
    }
    EXPECT_TRUE(Modules::useSkis);
    EXPECT_TRUE(board->activeSelf());
    EXPECT_EQ(hero->typeAniRun, TypeAniRun::runSkis);
}

TEST_F(BalloonBonusTest, TheTakenBalloonGoesUpWithTheHeroAndStaysBehindWhereItCameDown) {
    // Off the lane's centre on purpose of the check: lanes lie 5 apart, so a pickup at 4.6 must
    // count as lane 1 and put the hero at x = 5.
    TouchBalloon(4.6f);
    // The reference turns false once its object is destroyed, which is how the last check sees the
    // balloon go.
    eng::Ref<eng::GameObject> balloon = hero->myHotAirBalloon;
    ASSERT_TRUE(balloon);
    EXPECT_EQ(balloon->parent(), hero->gameObject());
    auto* collider = balloon->GetComponent<eng::Collider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_FALSE(collider->enabled()) << "a copy with its volume off picks nothing up";
    EXPECT_EQ(hero->numberLaneOld, 1);
    EXPECT_FLOAT_EQ(P().x, 5.0f);

    FlyBalloonThrough();
    ASSERT_TRUE(balloon);
    EXPECT_NE(balloon->parent(), hero->gameObject()) << "left on the ground it landed on";
    EXPECT_NE(balloon->parent(), nullptr);
    // Three seconds of 64 frames, with 8 frames of slack.
    Frames(64 * 3 + 8);
    EXPECT_FALSE(balloon) << "gone 3 s after the landing";
}

TEST_F(BalloonBonusTest, ABalloonTakenSoonAfterALandingReplacesTheOldOneAndKeepsItsOwn) {
    // The first landing leaves a balloon whose removal is due 3 s later, and the second is taken
    // well before that. A removal that went by myHotAirBalloon when it fired, and not by the
    // balloon it was meant for, would take the new one.
    TouchBalloon(0);
    FlyBalloonThrough();
    eng::Ref<eng::GameObject> first = hero->myHotAirBalloon;
    ASSERT_TRUE(first);
    Frames(10);
    TouchBalloon(0);
    Frames(1);
    EXPECT_FALSE(first) << "the one left behind goes at once";
    eng::Ref<eng::GameObject> second = hero->myHotAirBalloon;
    ASSERT_TRUE(second);
    // The first landing's clean-up is due in the middle of this flight.
    Frames(64 * 3);
    // The flight must still be on at this point, or a missing balloon would say nothing about the
    // old clean-up.
    ASSERT_EQ(Modules::statusGame, StatusGame::flyScene);
    EXPECT_TRUE(second) << "the balloon in use vanished";
    EXPECT_EQ(second->parent(), hero->gameObject());
}

TEST_F(BalloonBonusTest, ACrashSoonAfterALandingStillTakesAwayTheBalloonLeftBehind) {
    TouchBalloon(0);
    FlyBalloonThrough();
    eng::Ref<eng::GameObject> left = hero->myHotAirBalloon;
    ASSERT_TRUE(left);
    hero->ColliderWithBarrier(TypeFalling::front);   // the crash cancels the hero's delayed steps
    Frames(1);
    EXPECT_FALSE(left) << "it would ride on with its track piece into the next run";

    // A continue does not carry a flight over.
    Modules::statusGame = StatusGame::play;
    // Set by hand as if the hero were in mid-flight, so that the restart has something to clear.
    hero->mesFlyBalloon = hero->isFlying = true;
    hero->ReStart();
    EXPECT_FALSE(hero->mesFlyBalloon);
    EXPECT_FALSE(hero->isFlying);
}

// ---------------------------------------------------------------------------
// Bonus road

TEST_F(BalloonBonusTest, TheLaunchHoldsTheHeroHiddenUnderTheCoverUntilTheRoadHasRunIn) {
    // Starts in the left lane with a magnet running, so the launch has something to undo: the
    // power-up must end and the hero must move from x = -5 to lane 0 at x = 0.
    Modules::useMagnet = true;
    hero->typeAniRun = TypeAniRun::runMagnet;
    hero->gameObject()->SetPosition(eng::Vec3{-5, 0, 0});
    hero->numberLaneOld = hero->numberLaneNew = -1;
    hero->RunFunctionItem(TypeItems::roadBonus, -5, false);
    EXPECT_TRUE(Modules::useBonus);
    EXPECT_FALSE(Modules::useMagnet) << "the bonus road ends every power-up";
    EXPECT_FALSE(Modules::allowUseHoverbike);
    EXPECT_EQ(hero->CurrentAnimationName, "runBonus");
    EXPECT_TRUE(cover->activeSelf());

    ASSERT_LT(FramesUntil([&] { return hero->hideMeshBonus; }, 64 * 3), 64 * 3);
    EXPECT_FALSE(hero->myCollider->activeSelf()) << "hidden under the cover";
    EXPECT_EQ(hero->numberLaneOld, 0);
    EXPECT_FLOAT_EQ(P().x, 0);
    // Two seconds go by with startBonusRoad still false; the hero may not come down on time alone.
    Frames(64 * 2);
    EXPECT_FLOAT_EQ(Y(), hero->jumpBonusHeight) << "held up there";
    EXPECT_EQ(Modules::statusGame, StatusGame::bonusEffect);

    Modules::startBonusRoad = true;
    Frames(1);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    // The flag is used up by the release. Left true, it would let the next launch go before its
    // road had run in.
    EXPECT_FALSE(Modules::startBonusRoad);
    EXPECT_TRUE(hero->myCollider->activeSelf());
    EXPECT_FALSE(hero->hideMeshBonus);
    FramesUntil([&] { return hero->doneJumpHero && !hero->checkFalling && Y() < 0.5f; });
    EXPECT_TRUE(Modules::useBonus);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
}

TEST_F(BalloonBonusTest, ACrashOrAFallEndsTheBonusRoadNotTheRunAndTheHeroComesBackInTheMiddleLane) {
    struct Row { const char* how; int lane; };
    const Row rows[] = {{"crash", -1}, {"crash", 1}, {"fall", -1}, {"fall", 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.how << " in lane " << r.lane);
        RideOntoTheBonusRoad();
        hero->numberLaneOld = hero->numberLaneNew = r.lane;
        // The position has to agree with the lane, so lane -1 stands at x = -5. A fall is set up
        // by placing the hero at -5.5, below the track, and one frame is enough for it to be
        // noticed.
        hero->gameObject()->SetPosition(eng::Vec3{5.0f * r.lane, std::string(r.how) == "fall" ? -5.5f : 0.0f, 0});
        if (std::string(r.how) == "crash") hero->ColliderWithBarrier(TypeFalling::front);
        else Frames(1);
        EXPECT_EQ(Modules::statusGame, StatusGame::bonusEffect);
        EXPECT_TRUE(hero->overBonusRoad);
        // The clip tells the two causes apart, while the status and the flag above are the same
        // for both.
        EXPECT_EQ(hero->CurrentAnimationName, std::string(r.how) == "crash" ? "die" : "fallNormal");
        const int frames = FramesToReEntry();
        ASSERT_LT(frames, 64 * 5);
        EXPECT_FALSE(hero->overBonusRoad);
        EXPECT_TRUE(Modules::allowUseHoverbike);
        EXPECT_EQ(hero->numberLaneOld, 0);
        EXPECT_NEAR(P().x, 0, 1e-4f);
        // The margin of 1 leaves room for what the hero has already dropped by the time the wait
        // ends.
        EXPECT_GT(Y(), hero->jumpCableHeight - 1.0f) << "dropped in from up high";
        EXPECT_TRUE(hero->checkFalling);
        EXPECT_EQ(track->indexScenesNow, 1) << "back on a normal scene";
        // Lands and runs on: the run never ended.
        Frames(64 * 3);
        EXPECT_EQ(Modules::statusGame, StatusGame::play);
        EXPECT_NEAR(Y(), 0, 0.1f);
        // Put back by hand, so the next row's scene change shows as 0 to 1 again.
        track->indexScenesNow = 0;
    }
}

TEST_F(BalloonBonusTest, ASecondEndDuringTheEndEffectIsIgnored) {
    RideOntoTheBonusRoad();
    // This end plays the die clip; the two further calls below must neither change the clip nor
    // start another re-entry.
    hero->SetDownBonusRoad(1);
    ASSERT_EQ(hero->CurrentAnimationName, "die");
    Frames(3);
    hero->SetDownBonusRoad(0);   // e.g. still falling after the crash
    hero->SetDownBonusRoad(2);
    EXPECT_EQ(hero->CurrentAnimationName, "die");
    FramesToReEntry();
    // With two scenes in the list, a second change would have gone back to 0.
    EXPECT_EQ(track->indexScenesNow, 1) << "one re-entry, one scene change";
    // One more second, in case a second re-entry were still waiting on a delay.
    Frames(64);
    EXPECT_EQ(track->indexScenesNow, 1);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
}

TEST_F(BalloonBonusTest, TheRewardBoxDrawsHoverboardsTwiceAsOftenAsKeysOrBoosters) {
    // Kind 2 fills two of the four slots, so an even draw over the slots gives it half of the
    // boxes and kinds 1 and 3 a quarter each.
    EXPECT_EQ(std::vector<int>(std::begin(HeroController::kBonusBoxKinds), std::end(HeroController::kBonusBoxKinds)),
              (std::vector<int>{1, 2, 3, 2}));
    std::map<int, int> seen;
    constexpr int kDraws = 8000;
    // A fixed run of seeds makes the counts repeatable, and it tests the first draw after seeding,
    // which is also what the next test relies on.
    for (int seed = 0; seed < kDraws; ++seed) {
        eng::Random::InitState(seed);
        ++seen[HeroController::DrawBonusBoxKind()];
    }
    EXPECT_EQ(seen.size(), 3u);
    for (const auto& [kind, n] : seen) {
        const double expected = kind == 2 ? kDraws / 2.0 : kDraws / 4.0;
        // Of 8000 draws kind 2 should get about 4000 and the others about 2000 each, give or take
        // 240.
        EXPECT_NEAR(n, expected, kDraws * 0.03) << "kind " << kind;
    }
}

TEST_F(BalloonBonusTest, TheRewardBoxPaysOnlyOnTheBonusRoad) {
    // Off the road: only its event.
    hero->RunFunctionItem(TypeItems::boxBonus, 0, false);
    EXPECT_EQ(Modules::totalKey + Modules::totalSkis + Modules::totalScoreBooster + Modules::totalCoin, 0);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_FALSE(hero->overBonusRoad);

    // On it, by the kind each seed draws: 3 keys, 3 hoverboards, or 8 score
    // boosters (for a full hoverboard shelf too), or 5000 coins when the
    // boosters would pass their cap.
    struct Row { unsigned seed; int skisBefore, boosterCap; };
    // One below the maximum: three more would make it the maximum plus 2, so they do not fit.
    const int full = Modules::maxHoverboard - 1;
    // The caps of 100 and 7 lie on either side of the 8 boosters a box pays, so the same seeds run
    // once with room for them and once without.
    const Row rows[] = {{1, 0, 100}, {2, 0, 100}, {3, 0, 100}, {4, 0, 100}, {5, full, 100}, {6, full, 100},
                        {1, 0, 7}, {2, 0, 7}, {3, 0, 7}, {4, 0, 7}, {5, full, 7}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "seed " << r.seed << ", hoverboards " << r.skisBefore << ", booster cap "
                                        << r.boosterCap);
        RideOntoTheBonusRoad();
        // Cleared after the ride, so that the totals below hold what the box paid and nothing from
        // the way there.
        Modules::totalKey = Modules::totalScoreBooster = Modules::totalCoin = 0;
        Modules::totalSkis = r.skisBefore;
        Modules::maxScorebooster = r.boosterCap;
        // Seeded twice with the same number: the first draw tells the test which kind is due, and
        // the second seeding rewinds the generator so that the box draws that kind again.
        eng::Random::InitState(r.seed);
        const int kind = HeroController::DrawBonusBoxKind();
        eng::Random::InitState(r.seed);
        hero->RunFunctionItem(TypeItems::boxBonus, 0, false);
        const bool shelfFull = r.skisBefore + 3 > Modules::maxHoverboard;
        // Kind 2 with a full shelf falls through to boosters, and boosters over the cap to coins.
        // With the shelf full and a cap of 7, a draw of 2 therefore leaves the hoverboards as they
        // were, adds no boosters and pays 5000 coins.
        const bool boosters = kind == 3 || (kind == 2 && shelfFull);
        // The stock was set to 0 above, so the 8 can be held against the cap alone.
        const bool boostersFit = 8 <= r.boosterCap;
        EXPECT_EQ(Modules::totalKey, kind == 1 ? 3 : 0);
        EXPECT_EQ(Modules::totalSkis, r.skisBefore + (kind == 2 && !shelfFull ? 3 : 0));
        EXPECT_EQ(Modules::totalScoreBooster, boosters && boostersFit ? 8 : 0);
        EXPECT_EQ(Modules::totalCoin, boosters && !boostersFit ? 5000 : 0);
        EXPECT_EQ(Modules::statusGame, StatusGame::bonusEffect);
        EXPECT_EQ(hero->CurrentAnimationName, "idleMenu");
        // Taking the box ends the ride, so each row waits for the re-entry and then for two
        // seconds of running before the next launch.
        FramesToReEntry();
        Frames(64 * 2);
        track->indexScenesNow = 0;
    }
}

}  // namespace
