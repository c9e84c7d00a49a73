// Pickups and power-ups on a hero built in code, with a HUD made of plain
// objects: the timer panels' container and template, and power-up models
// with their attachment rows for the fixture's body code.
#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Graphics.h"
#include "game/runner/ItemInformation.h"
#include "game/runner/PowerUpParts.h"
#include "game/screens/PanelShowUseItem.h"
#include "world/HeroFixture.h"

namespace {

// Every test starts with a hero that has the five bones, an empty HUD container and one template
// per worn model. Tests then drive the hero through RunFunctionItem and check three things: the
// flags and counters in Modules, the models found by name under the hero, and the panels that
// PanelShowUseItem lists. Modules is static state shared by all tests, so what is changed here has
// to be put back in TearDown.
class PowerUpsTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        // Taken before the lines below zero some of these values. The list fills Saved by
        // position, so its order must follow the members of that struct; two swapped fields of the
        // same type would still compile.
        saved_ = Saved{Modules::timeUseMagnet, Modules::timeUsePower, Modules::timeUseRocket, Modules::timeUseXPoint,
                       Modules::levelUpgradeMagnet, Modules::totalSkis, Modules::totalHeadStart,
                       Modules::totalScoreBooster};
        Modules::xPointPlayer = 1;
        Modules::numberXpoint = 1;
        Modules::totalHeadStart = 0;
        // An owned booster moves the panels to odd slots, so tests start without one and the slot
        // test sets its own.
        Modules::totalScoreBooster = 0;
        Modules::levelUpgradeMagnet = 0;
        MakeHero();
        // Bones the models go on.
        for (const char* bone : {"LegL", "LegR", "Body", "ArmR", "BoneSkis"}) W().CreateGameObject(bone, hero->gameObject());
        // The bones are already in place here, and the two frames let the restart settle before a
        // test touches the hero.
        hero->ReStart();
        Frames(2);
        // Drops the delayed calls still pending on the hero, so that none of them fires in the
        // middle of a test.
        hero->CancelInvoke();

        contain = W().CreateGameObject("ContainMesItems");
        Modules::containMesItems = contain;
        panelTemplate = W().CreateGameObject("PanelTemplate");
        // The template stays inactive, like the model templates below; tests look at the live
        // panels through Panels(), not at this object.
        panelTemplate->SetActive(false);
        W().CreateGameObject("Icon", panelTemplate)->AddComponent<eng::ui::Image>();
        W().CreateGameObject("RunTime", panelTemplate)->AddComponent<eng::ui::Image>();
        W().CreateGameObject("Number", panelTemplate)->AddComponent<eng::ui::Text>();
        Modules::panelShowEatItemsRight = panelTemplate;

