// The run lifecycle: reset, continues, game over, the video reward, and the
// shared sound, step-count, child and layer helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphics.h"
#include "game/runner/BarrierController.h"
#include "game/runner/BarrierInformation.h"
#include "game/runner/HeroController.h"
#include "game/runner/ItemInformation.h"
#include "game/state/GameConstants.h"
#include "game/world/HighItemsController.h"
#include "state/StateFixture.h"

namespace {

// These registrations are static and outlive a test, while the objects they point to go with the
// world. Emptying them keeps one test's hero, panels or sound players from being picked up by the
// next.
void ForgetRegisteredObjects() {
    Modules::mainCharacter.reset();
    Modules::audioSource.clear();
    Modules::audioParReborn.reset();
    Modules::parReborn.reset();
    Modules::poolOthers.reset();
    Modules::panelHighScoreNow.reset();
    Modules::panelBonus.reset();
    Modules::panelBGEffectBonus.reset();
    Modules::panelTextEffectBonus.reset();
    Modules::panelGameGuide.reset();
    Modules::containButtonBuy.reset();
    Modules::containMesItems.reset();
    Modules::textXPointPlay.reset();
}

// Gives each test an empty world, known run values and a silent log on top of the saved state from
// StateTest. Tests build just the objects they need and register them in Modules, so whatever is
// not registered also exercises the paths for a missing object.
class ModulesRunTest : public statetest::StateTest {
protected:
    // The order matters: the base fixture comes first, Launch then loads the saved state, and the
    // world and registrations are emptied before ResetGame, which acts on registered panels and
    // pools. The values assigned last start from the same point in each test, whatever an earlier
    // one left in the statics.
    void SetUp() override {
        StateTest::SetUp();
        Launch();   // the save layer's key is the device's from here on
        W().Clear();
        ForgetRegisteredObjects();
        oldSink_ = eng::Log::SetSink([](eng::LogLevel, std::string_view) {});   // bare heroes warn of their clips
        Modules::ResetGame();
        Modules::volumeAction = 1;
        Modules::rangeReborn = 100;
        Modules::totalKey = 0;
        Modules::isTrialStart = false;
        Modules::itemBonusViewAds = "Skis";
        Modules::oldTimePlayCoin = 0;
    }
    // The world goes before the registrations and the log sink is put back afterwards, so anything
    // logged while objects are destroyed stays quiet. The base fixture is torn down last because
    // it was set up first.
    void TearDown() override {
        W().Clear();
        ForgetRegisteredObjects();
        eng::Log::SetSink(oldSink_);
        StateTest::TearDown();
    }

    static eng::World& W() { return eng::World::Get(); }

    // Registers the new object as the main character, replacing any earlier one. The world owns
    // the hero, so the returned pointer is good until the world is cleared.
    static HeroController* MakeHero(const eng::Vec3& at) {
        eng::GameObject* o = W().CreateGameObject("Hero");
        o->SetPosition(at);
        auto* hero = o->AddComponent<HeroController>();
        Modules::mainCharacter = o;
        return hero;
    }

    // A one-second silent clip; the sources keep time without a device.
    eng::AudioClip* MakeClip(const std::string& name) {
        auto clip = std::make_unique<eng::AudioClip>();
        clip->assetName = name;
        clip->SetSamples(std::vector<float>(eng::AudioClip::kSampleRate, 0.0f), 1);
        // The fixture owns the clip. Growing the vector moves the owning pointers and not the
        // clips, so pointers returned earlier stay valid.
        clips_.push_back(std::move(clip));
        return clips_.back().get();
    }

    // Appends to Modules::audioSource in index order, which is the order PlayAudioClipFree
    // searches. The same pointers are returned so a test can see which player was chosen.
    static std::vector<eng::AudioSource*> MakePool(int n) {
        std::vector<eng::AudioSource*> pool;
        eng::GameObject* holder = W().CreateGameObject("Sounds");
        for (int i = 0; i < n; ++i) {
            auto* s = W().CreateGameObject("Source" + std::to_string(i), holder)->AddComponent<eng::AudioSource>();
            pool.push_back(s);
            Modules::audioSource.emplace_back(s);
        }
        return pool;
    }

    // An obstacle collider at depth z that is its own group.
    static BarrierInformation* MakeObstacle(const std::string& name, float z) {
        eng::GameObject* group = W().CreateGameObject(name);
        group->SetPosition(eng::Vec3{0, 0, z});
        group->AddComponent<eng::BoxCollider>();
        // parentBarrier is left unset, so clearing the obstacle switches off this very object. A
        // test that wants a larger group sets it afterwards.
        return group->AddComponent<BarrierInformation>();
    }

