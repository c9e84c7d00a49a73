/*
 * Checks when a track pickup starts, when its child models are revealed, and when it is hidden,
 * spun or reset. A typical test builds an item, sets the static fields of Modules that hold the
 * run's state, calls CallStart, and then uses Step to let the item react. The order counts: what
 * is set before CallStart decides whether the item starts at all, and what is set after it is seen
 * only by the later steps. Modules outlives a single table row, so the loops reset the population
 * state before building the next item.
 */
#include <string>

#include "engine/render/ParticleSystem.h"
#include "game/runner/BarrierController.h"
#include "game/runner/ItemInformation.h"
#include "game/world/HighItemsController.h"
#include "world/PopulationFixture.h"

namespace {

class ItemInformationTest : public PopulationTest {
protected:
    // An active pickup at depth z with two child models.
    ItemInformation* MakeItem(float z, TypeItems kind = TypeItems::key, bool high = false) {
        // The object stays hidden until its kind, height and children are in place, so whatever
        // runs on activation finds a complete item. The WishingStone test depends on this, since
        // activation is all that happens to the stone before its checks.
        eng::GameObject* o = MakeHidden("Item");
        o->SetPosition(eng::Vec3{0, 0, z});
        auto* item = o->AddComponent<ItemInformation>();
        item->typeItem = kind;
        item->heightItem = high;
        W().CreateGameObject("model0", o);
        W().CreateGameObject("model1", o);
        o->SetActive(true);
        return item;
    }
    // Reads each child's own flag, not its visibility in the hierarchy, so a hidden parent does
    // not change the answer. One hidden child is enough for false; an item with no children would
    // give true.
    static bool ChildrenShown(const ItemInformation* item) {
        eng::GameObject* o = item->gameObject();
        for (int i = 0; i < o->childCount(); ++i)
            if (!o->GetChild(i)->activeSelf()) return false;
        return true;
    }
};

TEST_F(ItemInformationTest, CallStartShowRules) {
    struct Row {
        const char* name;
        int tutorial;
        StatusGame status;
        bool useBonus, useRocket, useCable;
        TypeItems kind;
        bool high;
        float z;
        std::string missions, challenge;
        bool shown;
    };
    // Depth counts only in some states. In the menu, or in bonusEffect without the bonus road, an
    // item must lie beyond 30: exactly 30 is hidden, 30.5 is shown. With useBonus set the limit is
    // lifted, so depth 5 shows. Pause, over and stop hide even an item at 90. During play,
    // useRocket or useCable keeps low items away and lets high ones through. Mission data does not
    // open a challenge item.
    const Row rows[] = {
        {"tutorial unfinished", 0, StatusGame::play, false, false, false, TypeItems::coin, false, 80, "", "", false},
        {"play", 1, StatusGame::play, false, false, false, TypeItems::coin, false, 0, "", "", true},
        {"bonus road running", 1, StatusGame::bonusEffect, true, false, false, TypeItems::key, false, 5, "", "", true},
        {"bonus effect without road, at 30", 1, StatusGame::bonusEffect, false, false, false, TypeItems::key, false, 30, "", "", false},
        {"bonus effect without road, beyond", 1, StatusGame::bonusEffect, false, false, false, TypeItems::key, false, 30.5f, "", "", true},
        {"menu, near", 1, StatusGame::menu, false, false, false, TypeItems::coin, false, 30, "", "", false},
        {"menu, far", 1, StatusGame::menu, false, false, false, TypeItems::coin, false, 31, "", "", true},
        {"start, near", 1, StatusGame::start, false, false, false, TypeItems::magnet, false, 10, "", "", false},
        {"flyScene, far", 1, StatusGame::flyScene, false, false, false, TypeItems::magnet, false, 90, "", "", true},
        {"pause", 1, StatusGame::pause, false, false, false, TypeItems::coin, false, 90, "", "", false},
        {"over", 1, StatusGame::over, false, false, false, TypeItems::coin, false, 90, "", "", false},
        {"stop", 1, StatusGame::stop, false, false, false, TypeItems::coin, false, 90, "", "", false},
        {"jetpack, low coin", 1, StatusGame::play, false, true, false, TypeItems::coin, false, 90, "", "", false},
        {"jetpack, high coin", 1, StatusGame::play, false, true, false, TypeItems::coin, true, 90, "", "", true},
        {"hoverbike, low key", 1, StatusGame::play, false, false, true, TypeItems::key, false, 90, "", "", false},
        {"hoverbike, high magnet", 1, StatusGame::play, false, false, true, TypeItems::magnet, true, 90, "", "", true},
        {"mission item, no mission", 1, StatusGame::play, false, false, false, TypeItems::missions, false, 90, "", "", false},
        {"letter, no challenge", 1, StatusGame::play, false, false, false, TypeItems::challenge, false, 90, "", "", false},
        {"letter, missions only", 1, StatusGame::play, false, false, false, TypeItems::challenge, false, 90, "1;2", "", false},
    };
    for (const Row& r : rows) {
        ResetPopulationState();
        GameConstants::Set_TutorialValue(r.tutorial);
        Modules::statusGame = r.status;
        Modules::useBonus = r.useBonus;
        Modules::useRocket = r.useRocket;
        Modules::useCable = r.useCable;
        Modules::dataMissionsUse = r.missions;
        Modules::dataChallengeUse = r.challenge;
        // Built after the state is set, because activation already happens inside MakeItem.
        ItemInformation* item = MakeItem(r.z, r.kind, r.high);

        item->CallStart();

        // Both flags are checked because a refused item must be inactive and also not marked as
        // started.
        EXPECT_EQ(item->gameObject()->activeSelf(), r.shown) << r.name;
        EXPECT_EQ(item->startNow, r.shown) << r.name;
    }
}

TEST_F(ItemInformationTest, CoinsAndHighPickupsHideTheirChildrenUntilRevealed) {
    struct Row { TypeItems kind; bool high; bool waits; };
    for (const Row r : {Row{TypeItems::coin, false, true}, Row{TypeItems::magnet, true, true},
                        Row{TypeItems::magnet, false, false}}) {
        ResetPopulationState();
        Modules::statusGame = StatusGame::menu;   // no reveal step in the way
        // Depth 90 passes the menu's limit of 30, so CallStart starts the item instead of hiding
        // it. A low magnet has nothing to wait for; a coin of either height, or a high magnet,
        // would.
        ItemInformation* item = MakeItem(90, r.kind, r.high);
        item->CallStart();
        EXPECT_EQ(item->checkShowItems, r.waits) << static_cast<int>(r.kind);
        EXPECT_EQ(ChildrenShown(item), !r.waits) << static_cast<int>(r.kind);
    }
}

TEST_F(ItemInformationTest, APickupThatDoesNotShowStartsItsSubstitute) {
    ItemInformation* item = MakeItem(80, TypeItems::magnet);
    // A chance of zero makes the refusal certain, so the test does not hang on a random draw.
    item->percentShow = 0;
    eng::GameObject* other = MakeHidden("Barrier");
    other->SetPosition(eng::Vec3{0, 0, 80});
    auto* group = other->AddComponent<BarrierController>();
    // Must be linked before CallStart, which starts the substitute in the same call that puts the
    // pickup away.
    item->objectOther = other;
    item->CallStart();
    EXPECT_FALSE(item->gameObject()->activeSelf());
    EXPECT_FALSE(item->startNow);
    EXPECT_TRUE(other->activeSelf());
    EXPECT_TRUE(group->startNow);
}

TEST_F(ItemInformationTest, RevealNeedsTheRightFlightAndDepth) {
    struct Row {
        const char* name;
        bool high;
        bool useJumper, useRocket, useCable;
        float z, heroZ;
        bool revealed;
    };
    // The hero must be strictly behind the coin: with the hero at 5, a coin at 5 waits and one at
    // 5.5 is revealed. With the hero at 0, the far end is inclusive: 130 is revealed, 130.5 is
    // not. A low coin is blocked by useRocket and useCable but not by useJumper; a high coin needs
    // one of the three.
    const Row rows[] = {
        {"low coin ahead", false, false, false, false, 100, 0, true},
        {"low coin at the show range", false, false, false, false, 130, 0, true},
        {"low coin beyond it", false, false, false, false, 130.5f, 0, false},
        {"low coin level with the hero", false, false, false, false, 5, 5, false},
        {"low coin just ahead of the hero", false, false, false, false, 5.5f, 5, true},
        {"low coin on the trampoline", false, true, false, false, 100, 0, true},
        {"low coin on a jetpack", false, false, true, false, 100, 0, false},
        {"low coin on a hoverbike", false, false, false, true, 100, 0, false},
        {"high coin on foot", true, false, false, false, 100, 0, false},
        {"high coin on the trampoline", true, true, false, false, 100, 0, true},
        {"high coin on a jetpack", true, false, true, false, 100, 0, true},
        {"high coin on a hoverbike", true, false, false, true, 100, 0, true},
    };
    for (const Row& r : rows) {
        ResetPopulationState();
        MakeHero(eng::Vec3{0, 0, r.heroZ});
        Modules::useJumper = r.useJumper;
        ItemInformation* item = MakeItem(r.z, TypeItems::coin, r.high);
        item->CallStart();
        // Without a pending reveal the step below would prove nothing, so a failure here ends the
        // whole test.
        ASSERT_TRUE(item->checkShowItems) << r.name;
        // Set only after CallStart, which would otherwise put a low coin away at once and leave no
        // reveal to test.
        Modules::useRocket = r.useRocket;
        Modules::useCable = r.useCable;
        Step();
        EXPECT_EQ(ChildrenShown(item), r.revealed) << r.name;
        EXPECT_EQ(item->checkShowItems, !r.revealed) << r.name;
    }
}

TEST_F(ItemInformationTest, RevealWaitsUntilTheCoinComesWithinRange) {
    MakeHero(eng::Vec3{0, 0, 0});
    ItemInformation* item = MakeItem(140);
    item->CallStart();   // a key: no children to reveal
    EXPECT_FALSE(item->checkShowItems);

    ItemInformation* coin = MakeItem(140, TypeItems::coin);
    coin->CallStart();
    // Several steps show that the wait ends by distance, not by time: 140 is past the range of
    // 130, while 120 is inside it.
    Step(3);
    EXPECT_FALSE(ChildrenShown(coin));
    coin->gameObject()->SetPosition(eng::Vec3{0, 0, 120});
    Step();
    EXPECT_TRUE(ChildrenShown(coin));
    // Once: hiding a child again stays so.
    coin->gameObject()->GetChild(0)->SetActive(false);
    // The reveal cleared checkShowItems, so this step must not switch the child back on.
    Step();
    EXPECT_FALSE(coin->gameObject()->GetChild(0)->activeSelf());
}

TEST_F(ItemInformationTest, RevealPlaysTheCoinSparkleUnlessEffectsAreReducedOrNotInPlay) {
    struct Row { int reducedEffect; bool sparkle; };
    for (const Row r : {Row{0, true}, Row{1, true}, Row{2, false}}) {
        ResetPopulationState();
        Modules::reducedEffect = r.reducedEffect;
        MakeHero(eng::Vec3{0, 0, 0});
        eng::GameObject* pool = MakeHidden("PoolOthers");
        auto* high = pool->AddComponent<HighItemsController>();
        eng::GameObject* sparkleObject = W().CreateGameObject("Sparkle", pool);
        auto* sparkle = sparkleObject->AddComponent<eng::ParticleSystem>();
        // Long enough that the sparkle is still playing when it is checked one step after the
        // reveal.
        sparkle->duration = 5;
        high->listParCoins.push_back(sparkle);
        pool->SetActive(true);

        ItemInformation* coin = MakeItem(60, TypeItems::coin);
        coin->CallStart();
        Step();
        EXPECT_TRUE(ChildrenShown(coin));
        EXPECT_EQ(sparkle->IsPlaying(), r.sparkle) << r.reducedEffect;
        // A sparkle that plays is moved from the pool to the coin; one that is held back keeps its
        // pool parent.
        EXPECT_EQ(sparkleObject->parent() == coin->gameObject(), r.sparkle) << r.reducedEffect;
    }
}

TEST_F(ItemInformationTest, HiddenBehindTheHeroOnlyInPlay) {
    struct Row { StatusGame status; float z; bool hidden; };
    // The limit is inclusive: -9.9 stays and -10 is hidden. In flyScene even -50 stays.
    for (const Row r : {Row{StatusGame::play, -9.9f, false}, Row{StatusGame::play, -10, true},
                        Row{StatusGame::flyScene, -50, false}}) {
        ResetPopulationState();
        ItemInformation* item = MakeItem(80);
        item->CallStart();
        // Moved only after CallStart, so the item has started normally at 80 and the step alone
        // decides whether it is hidden.
        item->gameObject()->SetPosition(eng::Vec3{0, 0, r.z});
        Modules::statusGame = r.status;
        Step();
        EXPECT_EQ(item->gameObject()->activeSelf(), !r.hidden) << r.z;
    }
}

TEST_F(ItemInformationTest, ModelSpinsWhileLiveAndResetStraightensIt) {
    ItemInformation* item = MakeItem(80, TypeItems::magnet);
    item->meshShow = item->gameObject()->GetChild(0);
    item->speedRotate = 50;   // one degree per 0.02 s step
    item->CallStart();
    Step(45);
    // At 50 degrees a second and 0.02 s a step, 45 steps turn the model 45 degrees. Its forward
    // vector then has x = sin 45, about 0.707; the sign fixes the direction of the turn, and y
    // staying 0 shows that the axis is vertical.
    const eng::Vec3 side = item->meshShow->localRotation * eng::Vec3{0, 0, 1};
    EXPECT_NEAR(side.x, std::sin(45 * 3.14159265f / 180), 1e-3);
    EXPECT_NEAR(side.y, 0, 1e-5);

    // Clears startNow as well as the rotation, which is why the ten steps that follow leave the
    // model straight.
    item->ResetItem();
    EXPECT_FALSE(item->startNow);
    EXPECT_EQ(item->meshShow->localRotation, eng::Quat::Identity());
    Step(10);
    EXPECT_EQ(item->meshShow->localRotation, eng::Quat::Identity()) << "an item put away does not spin";
}

TEST_F(ItemInformationTest, WishingStoneStaysAwayWithoutTheAdOffer) {
    // CallStart is not called here: the stone switches itself off although MakeItem ends by
    // activating it.
    ItemInformation* stone = MakeItem(80, TypeItems::WishingStone);
    EXPECT_FALSE(stone->gameObject()->activeSelf());
    EXPECT_FALSE(stone->gameObject()->activeInHierarchy());
    EXPECT_FALSE(stone->gameObject()->GetChild(0)->activeInHierarchy()) << "its model is hidden with it";
}

}  // namespace