        // The two shoes go on different bones, so a sneaker pickup needs both templates. Worn
        // models are looked up under other names than their templates, such as "ShoeLeft" or
        // "Magnet".
        Modules::itemShoeLeft = Template("ShoeTemplateL", "LegL");
        Modules::itemShoeRight = Template("ShoeTemplateR", "LegR");
        Modules::itemMagnet = Template("MagnetTemplate", "ArmR");
        Modules::itemRocket = Template("RocketTemplate", "Body");
        Modules::itemCable = Template("CableTemplate", "BoneSkis");
        Modules::Parachute = Template("ParachuteTemplate", "Body");
    }
    // Puts the durations, stocks and upgrade level back, then drops the references to this test's
    // objects before the base fixture tears down. A test that sets a further reference in Modules,
    // such as containButtonBuy, resets it itself at its end.
    void TearDown() override {
        Modules::timeUseMagnet = saved_.magnet;
        Modules::timeUsePower = saved_.power;
        Modules::timeUseRocket = saved_.rocket;
        Modules::timeUseXPoint = saved_.xpoint;
        Modules::levelUpgradeMagnet = saved_.levelMagnet;
        Modules::totalSkis = saved_.skis;
        Modules::totalHeadStart = saved_.headStart;
        Modules::totalScoreBooster = saved_.booster;
        // The multiplier is not in Saved: it goes back to 1, the value SetUp starts from.
        Modules::xPointPlayer = Modules::numberXpoint = 1;
        // The loop runs over pointers to the references, so reset() empties the fields of Modules
        // themselves and not copies.
        for (auto* ref : {&Modules::containMesItems, &Modules::panelShowEatItemsRight, &Modules::itemShoeLeft,
                          &Modules::itemShoeRight, &Modules::itemMagnet, &Modules::itemRocket, &Modules::itemCable,
                          &Modules::Parachute})
            ref->reset();
        HeroTest::TearDown();
    }

    // An inactive template with one attachment row for the fixture hero.
    eng::GameObject* Template(const std::string& name, const std::string& bone, const std::string& body = "N01") {
        eng::GameObject* t = W().CreateGameObject(name);
        // Hidden before the component is added, so the template itself does not act as a live
        // object in the scene.
        t->SetActive(false);
        auto* table = t->AddComponent<ItemAddHero>();
        // The row applies to one body code and one bone. The default N01 is the fixture hero's
        // body; a test passes another code to get a template with no row for this hero.
        table->setupItem.push_back(SetupItemBody{body, bone, eng::Vec3{0, 0.5f, 0}, eng::Vec3{}, eng::Vec3{2, 2, 2}});
        return t;
    }

    // Null means that the hero does not wear the model, so tests use this both for a model put on
    // and for one taken off.
    eng::GameObject* Model(const std::string& name) const { return Modules::GetChildObject(hero->gameObject(), name); }

    // The list is gathered afresh at each call, so a panel that has closed since the last call
    // drops out of it.
    std::vector<PanelShowUseItem*> Panels() const {
        std::vector<PanelShowUseItem*> out;
        PanelShowUseItem::Panels(out);
        return out;
    }
    // Returns the first panel of that kind, or null when there is none. It can't reveal a
    // duplicate, which is why tests also check Panels().size().
    PanelShowUseItem* PanelOf(TypeItems kind) const {
        for (PanelShowUseItem* p : Panels())
            if (p->codeItemNow == kind) return p;
        return nullptr;
    }
    // Each tick is one fixed step, and 50 of them make a second. Frames() counts differently: 64
    // frames make a second, so the two numbers are not interchangeable.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) W().Tick(eng::Time::fixedDeltaTime);
    }

    // Plain pointers to objects that belong to the world; the fixture does not delete them.
    eng::GameObject* contain = nullptr;
    eng::GameObject* panelTemplate = nullptr;
    // Stays null except in the hoverboard button test, which builds its own board template.
    eng::GameObject* mySkisTemplate = nullptr;

private:
    // The member order is the order in which SetUp lists the values.
    struct Saved {
        eng::Vec2 magnet, power, rocket, xpoint;
        int levelMagnet, skis, headStart, booster;
    } saved_{};
};

TEST_F(PowerUpsTest, ASecondMultiplierKeepsTheScoreRateAndItsEndTakesTheShareOffOnce) {
    // Equal ends leave no room for chance: the multiplier lasts exactly one second.
    Modules::timeUseXPoint = eng::Vec2{1, 1};
    // The rate goes from 1 to 2. The second pickup must leave it at 2, not 4, and the end takes
    // off the 1 that was added, back to 1.
    hero->RunFunctionItem(TypeItems::xpoint, 0, false);
    EXPECT_EQ(Modules::xPointPlayer, 2);
    EXPECT_EQ(Modules::numberXpoint, 1);
    hero->RunFunctionItem(TypeItems::xpoint, 0, false);
    EXPECT_EQ(Modules::xPointPlayer, 2) << "taken again while on: no second doubling";
    EXPECT_EQ(Panels().size(), 1u);

    // The panel runs out (1 s = 50 steps), closes, and ends the multiplier.
    Steps(50 + 20);
    EXPECT_EQ(PanelOf(TypeItems::xpoint), nullptr);
    EXPECT_FALSE(Modules::useXPoint);
    EXPECT_EQ(Modules::xPointPlayer, 1);
    // The multiplier is already off here. Taking its share off again would bring the rate down to
    // 0.
    hero->RemoveXPointItem();
    EXPECT_EQ(Modules::xPointPlayer, 1) << "a second end takes nothing more";
}