    // startNow is switched on so that a reset by the area clearing can be seen as it going false.
    static ItemInformation* MakeItem(TypeItems kind, float z) {
        eng::GameObject* o = W().CreateGameObject(eng::EnumName(kind));
        o->SetPosition(eng::Vec3{0, 0, z});
        o->AddComponent<eng::BoxCollider>()->isTrigger = true;
        auto* item = o->AddComponent<ItemInformation>();
        item->typeItem = kind;
        item->startNow = true;
        return item;
    }

private:
    eng::Log::Sink oldSink_;
    // Outlives TearDown, where the sources and registrations that point at these clips are let go
    // first.
    std::vector<std::unique_ptr<eng::AudioClip>> clips_;
};

// ---- continues ---------------------------------------------------------------------------------

TEST_F(ModulesRunTest, PaidContinuesCost124AndAVideoContinueInBetweenDoesNotRaiseThePrice) {
    // x = 5 is away from the middle lane, so the move back to x = 0 shows up.
    HeroController* hero = MakeHero(eng::Vec3{5, 2, 0});
    // Eight keys pay for 1 + 2 + 4 and leave 1, too few for the next price of 8.
    Modules::totalKey = 8;

    // The price doubles with timeSaveMe: 1 key at 0, 2 at 1, 4 at 2 and 8 at 3. A video continue
    // leaves timeSaveMe as it was, which is why it does not raise the price.
    struct Step {
        const char* what;
        bool video;
        bool continues;
        int keysAfter;
        int timeSaveMeAfter;
    };
    // The rows depend on their order, because totalKey and timeSaveMe carry over from one to the
    // next.
    const Step steps[] = {
        {"first paid continue: 1 key", false, true, 7, 1},
        {"video continue: free, price stays", true, true, 7, 1},
        {"second paid continue: 2 keys", false, true, 5, 2},
        {"third paid continue: 4 keys", false, true, 1, 3},
        {"fourth would cost 8: refused", false, false, 1, 3},
    };
    for (const Step& s : steps) {
        // The crashed run as the save-me dialog finds it.
        Modules::statusGame = StatusGame::over;
        // These are the opposite of what a continue leaves behind, so the checks below fail if it
        // skips one of them. They are set again per row because a successful continue changes
        // them.
        Modules::distanceEnemy = 0;
        Modules::speedAddMoreUse = 0;
        Modules::useMagnet = Modules::useSkis = true;
        Modules::runGameOverEffect = Modules::getPointFirst = true;
        hero->statusHero = StatusHero::fallA;
        hero->gameObject()->SetPosition(eng::Vec3{5, 2, 0});

        // RebornWithVideo is called without using a result, so the video row keeps this true to
        // match its expected outcome.
        bool result = true;
        if (s.video) Modules::RebornWithVideo();
        else result = Modules::HandleReborn();

        EXPECT_EQ(result, s.continues) << s.what;
        EXPECT_EQ(Modules::totalKey, s.keysAfter) << s.what;
        EXPECT_EQ(Modules::timeSaveMe, s.timeSaveMeAfter) << s.what;
        if (s.continues) {
            EXPECT_EQ(Modules::statusGame, StatusGame::play) << s.what;
            EXPECT_EQ(Modules::distanceEnemy, 2) << s.what;
            EXPECT_EQ(Modules::speedAddMoreUse, 1.0f) << s.what;
            EXPECT_FALSE(Modules::useMagnet || Modules::useSkis) << s.what;
            EXPECT_FALSE(Modules::runGameOverEffect || Modules::getPointFirst) << s.what;
            EXPECT_EQ(hero->statusHero, StatusHero::run) << s.what;
            EXPECT_EQ(hero->gameObject()->position().x, 0.0f) << s.what << ": back on the middle lane";
        } else {
            // Too few keys: nothing at all changes.
            EXPECT_EQ(Modules::statusGame, StatusGame::over) << s.what;
            EXPECT_EQ(Modules::distanceEnemy, 0) << s.what;
            // The two power-up flags were set together above; one still being on, along with the
            // game-over effect, shows that a refusal happens before any cleanup.
            EXPECT_TRUE(Modules::useMagnet && Modules::runGameOverEffect) << s.what;
            EXPECT_EQ(hero->statusHero, StatusHero::fallA) << s.what;
            EXPECT_EQ(hero->gameObject()->position().x, 5.0f) << s.what;
        }
    }

    // The keys paid are saved at once.
    Reopen();
    // Stands in for a restart: the total loaded from the store must match the one key left after
    // the refused continue.
    Launch();
    EXPECT_EQ(Modules::totalKey, 1);
}

TEST_F(ModulesRunTest, ANewRunStartsThePriceAtOneKeyAgain) {
    MakeHero(eng::Vec3{0, 0, 0});
    // Exactly enough for the first two prices, 1 + 2.
    Modules::totalKey = 3;
    Modules::statusGame = StatusGame::over;
    ASSERT_TRUE(Modules::HandleReborn());   // 1 key
    Modules::statusGame = StatusGame::over;
    ASSERT_TRUE(Modules::HandleReborn());   // 2 keys
    EXPECT_EQ(Modules::totalKey, 0);

    // Puts timeSaveMe back to 0. Without it the third continue would cost 4 and the single key
    // given next would be refused.
    Modules::ResetGame();
    Modules::totalKey = 1;
    Modules::statusGame = StatusGame::over;
    EXPECT_TRUE(Modules::HandleReborn());
    EXPECT_EQ(Modules::totalKey, 0);
}

TEST_F(ModulesRunTest, AContinueWithoutAHeroStillContinuesTheRun) {
    // SetUp left mainCharacter empty. One key covers the first price, so the paid path gets as far
    // as the hero step, which must be skipped without stopping the run from resuming.
    Modules::totalKey = 1;
    Modules::statusGame = StatusGame::over;
    EXPECT_TRUE(Modules::HandleReborn());
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    Modules::statusGame = StatusGame::over;
    Modules::RebornWithVideo();
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
}

// ---- clearing the area at a continue ---------------------------------------------------------

TEST_F(ModulesRunTest, TheAreaClearedIsRangeRebornTimesTheRunSpeedAroundTheHero) {
    // The reach is rangeReborn, 100 here, times speedGame: 50, 100 or 120. At speed 0.5 a box
    // centred at 49 has its near face at 48.5 and is cleared, while one at 51 starts at 50.5 and
    // stays. The row at -49 shows that the reach extends behind the hero too.
    struct Row {
        float speedGame;
        float z;
        bool cleared;
    };
    // Unit boxes: the nearest face is 0.5 nearer than the centre.
    const Row rows[] = {
        {0.5f, 49.0f, true}, {0.5f, 51.0f, false}, {0.5f, -49.0f, true}, {1.0f, 99.0f, true},
        {1.0f, 101.0f, false}, {1.2f, 119.0f, true}, {1.2f, 121.0f, false},
    };
    for (const Row& r : rows) {
        // Removes the previous row's hero, obstacle and coin, so an object left from an earlier
        // row cannot affect this one.
        W().Clear();
        MakeHero(eng::Vec3{0, 0, 0});
        Modules::speedGame = r.speedGame;
        BarrierInformation* obstacle = MakeObstacle("Barrier", r.z);
        // The controller sits on the obstacle's own object, where the clearing has to find it and
        // stop it as well as hide the obstacle.
        auto* group = obstacle->gameObject()->AddComponent<BarrierController>();
        group->startNow = true;
        // A pickup at the same depth shows that obstacles and items share one limit.
        ItemInformation* coin = MakeItem(TypeItems::coin, r.z);

        Modules::ClearAreaReborn();

        const std::string where = "speed " + std::to_string(r.speedGame) + ", z " + std::to_string(r.z);
        EXPECT_EQ(!obstacle->gameObject()->activeSelf(), r.cleared) << where;
        EXPECT_EQ(!group->startNow, r.cleared) << where << ": a cleared group stops moving";
        EXPECT_EQ(!coin->gameObject()->activeSelf(), r.cleared) << where;
        EXPECT_EQ(!coin->startNow, r.cleared) << where << ": a cleared pickup is reset";
    }
}

TEST_F(ModulesRunTest, TheAreaClearingLeavesGatesTunnelMarkersAndLastingObstacles) {
    MakeHero(eng::Vec3{0, 0, 0});
    // With a reach of 100, everything placed at depths 10 to 20 is well inside. What survives does
    // so because of its kind or its neverDestroy flag, not its distance.
    Modules::speedGame = 1.0f;

    BarrierInformation* lasting = MakeObstacle("Wall", 10);
    lasting->neverDestroy = true;
    ItemInformation* gate = MakeItem(TypeItems::nextGate, 12);
    ItemInformation* tunnelIn = MakeItem(TypeItems::startTunner, 14);
    ItemInformation* tunnelOut = MakeItem(TypeItems::endTunner, 16);
    // An ordinary pickup among the exempt ones; its removal shows that the clearing did run over
    // this stretch.
    ItemInformation* magnet = MakeItem(TypeItems::magnet, 18);

    // A member of a group: the group goes, not just the member.
    eng::GameObject* train = W().CreateGameObject("Train");
    BarrierInformation* wagon = MakeObstacle("Wagon", 20);
    wagon->gameObject()->SetParent(train);
    // The clearing works on the object named here. The collider it meets belongs to the wagon, yet
    // the train is what has to go inactive.
    wagon->parentBarrier = train;

    Modules::ClearAreaReborn();

    EXPECT_TRUE(lasting->gameObject()->activeSelf());
    EXPECT_TRUE(gate->gameObject()->activeSelf() && gate->startNow);
    EXPECT_TRUE(tunnelIn->gameObject()->activeSelf() && tunnelIn->startNow);
    EXPECT_TRUE(tunnelOut->gameObject()->activeSelf() && tunnelOut->startNow);
    EXPECT_FALSE(magnet->gameObject()->activeSelf());
    EXPECT_FALSE(train->activeSelf());
}

TEST_F(ModulesRunTest, TheAreaClearingOpensTunnelsForAWhileAndPlaysTheContinueEffect) {
    MakeHero(eng::Vec3{0, 0, 0});
    Modules::speedGame = 1.0f;

    // A tunnel is never cleared; its inner collider goes off so the hero can get out.
    BarrierInformation* tunnel = MakeObstacle("Tunnel", 5);
    // Keeps the tunnel itself standing, so the hero's way out depends on the inner collider being
    // switched off.
    tunnel->neverDestroy = true;
    eng::GameObject* roof = W().CreateGameObject("Roof", tunnel->gameObject());
    auto* roofCollider = roof->AddComponent<eng::BoxCollider>();
    // coll03 points to the object that holds the inner collider; the collider component is
    // disabled and enabled again, as checked below.
    tunnel->coll03 = roof;

    eng::GameObject* effect = W().CreateGameObject("Reborn");
    // The particle system hangs on a child of the registered effect, so starting the effect has to
    // reach below its root.
    auto* burst = W().CreateGameObject("Stars", effect)->AddComponent<eng::ParticleSystem>();
    Modules::parReborn = effect;
    // With a single player there is no doubt about where the continue sound must land.
    std::vector<eng::AudioSource*> pool = MakePool(1);
    Modules::audioParReborn = MakeClip("reborn");

    Modules::ClearAreaReborn();

    EXPECT_TRUE(tunnel->gameObject()->activeSelf());
    EXPECT_FALSE(roofCollider->enabled());
    EXPECT_TRUE(burst->IsPlaying());
    EXPECT_TRUE(pool[0]->IsPlaying());
    EXPECT_EQ(pool[0]->clip.get(), Modules::audioParReborn.get());
    EXPECT_EQ(pool[0]->pitch, 1.0f);

    // This sets only an upper limit: the collider must be back within 3.2 simulated seconds. The
    // time passes through World::Tick, so a test that never ticks would see it stay off.
    for (int i = 0; i < 160; ++i) W().Tick(0.02f);   // 3.2 s
    EXPECT_TRUE(roofCollider->enabled());
}

// ---- game over ---------------------------------------------------------------------------------

TEST_F(ModulesRunTest, GameOverOpensTheFirstScreenWhoseRuleApplies) {
    // The rules are tried in a fixed order: a score strictly above the best, then any mystery
    // boxes, then a trial run, then the plain summary. The rows that meet several conditions at
    // once pin that order down.
    struct Row {
        const char* what;
        float score, best;
        int boxes;
        bool trial;
        const char* screen;
        float bestAfter;
    };
    const Row rows[] = {
        {"new best score", 250, 100, 0, false, "highscore_menu", 250},
        {"new best beats boxes and trial", 250, 100, 2, true, "highscore_menu", 250},
        {"equal to the best is no new best", 100, 100, 0, false, "summary_menu", 100},
        {"a mystery box", 50, 100, 1, false, "chest_box_open_Menu", 100},
        {"boxes beat the trial", 50, 100, 3, true, "chest_box_open_Menu", 100},
        {"a trial run", 50, 100, 0, true, "character_unlock_menu", 100},
        {"nothing special", 50, 100, 0, false, "summary_menu", 100},
    };
    for (const Row& r : rows) {
        Modules::scorePlayer = r.score;
        // Has to be set again per row, since a new best raises totalScore to the score, as from
        // 100 to 250 in the first row.
        Modules::totalScore = r.best;
        Modules::totalMysteryBox = r.boxes;
        Modules::isTrialStart = r.trial;
        // Seeded with a value the box screen must replace, so both a missing change and an
        // unwanted one are noticed.
        Modules::nextPageOpenBox = "ShowSummary";
        EXPECT_EQ(Modules::PrepareGameOverScreen(), r.screen) << r.what;
        EXPECT_EQ(Modules::totalScore, r.bestAfter) << r.what;
        if (std::string(r.screen) == "chest_box_open_Menu") EXPECT_EQ(Modules::nextPageOpenBox, "ShowAchievement");
        else EXPECT_EQ(Modules::nextPageOpenBox, "ShowSummary") << r.what;
    }
}

TEST_F(ModulesRunTest, GameOverKeepsTheNewBestScoreAndMarksTheScoreForTheSummary) {
    Modules::scorePlayer = 1250;
    Modules::totalScore = 100;
    // Ends the run directly, without a hero or a dialog. 1250 beats 100, so the best score is
    // raised and written to the store before the restart below.
    Modules::HandleGameOver();
    EXPECT_TRUE(Modules::showScorePlay);
    EXPECT_EQ(Modules::totalScore, 1250.0f);

    Reopen();
    Launch();
    EXPECT_EQ(Modules::totalScore, 1250.0f);
}

TEST_F(ModulesRunTest, TheFirstCrashOfAPlayersLifeEndsTheRunWithoutTheSaveMeOffer) {
    // The hero's save-me decision, 3 s after a crash, with the offer never
    // shown before and no ad run counted: straight to the end of the run.
    HeroController* hero = MakeHero(eng::Vec3{0, 0, 0});
    // 40 stays under the best of 100 and there are no boxes, which leaves the summary as the
    // expected screen.
    Modules::scorePlayer = 40;
    Modules::totalScore = 100;
    Modules::totalMysteryBox = 0;
    // The decision hangs on this stored flag. The test needs it at 0 for the first crash and
    // relies on it turning 1 for the second.
    ASSERT_EQ(GameConstants::Get_ShouldShowSaveMe(), 0);

    Modules::statusGame = StatusGame::over;
    // Called directly, so the test does not have to play through the wait after a crash.
    hero->ShowBoxSaveMe();
    EXPECT_TRUE(Modules::showScorePlay) << "the run was ended";
    EXPECT_EQ(Modules::PrepareGameOverScreen(), "summary_menu");
    EXPECT_EQ(GameConstants::Get_ShouldShowSaveMe(), 1);

    // From then on a crash offers the save-me dialog instead; with no
    // save-me screen yet the offer lapses and the run ends all the same.
    int offers = 0;
    // Adds 1 for a log line that contains the phrase and 0 otherwise. The sink refers to a local
    // counter, so the former one is put back as soon as the call is done.
    auto old = eng::Log::SetSink([&](eng::LogLevel, std::string_view line) {
        offers += line.find("save-me: offered") != std::string_view::npos;
    });
    // Clears showScorePlay, so finding it true at the end proves that the second crash ended the
    // run too. The stored save-me flag is not affected by the reset.
    Modules::ResetGame();
    Modules::statusGame = StatusGame::over;
    hero->ShowBoxSaveMe();
    eng::Log::SetSink(old);
    EXPECT_EQ(offers, 1);
    EXPECT_TRUE(Modules::showScorePlay);
}

// ---- run reset ---------------------------------------------------------------------------------

TEST_F(ModulesRunTest, ResetGameResetsTheRunValuesAndTheHud) {
    // A value of 1 marks the tutorial as finished, which is why stepGuide must still be 4 after
    // the reset.
    GameConstants::Set_TutorialValue(1);
    // Each run value from here on differs from what the reset should leave, so one that it misses
    // makes its check fail.
    Modules::speedGame = 1.1f;
    Modules::speedAddMoreUse = 2;
    Modules::allowUseHoverbike = false;
    Modules::distanceEnemy = 0;
    Modules::statusGame = StatusGame::over;
    Modules::startBonusRoad = Modules::useBonus = Modules::useCable = Modules::useXPoint = true;
    Modules::coinPlayer = 40;
    Modules::scorePlayer = 900;
    Modules::xPointPlayer = 6;
    Modules::numberXpoint = 3;
    Modules::timeSaveMe = 2;
    Modules::totalMysteryBox = 1;
    Modules::pitchCoin = 0.83f;
    Modules::oldTime = 12;
    Modules::showScorePlay = Modules::runGameOverEffect = Modules::getPointFirst = true;
    Modules::startViewOnline = true;
    Modules::stepGuide = 4;

    eng::GameObject* bonus = W().CreateGameObject("PanelBonus");
    Modules::panelBonus = bonus;
    eng::GameObject* best = W().CreateGameObject("HighScoreNow");
    Modules::panelHighScoreNow = best;
    // Two children here and one under the timers: the reset must empty the containers while the
    // containers themselves stay.
    eng::GameObject* buttons = W().CreateGameObject("Buttons");
    W().CreateGameObject("Hoverboard", buttons);
    W().CreateGameObject("ScoreBooster", buttons);
    Modules::containButtonBuy = buttons;
    eng::GameObject* timers = W().CreateGameObject("Timers");
    W().CreateGameObject("Magnet", timers);
    Modules::containMesItems = timers;
    eng::GameObject* label = W().CreateGameObject("XPoint");
    auto* text = label->AddComponent<eng::ui::Text>();
    text->text = "x6";
    Modules::textXPointPlay = label;
    eng::GameObject* pool = W().CreateGameObject("PoolOthers");
    auto* high = W().CreateGameObject("High", pool)->AddComponent<HighItemsController>();
    eng::GameObject* skyCoin = W().CreateGameObject("SkyCoin");
    // The coin is not a child of the pool and can be reached just through this list, so a reset
    // that merely walks the pool's children would leave it showing.
    high->listCoins.emplace_back(skyCoin);
    Modules::poolOthers = pool;

    Modules::ResetGame();

    EXPECT_EQ(Modules::speedGame, 0.78f);
    EXPECT_EQ(Modules::speedAddMoreUse, 1.0f);
    EXPECT_TRUE(Modules::allowUseHoverbike);
    EXPECT_EQ(Modules::distanceEnemy, 1);
    EXPECT_EQ(Modules::statusGame, StatusGame::menu);
    EXPECT_FALSE(Modules::startBonusRoad || Modules::useBonus || Modules::useCable || Modules::useXPoint);
    EXPECT_EQ(Modules::coinPlayer, 0);
    EXPECT_EQ(Modules::scorePlayer, 0.0f);
    EXPECT_EQ(Modules::xPointPlayer, 1);
    EXPECT_EQ(Modules::numberXpoint, 1);
    EXPECT_EQ(Modules::timeSaveMe, 0);
    EXPECT_EQ(Modules::totalMysteryBox, 0);
    EXPECT_EQ(Modules::pitchCoin, 0.95f);
    EXPECT_EQ(Modules::oldTime, 0.0f);
    EXPECT_FALSE(Modules::showScorePlay || Modules::runGameOverEffect || Modules::getPointFirst);
    EXPECT_FALSE(Modules::startViewOnline);
    EXPECT_EQ(Modules::stepGuide, 4) << "a finished tutorial leaves the guide alone";

    EXPECT_FALSE(bonus->activeSelf());
    EXPECT_FALSE(best->activeSelf());
    EXPECT_EQ(text->text, "x1");
    EXPECT_FALSE(skyCoin->activeSelf()) << "the pooled sky pickups are put away";
    // Children are destroyed with a delay, so counting them before this tick could still find
    // them.
    W().Tick(0.02f);   // destruction happens at the end of the frame
    EXPECT_EQ(buttons->childCount(), 0);
    EXPECT_EQ(timers->childCount(), 0);
}

TEST_F(ModulesRunTest, ResetGamePutsTheTutorialGuideBackAtItsFirstStep) {
    // The other branch of the reset: with the tutorial unfinished, the guide has to go back to its
    // start.
    ASSERT_EQ(GameConstants::Get_TutorialValue(), 0);
    Modules::stepGuide = 3;
    eng::GameObject* guide = W().CreateGameObject("PanelGameGuide");
    eng::GameObject* textObject = W().CreateGameObject("TextGuide", guide);
    auto* text = textObject->AddComponent<eng::ui::Text>();
    text->text = "Swipe down";
    eng::GameObject* arrow = W().CreateGameObject("ArrowGuide", guide);
    // A quarter turn, so that putting the arrow back to zero is visible.
    arrow->SetLocalEulerAngles(eng::Vec3{0, 0, 90});
    eng::GameObject* icon = W().CreateGameObject("Icon", arrow);
    // The icon lies two levels below the arrow. It is hidden by disabling its image, whereas the
    // direct children of the guide are shown by activating them.
    auto* image = W().CreateGameObject("IconItemBuy", icon)->AddComponent<eng::ui::Image>();
    eng::GameObject* hand = W().CreateGameObject("Hand", guide);
    hand->SetActive(false);
    // Both this and the hand start hidden, while the arrow stays active, so the reset has to
    // handle a mix of the two.
    textObject->SetActive(false);
    Modules::panelGameGuide = guide;

    Modules::ResetGame();

    EXPECT_EQ(Modules::stepGuide, 0);
    EXPECT_TRUE(hand->activeSelf() && textObject->activeSelf()) << "every direct child is shown";
    EXPECT_EQ(text->text, "Swipe left");
    const eng::Vec3 e = arrow->localEulerAngles();
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    EXPECT_FALSE(image->enabled());
}

// ---- rewards -----------------------------------------------------------------------------------

TEST_F(ModulesRunTest, TheVideoRewardGrantsWhatTheOfferNames) {
    // Holds all three totals before and after, so a grant that touches the wrong total is caught
    // as well.
    struct Row {
        const char* offer;
        int skis, keys, coins;
        int skisAfter, keysAfter, coinsAfter;
    };
    // Skis add 5, Key adds 1 and Coin adds 500. Near the limit, 9998 + 5 would be 10003 and is
    // held at 9999; a total already at 9999 stays there.
    const Row rows[] = {
        {"Skis", 5, 2, 100, 10, 2, 100},
        {"Skis", 9998, 2, 100, 9999, 2, 100},   // capped at maxHoverboard
        {"Skis", 9999, 2, 100, 9999, 2, 100},
        {"Key", 5, 2, 100, 5, 3, 100},
        {"Coin", 5, 2, 100, 5, 2, 600},
        {"Gem", 5, 2, 100, 5, 2, 100},          // no such reward: nothing
        {"skis", 5, 2, 100, 5, 2, 100},         // names are exact
    };
    for (const Row& r : rows) {
        Modules::itemBonusViewAds = r.offer;
        Modules::totalSkis = r.skis;
        Modules::totalKey = r.keys;
        Modules::totalCoin = r.coins;
        Modules::RewardKeysSkis();
        EXPECT_EQ(Modules::totalSkis, r.skisAfter) << r.offer << " " << r.skis;
        EXPECT_EQ(Modules::totalKey, r.keysAfter) << r.offer;
        EXPECT_EQ(Modules::totalCoin, r.coinsAfter) << r.offer;
    }

    // Each grant is saved at once.
    Modules::itemBonusViewAds = "Skis";
    // Three grants in a row: 7 + 5 = 12, 4 + 1 = 5 and 1 + 500 = 501. The totals are compared
    // after a restart, so each kind of grant must have been written out.
    Modules::totalSkis = 7;
    Modules::RewardKeysSkis();
    Modules::itemBonusViewAds = "Key";
    Modules::totalKey = 4;
    Modules::RewardKeysSkis();
    Modules::itemBonusViewAds = "Coin";
    Modules::totalCoin = 1;
    Modules::RewardKeysSkis();
    Reopen();
    Launch();
    EXPECT_EQ(Modules::totalSkis, 12);
    EXPECT_EQ(Modules::totalKey, 5);
    EXPECT_EQ(Modules::totalCoin, 501);
}

// ---- sounds ------------------------------------------------------------------------------------

TEST_F(ModulesRunTest, CoinSoundsRiseInPitchAlongAQuickRunOfCoins) {
    // One player means that each sound which is let through plays on pool[0], where its pitch can
    // be read.
    std::vector<eng::AudioSource*> pool = MakePool(1);
    eng::AudioClip* coin = MakeClip("coin");
    eng::AudioClip* button = MakeClip("button");

    // time is the absolute game time at which the sound is asked for, not a gap. In the silent row
    // the pitch of 0 is a filler and is not checked.
    struct Row {
        double time;
        bool isCoin;
        bool plays;
        float pitch;       // of the sound played
        const char* why;
    };
    // The pitch climbs from 0.75 to 0.95 in steps of 0.04 while coins follow closely. Gaps count
    // between coin sounds: the coin at 1.40 comes 0.2 s after the one at 1.20, and the button at
    // 1.30 does not count. A gap of 0.49 s continues the climb and one of 0.6 s restarts it; the
    // exact border in between is left open.
    const Row rows[] = {
        {1.00, true, true, 0.75f, "first coin of the run"},
        {1.05, true, false, 0, "0.05 s later: one sound per 0.1 s"},
        {1.20, true, true, 0.79f, "0.2 s after the last sound: up a step"},
        {1.30, false, true, 1.00f, "other sounds play at their own pitch"},
        {1.40, true, true, 0.83f, "and leave the coin run alone"},
        {1.60, true, true, 0.87f, ""},
        {1.80, true, true, 0.91f, ""},
        {2.00, true, true, 0.95f, "the ceiling"},
        {2.20, true, true, 0.95f, "stays at the ceiling"},
        {2.80, true, true, 0.75f, "0.6 s gap: back to the floor"},
        {3.29, true, true, 0.79f, "0.49 s gap still counts as a run"},
    };
    for (const Row& r : rows) {
        // Frees the player first, so IsPlaying below tells whether this row started a sound, and a
        // busy player cannot be the cause of silence.
        pool[0]->Stop();
        eng::Time::time = r.time;
        Modules::PlayAudioClipFree(r.isCoin ? coin : button, r.isCoin);
        EXPECT_EQ(pool[0]->IsPlaying(), r.plays) << r.time << " " << r.why;
        // Skipped for a silent row, where the player still holds the clip and pitch of the sound
        // before it.
        if (r.plays) {
            EXPECT_NEAR(pool[0]->pitch, r.pitch, 1e-5f) << r.time << " " << r.why;
            EXPECT_EQ(pool[0]->clip.get(), r.isCoin ? coin : button) << r.time;
        }
    }

    // A new run starts the coins at the floor again.
    Modules::ResetGame();
    pool[0]->Stop();
    // Just 0.21 s after the coin at 3.29, so without the reset this would be the next step up,
    // 0.83. The reset puts oldTime back to 0, which makes the gap long enough to start from the
    // floor.
    eng::Time::time = 3.5;
    Modules::PlayAudioClipFree(coin, true);
    EXPECT_NEAR(pool[0]->pitch, 0.75f, 1e-5f);
}

TEST_F(ModulesRunTest, OneShotSoundsTakeTheFirstFreePlayerOrCutOffTheFirst) {
    eng::AudioClip* a = MakeClip("a");
    eng::AudioClip* b = MakeClip("b");
    eng::AudioClip* c = MakeClip("c");
    eng::AudioClip* d = MakeClip("d");

    // The call must simply return when no players are registered.
    Modules::PlayAudioClipFree(a, false);   // nothing to play on: no pool yet
    std::vector<eng::AudioSource*> pool = MakePool(3);

    // No time is ticked in this test, so a one-second clip stays busy until it is stopped or
    // replaced: a holds the first player and b the second.
    Modules::PlayAudioClipFree(a, false);
    Modules::PlayAudioClipFree(b, false);
    pool[0]->Stop();
    Modules::PlayAudioClipFree(c, false);   // the first free one is the first again
    EXPECT_EQ(pool[0]->clip.get(), c);
    EXPECT_EQ(pool[1]->clip.get(), b);
    EXPECT_FALSE(pool[2]->IsPlaying());

    // c and b occupy the first two players, so d gets the last free one and the pool is full.
    Modules::PlayAudioClipFree(d, false);
    EXPECT_EQ(pool[2]->clip.get(), d);
    Modules::PlayAudioClipFree(a, false);   // all busy: the first is cut off
    EXPECT_EQ(pool[0]->clip.get(), a);
    EXPECT_TRUE(pool[0]->IsPlaying());

    // A player that was destroyed is passed over.
    W().DestroyImmediate(pool[0]->gameObject());
    // The third player is still busy with d, so the second becomes the first usable one and has to
    // be reached past the destroyed entry.
    pool[1]->Stop();
    Modules::PlayAudioClipFree(c, false);
    EXPECT_EQ(pool[1]->clip.get(), c);
    EXPECT_TRUE(pool[1]->IsPlaying());
}

TEST_F(ModulesRunTest, NoSoundWhenEffectsAreOffOrTheClipIsMissing) {
    std::vector<eng::AudioSource*> pool = MakePool(1);
    eng::AudioClip* coin = MakeClip("coin");
    // A time other than 0, so that a coin wrongly recorded as played would show up in oldTime.
    eng::Time::time = 5;

    // The volume has to be looked at before the coin timing is updated. Otherwise a muted coin
    // would set oldTime and affect the pitch of the next audible one.
    Modules::volumeAction = 0;
    Modules::PlayAudioClipFree(coin, true);
    EXPECT_FALSE(pool[0]->IsPlaying());
    EXPECT_EQ(Modules::oldTime, 0.0f) << "a silent coin does not start a coin run";

    Modules::volumeAction = 1;
    // Tried both as an ordinary sound and as a coin, because the coin path has timing of its own
    // that a missing clip must not touch.
    Modules::PlayAudioClipFree(nullptr, false);
    Modules::PlayAudioClipFree(nullptr, true);
    EXPECT_FALSE(pool[0]->IsPlaying());
    EXPECT_EQ(Modules::oldTime, 0.0f);
}

TEST_F(ModulesRunTest, LoopingSoundsPlayOnTheObjectsOwnPlayerAtTheMusicVolume) {
    eng::AudioClip* music = MakeClip("road");
    eng::GameObject* camera = W().CreateGameObject("Camera");

    // With the music volume at 0 the loop is still started, just silently.
    Modules::volumeBackground = 0;
    Modules::PlayAudioClipLoop(music, camera);
    auto* player = camera->GetComponent<eng::AudioSource>();
    ASSERT_NE(player, nullptr) << "a player is added when the object has none";
    EXPECT_TRUE(player->loop);
    EXPECT_EQ(player->volume, 0.0f);
    EXPECT_TRUE(player->IsPlaying());

    Modules::volumeBackground = 1;
    Modules::PlayAudioClipLoop(music, camera);
    // One component in total means that the second call found the player already there instead of
    // adding another.
    EXPECT_EQ(camera->components().size(), 1u) << "the same player is used again";
    EXPECT_EQ(player->volume, 1.0f);

    // A missing clip or a missing object is ignored, and neither call may add a player to the
    // camera.
    Modules::PlayAudioClipLoop(nullptr, camera);
    Modules::PlayAudioClipLoop(music, nullptr);
    EXPECT_EQ(camera->components().size(), 1u);
    Modules::volumeBackground = 1;
}

// ---- helpers -----------------------------------------------------------------------------------

TEST(SecondsToTimePerFrame, CountsPhysicsStepsRoundingUp) {
    // Needs no world or saved state, only the fixed step length, so this test does without the
    // fixture.
    struct Row {
        float step;
        float seconds;
        int steps;
    };
    // A part of a step counts as a whole one: 0.021 / 0.02 is 1.05 and gives 2, and 0.31 / 0.02 is
    // 15.5 and gives 16. Negative times give 0. A plain round-up would turn the hair above 15 into
    // 16, so the count has to forgive a tiny float excess.
    const Row rows[] = {
        {0.02f, 0.0f, 0},    {0.02f, 0.02f, 1}, {0.02f, 0.021f, 2}, {0.02f, 0.01f, 1},
        {0.02f, 0.3f, 15},   // 0.3f / 0.02f is a hair above 15 in floats
        {0.02f, 0.31f, 16},  {0.02f, 1.0f, 50}, {0.02f, 3.0f, 150}, {0.02f, 10.0f, 500},
        {0.02f, -1.0f, 0},   {0.01f, 0.3f, 30}, {0.05f, 1.0f, 20},
    };
    for (const Row& r : rows) {
        eng::Time::fixedDeltaTime = r.step;
        EXPECT_EQ(Modules::SecondsToTimePerFrame(r.seconds), r.steps) << r.seconds << " s at " << r.step;
    }
    // The step length is shared by the whole program, so it is put back for the tests that follow.
    eng::Time::fixedDeltaTime = 0.02f;
}

TEST_F(ModulesRunTest, GetChildObjectSearchesDepthFirstInChildOrder) {
    // Hero
    //   Body
    //     Hand
    //       Magnet   <- found first: Body's subtree comes before Hero's own later child
    //   Magnet
    //   Hidden (inactive)
    //     Parasol
    eng::GameObject* hero = W().CreateGameObject("Hero");
    eng::GameObject* body = W().CreateGameObject("Body", hero);
    eng::GameObject* hand = W().CreateGameObject("Hand", body);
    eng::GameObject* deep = W().CreateGameObject("Magnet", hand);
    // Nearer to the root than the other Magnet but added after Body. A search level by level would
    // return this one, so the two objects tell the search orders apart.
    W().CreateGameObject("Magnet", hero);
    eng::GameObject* hidden = W().CreateGameObject("Hidden", hero);
    eng::GameObject* parasol = W().CreateGameObject("Parasol", hidden);
    // Switched off after the tree is built, so the lookup of Parasol has to pass through an
    // inactive parent.
    hidden->SetActive(false);

    EXPECT_EQ(Modules::GetChildObject(hero, "Magnet"), deep);
    EXPECT_EQ(Modules::GetChildObject(hero, "Hand"), hand);
    EXPECT_EQ(Modules::GetChildObject(hero, "Parasol"), parasol) << "inactive children count";
    // The starting object is not compared with the name itself; here its own name is asked for and
    // nothing below it matches.
    EXPECT_EQ(Modules::GetChildObject(hero, "Hero"), nullptr) << "only descendants";
    EXPECT_EQ(Modules::GetChildObject(hero, "Rocket"), nullptr);
    EXPECT_EQ(Modules::GetChildObject(nullptr, "Magnet"), nullptr);
}

TEST_F(ModulesRunTest, SetLayerSetsTheTreeOrTheObjectAndRefusesUnknownLayers) {
    eng::GameObject* root = W().CreateGameObject("Model");
    eng::GameObject* child = W().CreateGameObject("Body", root);
    eng::GameObject* grandChild = W().CreateGameObject("Arm", child);
    // The expected numbers are looked up by name, so the test does not depend on how the layers
    // are numbered.
    const int ui = eng::Layers::NameToLayer("UI");
    const int hero = eng::Layers::NameToLayer("ZKT-Hero");

    Modules::SetLayer(root, "UI", false);
    EXPECT_EQ(root->layer, ui);
    // With the last argument false the child keeps its starting layer 0.
    EXPECT_EQ(child->layer, 0);

    Modules::SetLayer(root, "ZKT-Hero", true);
    EXPECT_EQ(root->layer, hero);
    EXPECT_EQ(child->layer, hero);
    // Two levels down, which shows that the change runs through the whole tree and not just the
    // direct children.
    EXPECT_EQ(grandChild->layer, hero);

    std::vector<std::string> errors;
    auto old = eng::Log::SetSink([&](eng::LogLevel level, std::string_view line) {
        // Keeps error lines alone, and copies the text because a string_view does not own the
        // characters it refers to.
        if (level == eng::LogLevel::Error) errors.emplace_back(line);
    });
    // The name differs from a real layer by two letters. The whole tree must keep the layer it was
    // given just before.
    Modules::SetLayer(root, "ZKT-Heroes", true);
    eng::Log::SetSink(old);
    EXPECT_EQ(root->layer, hero);
    EXPECT_EQ(grandChild->layer, hero);
    // One message for the call, not one for each of the three objects. It has to name both the
    // unknown layer and the object, so the faulty call can be found.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ZKT-Heroes"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Model"), std::string::npos) << errors[0];
}

}  // namespace