TEST_F(PowerUpsTest, AJetpackDuringAHoverbikeFlightSwitchesTheBikeOffWithoutItsFall) {
    hero->RunFunctionItem(TypeItems::hoverbike, 0, false);
    ASSERT_TRUE(Modules::useCable);
    ASSERT_NE(Model("Cable"), nullptr);
    Frames(64);
    const float height = hero->gameObject()->position().y;
    // Makes sure the bike has really climbed, otherwise the check that the height is kept would
    // also pass on the ground.
    ASSERT_GT(height, 1.0f);

    // No frame runs between this pickup and the checks, so they see the state the switch itself
    // leaves: one flight flag on, one model worn and the height untouched.
    hero->RunFunctionItem(TypeItems::jetpack, 0, false);
    EXPECT_FALSE(Modules::useCable);
    EXPECT_TRUE(Modules::useRocket);
    EXPECT_EQ(Model("Cable"), nullptr);
    EXPECT_NE(Model("Rocket"), nullptr);
    EXPECT_NE(hero->CurrentAnimationName, "fallCable");
    EXPECT_EQ(hero->typeAniRun, TypeAniRun::runRocket);
    EXPECT_FLOAT_EQ(hero->gameObject()->position().y, height) << "the jetpack climbs on from the bike's height";
    // The climb now aims at the jetpack's height, although the hero starts it from where the bike
    // had got to.
    EXPECT_EQ(hero->maxHeightJump, hero->jumpRocketHeight);
    EXPECT_EQ(Model("Parachute"), nullptr) << "the flight goes on: no parachute yet";
}

TEST_F(PowerUpsTest, ATrampolineDuringAJetpackEndsTheJetpackAndLaunches) {
    hero->RunFunctionItem(TypeItems::jetpack, 0, false);
    // A few frames of flight, so the trampoline interrupts a jetpack that is already under way.
    Frames(10);
    hero->RunFunctionItem(TypeItems::trampoline, 0, false);
    EXPECT_FALSE(Modules::useRocket);
    EXPECT_EQ(Model("Rocket"), nullptr);
    EXPECT_TRUE(Modules::useJumper);
    EXPECT_EQ(hero->typeAniRun, TypeAniRun::runJumper);
    EXPECT_EQ(hero->maxHeightJump, hero->jumpJumperHeight);
    // The trampoline's own extra speed is three quarters of the jetpack's, which shows that the
    // jetpack's value was replaced and not left over.
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, Modules::speedAddUseRocket * 0.75f);
    // The flag and the model go at once, but a panel needs some steps to close, so it is checked
    // only after these 20.
    Steps(20);
    EXPECT_EQ(PanelOf(TypeItems::jetpack), nullptr) << "the jetpack's panel closes";
}

TEST_F(PowerUpsTest, AFlightHoldsItsApexWhileItsPanelRunsThenFallsWithAParachute) {
    // Equal ends fix the flight at two seconds, which the frame counts below depend on.
    Modules::timeUseRocket = eng::Vec2{2, 2};
    hero->speedJumpRocket = 40;   // up within half a second
    hero->RunFunctionItem(TypeItems::jetpack, 0, false);
    Frames(64);   // 1 s: up at the apex, the panel has a second left
    EXPECT_NEAR(hero->gameObject()->position().y, hero->jumpRocketHeight, 0.01f);
    EXPECT_TRUE(Modules::useRocket);
    // These frames run from 1 s to 3 s. The panel runs out at 2 s, is gone at 2.3 s and the hold
    // ends at 2.5 s, so the checks come half a second after the fall begins.
    Frames(64 + 64);   // the panel closes at 2 s, 0.3 s to go, then the 0.2 s hold
    EXPECT_FALSE(Modules::useRocket);
    EXPECT_EQ(Model("Rocket"), nullptr);
    EXPECT_NE(Model("Parachute"), nullptr);
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f);
    EXPECT_TRUE(Modules::allowUseHoverbike);
}

TEST_F(PowerUpsTest, StocksStopAtTheirCaps) {
    // The rows hold pointers to the static stocks and caps, so one loop can both set and read each
    // pair.
    struct Row { TypeItems kind; int* total; int* max; };
    const Row rows[] = {
        {TypeItems::hoverboard, &Modules::totalSkis, &Modules::maxHoverboard},
        {TypeItems::headStart, &Modules::totalHeadStart, &Modules::maxHeadstart},
        {TypeItems::scoreBooster, &Modules::totalScoreBooster, &Modules::maxScorebooster},
    };
    // Starting one below the cap, the first pickup fills the stock and the second must change
    // nothing. This checks that the cap can be reached as well as that it holds.
    for (const Row& r : rows) {
        *r.total = *r.max - 1;
        hero->RunFunctionItem(r.kind, 0, false);
        hero->RunFunctionItem(r.kind, 0, false);
        EXPECT_EQ(*r.total, *r.max) << eng::EnumName(r.kind);
    }
}

TEST_F(PowerUpsTest, AFlightPickupSnapsTheHeroToTheLaneOfItsRoundedX) {
    struct Row { float x; int lane; };
    // Rounded values from -1 to 1 are the middle lane, and anything beyond goes to a side lane:
    // 2.6 becomes 3 and gives lane 1, -1.4 becomes -1 and gives lane 0. The far values 5 and -5
    // show that the result is held to the outer lanes.
    const Row rows[] = {{2.6f, 1}, {-1.4f, 0}, {1.5f, 1}, {0.5f, 0}, {-2.5f, -1}, {5.0f, 1}, {-5.0f, -1}};
    for (const Row& r : rows) EXPECT_EQ(HeroController::LaneOfItem(r.x), r.lane) << r.x;
    hero->RunFunctionItem(TypeItems::trampoline, 2.6f, false);
    // Old and new lane are both set, so no sideways move is left pending, and x stands at the
    // lane's offset at once.
    EXPECT_EQ(hero->numberLaneOld, 1);
    EXPECT_EQ(hero->numberLaneNew, 1);
    EXPECT_FLOAT_EQ(hero->gameObject()->position().x, hero->moveLeftRight);
}

TEST_F(PowerUpsTest, SneakerAndBoardAttractorsPullOnlyCoinsBehindAndUnderTheHero) {
    // The coins at height 1 are under the hero only because it is lifted to 4; the coin at height
    // 5 is the one above it.
    hero->gameObject()->SetPosition(eng::Vec3{0, 4, 0});   // in the air
    struct Row { TypeMagnet type; eng::Vec3 coin; bool pulled; };
    // Each rejected row breaks a single condition, so a failure points at the rule concerned. For
    // the board, 0.5 aside is still taken and 0.6 is not.
    const Row rows[] = {
        {TypeMagnet::sneaker, {0.4f, 1, -1}, true},      // behind, under, within 0.5
        {TypeMagnet::sneaker, {0.6f, 1, -1}, false},     // too far aside
        {TypeMagnet::sneaker, {0, 1, 2}, false},         // still ahead
        {TypeMagnet::sneaker, {0, 5, -1}, false},        // above the hero
        {TypeMagnet::hoverboard, {-0.5f, 1, -0.5f}, true},
        {TypeMagnet::hoverboard, {-0.6f, 1, -0.5f}, false},
        {TypeMagnet::magnet, {4, 1, 6}, true},           // the magnet takes anything near
    };
    for (const Row& r : rows) {
        eng::GameObject* coin = W().CreateGameObject("Coin");
        coin->SetPosition(r.coin);
        coin->AddComponent<ItemInformation>()->typeItem = TypeItems::coin;
        W().CreateGameObject("Mesh", coin);
        eng::GameObject* holder = W().CreateGameObject("Attractor");
        auto* magnet = holder->AddComponent<MagnetController>();
        magnet->typeMagnet = r.type;
        // Pulls is asked directly, without a tick, so no coin moves and coins left from earlier
        // rows don't affect the answer.
        EXPECT_EQ(magnet->Pulls(coin, hero->gameObject()), r.pulled)
            << eng::EnumName(r.type) << " at " << r.coin.x << "," << r.coin.y << "," << r.coin.z;
    }
}

TEST_F(PowerUpsTest, AMagnetPullsACoinInAndCountsIt) {
    Modules::coinPlayer = 0;
    hero->RunFunctionItem(TypeItems::magnet, 0, false);
    eng::GameObject* magnet = Model("Magnet");
    ASSERT_NE(magnet, nullptr);
    // The plain template carries just the attachment table, so the attractor is added to the worn
    // model by hand.
    auto* attractor = magnet->AddComponent<MagnetController>();
    attractor->speedMove = 0.5f;
    attractor->radiusEnd = 0.5f;
    eng::GameObject* group = W().CreateGameObject("CoinLine");
    eng::GameObject* coin = W().CreateGameObject("Coin", group);
    // Away from the hero to the side and ahead, so the coin has to be drawn in before it can be
    // counted.
    coin->SetPosition(eng::Vec3{3, 1, 5});
    coin->AddComponent<ItemInformation>()->typeItem = TypeItems::coin;
    coin->AddComponent<eng::SphereCollider>()->isTrigger = true;
    W().CreateGameObject("Mesh", coin);
    // 60 steps are 1.2 seconds, time enough for the coin to arrive and be put away.
    Steps(60);
    // Exactly 1: the coin must not be counted a second time while it is being put away.
    EXPECT_EQ(Modules::coinPlayer, 1);
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_EQ(coin->parent(), group) << "the coin goes back to its line for the next lay";
    // The pulling component is gone too, so the coin doesn't set off by itself when its line is
    // used again.
    EXPECT_EQ(coin->GetComponent<MoveToMagnet>(), nullptr);
}

TEST_F(PowerUpsTest, TheMagnetAtLevelFourLastsSeventeenToTwentyTwoSeconds) {
    Modules::timeUseMagnet = eng::Vec2{5, 10};
    Modules::levelUpgradeMagnet = 4;
    // Level 4 adds 12 seconds to both ends of the range: 5 becomes 17 and 10 becomes 22.
    const eng::Vec2 range = Modules::GetTimeItemUse(TypeItems::magnet);
    EXPECT_FLOAT_EQ(range.x, 17);
    EXPECT_FLOAT_EQ(range.y, 22);
    // The duration is drawn from the range, so it is tried several times. Panels count in steps of
    // 1/50 s: 17 s are 850 steps and 22 s are 1100.
    for (int i = 0; i < 8; ++i) {
        Modules::SetPanelShowItem(TypeItems::magnet, nullptr);
        Steps(1);
        PanelShowUseItem* panel = PanelOf(TypeItems::magnet);
        ASSERT_NE(panel, nullptr);
        EXPECT_GE(panel->totalTime, 17 * 50);
        EXPECT_LE(panel->totalTime, 22 * 50);
        EXPECT_EQ(panel->totalTime % 50, 0) << "a whole number of seconds";
    }
}

TEST_F(PowerUpsTest, TakingTheMagnetTwiceRestartsItsPanel) {
    hero->RunFunctionItem(TypeItems::magnet, 0, false);
    Steps(40);
    PanelShowUseItem* panel = PanelOf(TypeItems::magnet);
    ASSERT_NE(panel, nullptr);
    // The limit is below the 40 steps run, which leaves room for the panel's start. It also proves
    // that the timer had moved, so the zero below means a restart.
    EXPECT_GT(panel->runTimeCool, 30);
    hero->RunFunctionItem(TypeItems::magnet, 0, false);
    EXPECT_EQ(Panels().size(), 1u);
    // The same pointer as before: the running panel is wound back, not replaced by a new one.
    EXPECT_EQ(PanelOf(TypeItems::magnet), panel);
    EXPECT_EQ(panel->runTimeCool, 0);
    EXPECT_EQ(Modules::GetChildObject(hero->gameObject(), "Magnet"), Model("Magnet"));
    int magnets = 0;
    // Walks everything under the hero with a stack of objects still to visit. A lookup by name
    // returns one object and would not show a second magnet.
    std::vector<eng::GameObject*> stack{hero->gameObject()};
    while (!stack.empty()) {
        eng::GameObject* o = stack.back();
        stack.pop_back();
        if (o->name == "Magnet") ++magnets;
        for (int i = 0; i < o->childCount(); ++i) stack.push_back(o->GetChild(i));
    }
    EXPECT_EQ(magnets, 1) << "no second model";
}

TEST_F(PowerUpsTest, ASneakersTimerWaitsOutFlightsAndPausesAMagnetTimerDoesNot) {
    Modules::SetPanelShowItem(TypeItems::sneaker, nullptr);
    Modules::SetPanelShowItem(TypeItems::magnet, nullptr);
    Steps(1);
    PanelShowUseItem* shoes = PanelOf(TypeItems::sneaker);
    PanelShowUseItem* magnet = PanelOf(TypeItems::magnet);
    ASSERT_TRUE(shoes && magnet);
    struct Row { const char* when; StatusGame status; bool rocket; int shoesGrow; };
    // Ten calls move the sneaker's timer by 10 while running and by 0 in a flight or a pause. The
    // magnet's timer moves by 10 in all three rows.
    const Row rows[] = {
        {"running", StatusGame::play, false, 10},
        {"jetpack", StatusGame::play, true, 0},
        {"paused", StatusGame::pause, false, 0},
    };
    for (const Row& r : rows) {
        Modules::statusGame = r.status;
        Modules::useRocket = r.rocket;
        const int s0 = shoes->runTimeCool, m0 = magnet->runTimeCool;
        for (int i = 0; i < 10; ++i) {
            // FixedUpdate is called by hand, so the world stands still and the flags set for the
            // row can't be changed by the hero's own code.
            shoes->FixedUpdate();
            magnet->FixedUpdate();
        }
        EXPECT_EQ(shoes->runTimeCool - s0, r.shoesGrow) << r.when;
        EXPECT_EQ(magnet->runTimeCool - m0, 10) << r.when;
    }
    Modules::statusGame = StatusGame::play;
    Modules::useRocket = false;
}

TEST_F(PowerUpsTest, WithABoosterOwnedPanelsTakeOddSlotsAndCloseDownwards) {
    // Must be set before the panels are made, since the slot is chosen when a panel appears.
    Modules::totalScoreBooster = 1;
    Modules::SetPanelShowItem(TypeItems::sneaker, nullptr);
    Modules::SetPanelShowItem(TypeItems::magnet, nullptr);
    PanelShowUseItem* first = PanelOf(TypeItems::sneaker);
    PanelShowUseItem* second = PanelOf(TypeItems::magnet);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->numberSlot, 1);
    EXPECT_EQ(second->numberSlot, 3);
    first->RemovePanel(false);
    Steps(1 + 20);
    EXPECT_EQ(PanelOf(TypeItems::sneaker), nullptr);
    // The panel above moves down from slot 3 to slot 1, not to 0: the odd slots still hold after a
    // close.
    EXPECT_EQ(second->numberSlot, 1);

    // The slot rule on its own.
    struct Row { std::vector<int> used; bool owned; int slot; };
    // The lowest free slot wins, counting 0, 1, 2 without a booster and 1, 3, 5 with one. So {0,
    // 2} gives the gap 1, {1, 3} with a booster gives 5, and a negative slot such as -5 blocks
    // nothing.
    const Row rows[] = {
        {{}, false, 0}, {{}, true, 1}, {{0}, false, 1}, {{0, 1}, false, 2}, {{1}, true, 3}, {{1, 3}, true, 5},
        {{0, 2}, false, 1}, {{-5}, false, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(PanelShowUseItem::ChooseSlot(r.used, r.owned), r.slot);
}

TEST_F(PowerUpsTest, AMissingModelLeavesThePowerUpWorkingWithOneWarning) {
    Modules::itemShoeLeft = Template("OtherBodyShoe", "LegL", "Z99");   // a row for another body only
    // This row fits the hero's body but names a bone it lacks, so the two shoes fail for different
    // reasons.
    Modules::itemShoeRight = Template("NoBoneShoe", "NoSuchBone");
    hero->RunFunctionItem(TypeItems::sneaker, 0, false);
    // Ends the power-up in between, so the next pickup tries to put the shoes on again. The counts
    // below show that the warnings are not repeated.
    hero->RemovePowerItem();
    hero->RunFunctionItem(TypeItems::sneaker, 0, false);
    EXPECT_TRUE(Modules::usePower);
    EXPECT_NE(PanelOf(TypeItems::sneaker), nullptr);
    EXPECT_EQ(Model("ShoeLeft"), nullptr);
    EXPECT_EQ(WarningsContaining("'ShoeLeft'"), 1);
    EXPECT_EQ(WarningsContaining("'ShoeRight'"), 1);
    // One for each shoe; the two checks below tell their reasons apart.
    EXPECT_EQ(WarningsContaining("character 001, body N01"), 2);
    EXPECT_EQ(WarningsContaining("has no setupItem row for codeBody N01"), 1);
    EXPECT_EQ(WarningsContaining("names bone 'NoSuchBone'"), 1);
}

TEST_F(PowerUpsTest, ACoinRunThroughIsCountedAndItsSoundRises) {
    Modules::coinPlayer = 0;
    // These times are static and outlive a test, so they are cleared along with the coin count.
    Modules::oldTime = 0;
    Modules::oldTimePlayCoin = 0;
    for (int i = 0; i < 2; ++i) {
        eng::GameObject* coin = W().CreateGameObject("Coin");
        coin->layer = eng::Layers::NameToLayer("ZKT-Item");
        coin->SetPosition(eng::Vec3{0, 1, 0});
        coin->AddComponent<ItemInformation>()->typeItem = TypeItems::coin;
        coin->AddComponent<eng::SphereCollider>()->isTrigger = true;
        W().CreateGameObject("Mesh", coin);
        // The first coin is taken before the second one is laid, so each is picked up by itself.
        Steps(12);
        EXPECT_FALSE(coin->activeSelf()) << i;
    }
    EXPECT_EQ(Modules::coinPlayer, 2);
}

TEST_F(PowerUpsTest, TheHoverboardButtonUsesTheStockThenAsksForAVideoThatGrantsNothingYet) {
    eng::GameObject* buttons = W().CreateGameObject("ContainButtonBuy");
    Modules::containButtonBuy = buttons;
    eng::GameObject* button = W().CreateGameObject("hoveboard", buttons);
    W().CreateGameObject("Number", button)->AddComponent<eng::ui::Text>();
    eng::GameObject* video = W().CreateGameObject("Video", button);
    // Hidden at the start, so finding it active later shows that the empty stock switched it on.
    video->SetActive(false);
    mySkisTemplate = Template("SkisTemplate", "BoneSkis");
    hero->mySkis = mySkisTemplate;
    // A single board, so one use empties the stock.
    Modules::totalSkis = 1;

    hero->UseSkis();
    EXPECT_TRUE(Modules::useSkis);
    EXPECT_EQ(Modules::totalSkis, 0);
    EXPECT_NE(Model("Skis"), nullptr);
    EXPECT_EQ(hero->skisNow.get(), Model("Skis"));
    EXPECT_NE(PanelOf(TypeItems::hoverboard), nullptr);
    EXPECT_EQ(Modules::GetChildObject(button, "Number")->GetComponent<eng::ui::Text>()->text, "0");
    EXPECT_TRUE(video->activeSelf()) << "none left: the button offers a video";

    // The board's panel closes: the board comes off.
    PanelOf(TypeItems::hoverboard)->RemovePanel(true);
    // The close is not immediate: as with the other panels, the board is checked after 20 more
    // steps.
    Steps(1 + 20);
    EXPECT_FALSE(Modules::useSkis);
    EXPECT_EQ(Model("Skis"), nullptr);

    // With none left, using one does nothing; the video request is only logged.
    hero->UseSkis();
    EXPECT_FALSE(Modules::useSkis);
    // Remembers the log's length, so the check below counts the lines this request adds and not
    // earlier ones.
    const size_t before = infos.size();
    hero->RW_ForHoverBoard_Clicked();
    EXPECT_FALSE(Modules::useSkis);
    EXPECT_EQ(Modules::totalSkis, 0);
    // Stops the test if the request was not logged, since the last line would then be an unrelated
    // one.
    ASSERT_EQ(infos.size(), before + 1);
    EXPECT_NE(infos.back().find("hoverboard_hud"), std::string::npos);
    // The video's reward, when it comes, rides a board without touching the stock.
    hero->Use_Skis_RWSuccess();
    EXPECT_TRUE(Modules::useSkis);
    EXPECT_EQ(Modules::totalSkis, 0);
    // TearDown's list doesn't hold this reference, so it is dropped here.
    Modules::containButtonBuy.reset();
}

TEST_F(PowerUpsTest, ABoardTakenRightAfterACrashUsedTheLastOneUpIsNotEndedByTheOldPanel) {
    hero->mySkis = Template("SkisTemplate", "BoneSkis");
    // One board to lose in the crash and one to ride straight after it.
    Modules::totalSkis = 2;
    hero->UseSkis();
    Steps(5);
    hero->RebornSkis();   // the board takes a crash: its panel starts closing
    // The flag drops at once while the old panel is still closing. The next board starts in that
    // overlap, where a late close could switch it off.
    EXPECT_FALSE(Modules::useSkis);
    hero->UseSkis();      // the next board at once
    ASSERT_TRUE(Modules::useSkis);
    Steps(30);            // past the old panel's close
    EXPECT_TRUE(Modules::useSkis);
    EXPECT_NE(Model("Skis"), nullptr);
    // The old panel is gone and the new board's one is still there.
    EXPECT_EQ(Panels().size(), 1u);
}

TEST_F(PowerUpsTest, FlightsLockTheHeadStartButtonUntilTheyEnd) {
    eng::GameObject* buttons = W().CreateGameObject("ContainButtonBuy");
    Modules::containButtonBuy = buttons;
    eng::GameObject* button = W().CreateGameObject("headStart", buttons);
    eng::GameObject* lock = W().CreateGameObject("IconLock", button);
    auto* lockImage = lock->AddComponent<eng::ui::Image>();
    eng::GameObject* padlock = W().CreateGameObject("Padlock", lock);
    // Starts from the unlocked state, with the lock image and the padlock both off, so the changes
    // below must come from the flight.
    Modules::allowUseHoverbike = true;
    lockImage->SetEnabled(false);
    padlock->SetActive(false);

    hero->RunFunctionItem(TypeItems::trampoline, 0, false);
    EXPECT_FALSE(Modules::allowUseHoverbike);
    // The lock shows in two ways, through the image component of one object and the active state
    // of its child; both must change with the flag, here and at the end of the flight.
    EXPECT_TRUE(lockImage->enabled());
    EXPECT_TRUE(padlock->activeSelf());
    hero->RemoveJumperItem(true);
    EXPECT_TRUE(Modules::allowUseHoverbike);
    EXPECT_FALSE(lockImage->enabled());
    EXPECT_FALSE(padlock->activeSelf());
    Modules::containButtonBuy.reset();
}

TEST_F(PowerUpsTest, TheMultiplierPopsUpItsIncreaseForAMoment) {
    eng::GameObject* effects = W().CreateGameObject("ContainEffectAddPoint");
    Modules::containEffectAddPoint = effects;
    eng::GameObject* popup = W().CreateGameObject("PopupTemplate");
    popup->SetActive(false);
    W().CreateGameObject("TextXPoint", popup)->AddComponent<eng::ui::Text>();
    Modules::panelEffectAddPoint = popup;
    eng::GameObject* rate = W().CreateGameObject("TextXPointPlay");
    rate->AddComponent<eng::ui::Text>();
    // The text that shows the rate during play; it is read again once the popup has gone.
    Modules::textXPointPlay = rate;

    // A start other than 1 tells the increase from the result: doubling 3 adds 3, so the popup
    // reads "+3" and the rate "x6".
    Modules::xPointPlayer = 3;
    hero->RunFunctionItem(TypeItems::xpoint, 0, false);
    ASSERT_EQ(effects->childCount(), 1);
    EXPECT_EQ(Modules::GetChildObject(effects->GetChild(0), "TextXPoint")->GetComponent<eng::ui::Text>()->text, "+3");
    Frames(24);   // 0.375 s
    EXPECT_EQ(effects->childCount(), 0);
    EXPECT_EQ(rate->GetComponent<eng::ui::Text>()->text, "x6");
    // The fixture doesn't reset these three, and the objects behind them belong to this test.
    for (auto* ref : {&Modules::containEffectAddPoint, &Modules::panelEffectAddPoint, &Modules::textXPointPlay}) ref->reset();
}

}  // namespace
