/*
 * Drives obstacle groups through their life on the road: started, moved toward the hero, made to
 * react nearby, and hidden once past. Cases build a group in a fixture world, set the shared
 * Modules state, call CallStart and then advance with Step. Because that state and the random
 * generator outlive a single case, loops call ResetPopulationState before building the next group.
 * CallStart must come before Step, since a group that has not started stays where it is. The last
 * two tests cover the single obstacle piece, its owning group and its timed collider.
 */
#include <string>

#include "game/runner/BarrierController.h"
#include "game/runner/BarrierInformation.h"
#include "game/runner/ItemInformation.h"
#include "engine/physics/Collider.h"
#include "world/PopulationFixture.h"

namespace {

// Groups are placed by their centre, while the distance rules work on the front edge, half of
// lengthBarrier nearer the hero. A group at z 32 with length 4 therefore has its front edge at 30.
class BarrierControllerTest : public PopulationTest {
protected:
    // An active group at depth z with its warning lights showing.
    BarrierController* MakeGroup(float z, float length = 4) {
        eng::GameObject* o = W().CreateGameObject("Train");
        o->SetPosition(eng::Vec3{0, 0, z});
        auto* group = o->AddComponent<BarrierController>();
        group->lengthBarrier = length;
        group->listLights = W().CreateGameObject("Lights", o);
        return group;
    }
};

// Each row starts a fresh group under one combination of game state and position. The near limit
// in menu, start, flyScene and bonusEffect without the road is a front edge at 30, with 30 itself
// still too near: z 32 with length 4 is hidden, z 32.5 gives 30.5 and is shown. Plain play has no
// such limit, so even z 0 is shown.
TEST_F(BarrierControllerTest, CallStartShowsOrHidesByStateTutorialFlightAndDepth) {
    struct Row {
        const char* name;
        int tutorial;
        StatusGame status;
        bool useBonus, useRocket, useCable, useJumper;
        float z, length;
        bool shown;
    };
    // The flight rows turn on length instead of distance: at z 80 with useRocket a length of 3 is
    // hidden and 3.5 is shown. The useJumper row keeps a length of 1, which the useCable row
    // hides.
    const Row rows[] = {
        {"tutorial unfinished", 0, StatusGame::play, false, false, false, false, 80, 4, false},
        {"play, right at the hero", 1, StatusGame::play, false, false, false, false, 0, 4, true},
        {"bonus road running", 1, StatusGame::bonusEffect, true, false, false, false, 0, 4, true},
        {"bonus effect without the road, near", 1, StatusGame::bonusEffect, false, false, false, false, 32, 4, false},
        {"bonus effect without the road, far", 1, StatusGame::bonusEffect, false, false, false, false, 33, 4, true},
        {"menu, front edge at 30", 1, StatusGame::menu, false, false, false, false, 32, 4, false},
        {"menu, front edge past 30", 1, StatusGame::menu, false, false, false, false, 32.5f, 4, true},
        {"start, near", 1, StatusGame::start, false, false, false, false, 10, 4, false},
        {"start, far", 1, StatusGame::start, false, false, false, false, 80, 4, true},
        {"flyScene, near", 1, StatusGame::flyScene, false, false, false, false, 20, 4, false},
        {"flyScene, far", 1, StatusGame::flyScene, false, false, false, false, 80, 4, true},
        {"pause", 1, StatusGame::pause, false, false, false, false, 80, 4, false},
        {"over", 1, StatusGame::over, false, false, false, false, 80, 4, false},
        {"stop", 1, StatusGame::stop, false, false, false, false, 80, 4, false},
        {"jetpack, short group", 1, StatusGame::play, false, true, false, false, 80, 3, false},
        {"jetpack, long group", 1, StatusGame::play, false, true, false, false, 80, 3.5f, true},
        {"hoverbike, short group", 1, StatusGame::play, false, false, true, false, 80, 1, false},
        {"trampoline keeps short groups", 1, StatusGame::play, false, false, false, true, 80, 1, true},
    };
    for (const Row& r : rows) {
        ResetPopulationState();
        GameConstants::Set_TutorialValue(r.tutorial);
        Modules::statusGame = r.status;
        Modules::useBonus = r.useBonus;
        Modules::useRocket = r.useRocket;
        Modules::useCable = r.useCable;
        Modules::useJumper = r.useJumper;
        BarrierController* group = MakeGroup(r.z, r.length);
        // Set beforehand so that the check below proves CallStart clears it; a group reused with
        // the flag still set would count its horn and lights as already decided.
        group->statusPlay = true;

        group->CallStart();

        EXPECT_EQ(group->gameObject()->activeSelf(), r.shown) << r.name;
        EXPECT_EQ(group->startNow, r.shown) << r.name;
        // Lights and statusPlay are checked only for groups that show, because a hidden group has
        // no state here that the next start depends on.
        if (r.shown) {
            EXPECT_FALSE(group->listLights->activeSelf()) << r.name;
            EXPECT_FALSE(group->statusPlay) << r.name;
        }
    }
}

// Pins the comparison as strict: a group shows when its roll is below percentShow. With
// percentShow equal to the roll it stays hidden, and one more is enough to show it.
TEST_F(BarrierControllerTest, PercentShowIsARollBelowTheChance) {
    // The same seed gives the roll the group will draw.
    eng::Random::InitState(77);
    const int roll = eng::Random::Range(0, 100);
    for (int percent : {roll, roll + 1}) {
        ResetPopulationState();
        // Seeding again in each pass makes the group draw the same number as the sample above. A
        // new random draw added before the group's own roll would shift the sequence and break
        // this test.
        eng::Random::InitState(77);
        BarrierController* group = MakeGroup(80);
        group->percentShow = percent;
        group->CallStart();
        EXPECT_EQ(group->gameObject()->activeSelf(), percent > roll) << "percentShow " << percent;
    }
}

// When the roll fails, objectOther is switched on and whatever it carries is started: a group, a
// pickup, or pickups on its children. The none case checks that an unset objectOther is tolerated.
TEST_F(BarrierControllerTest, AGroupThatDoesNotShowStartsItsSubstituteInstead) {
    enum class Other { none, group, pickup, childPickups };
    for (Other kind : {Other::none, Other::group, Other::pickup, Other::childPickups}) {
        ResetPopulationState();
        BarrierController* group = MakeGroup(80);
        // No roll from 0 upward is below 0, so the group fails to show whatever the seed.
        group->percentShow = 0;
        eng::GameObject* other = nullptr;
        BarrierController* otherGroup = nullptr;
        ItemInformation* otherItem = nullptr;
        std::vector<eng::GameObject*> children;
        if (kind != Other::none) {
            other = W().CreateGameObject("Other");
            other->SetPosition(eng::Vec3{0, 0, 80});
            // The substitute begins inactive, so finding it active later can only come from the
            // group's CallStart.
            other->SetActive(false);
            group->objectOther = other;
        }
        if (kind == Other::group) otherGroup = other->AddComponent<BarrierController>();
        if (kind == Other::pickup) otherItem = other->AddComponent<ItemInformation>();
        // Here the parent has no pickup of its own, so starting must reach down to the children.
        // Each child is also inactive itself, and activating the parent alone would leave its
        // activeSelf false.
        if (kind == Other::childPickups)
            for (int i = 0; i < 2; ++i) {
                eng::GameObject* child = W().CreateGameObject("coins" + std::to_string(i), other);
                child->AddComponent<ItemInformation>()->typeItem = TypeItems::key;
                child->SetActive(false);
                children.push_back(child);
            }

        group->CallStart();

        EXPECT_FALSE(group->gameObject()->activeSelf());
        EXPECT_FALSE(group->startNow);
        if (other) {
            EXPECT_TRUE(other->activeSelf());
        }
        if (otherGroup) {
            EXPECT_TRUE(otherGroup->startNow);
        }
        if (otherItem) {
            EXPECT_TRUE(otherItem->startNow);
        }
        for (eng::GameObject* child : children) {
            EXPECT_TRUE(child->activeSelf());
            EXPECT_TRUE(child->GetComponent<ItemInformation>()->startNow);
        }
    }
}

// One step moves a started group by speedMove times speedGame: from z 105 with speedMove -1 and
// speedGame 0.78 it lands on 104.22. Movement begins when the front edge is within 100, that limit
// included.
TEST_F(BarrierControllerTest, MovesOnlyWithinRangeAndScalesWithGameSpeed) {
    struct Row { StatusGame status; bool started; float z, length, speedGame; float expectedZ; };
    const Row rows[] = {
        {StatusGame::play, true, 105, 10, 0.78f, 105 - 0.78f},   // front edge exactly at 100: moves
        {StatusGame::play, true, 105, 10, 1.2f, 105 - 1.2f},
        {StatusGame::play, true, 105.5f, 10, 0.78f, 105.5f},     // front edge 100.5: waits
        {StatusGame::play, false, 50, 10, 0.78f, 50},            // not started
        {StatusGame::over, true, 50, 10, 0.78f, 50},             // the run ended
        {StatusGame::menu, true, 50, 10, 0.78f, 50},
    };
    for (const Row& r : rows) {
        ResetPopulationState();
        Modules::speedGame = r.speedGame;
        BarrierController* group = MakeGroup(r.z, r.length);
        group->speedMove = -1;
        group->CallStart();
        // The status changes only after CallStart, because starting under over would hide the
        // group at once and the row would no longer test movement.
        Modules::statusGame = r.status;
        // ResetBarrier takes back the start made just above, which leaves a visible group that
        // must not move.
        if (!r.started) group->ResetBarrier();
        Step();
        EXPECT_FLOAT_EQ(group->gameObject()->position().z, r.expectedZ)
            << r.z << " speed " << r.speedGame << " started " << r.started;
    }
}

// The limit can also be read from the rear: at z -20 with length 10 the back edge is at -15, which
// is rangeHireBack plus farMoreHide. At z -19.9 the group is still kept.
TEST_F(BarrierControllerTest, KeepsMovingAndHidesBehindTheHeroWithItsExtraDistance) {
    // length 10, rangeHireBack 10, farMoreHide 5: hidden once the front edge is at -25.
    struct Row { float z; bool hidden; };
    for (const Row r : {Row{-19.9f, false}, Row{-20, true}, Row{-40, true}}) {
        ResetPopulationState();
        BarrierController* group = MakeGroup(r.z, 10);
        group->farMoreHide = 5;
        group->CallStart();
        Step();
        EXPECT_EQ(group->gameObject()->activeSelf(), !r.hidden) << r.z;
    }

    ResetPopulationState();
    BarrierController* train = MakeGroup(20, 10);
    train->speedMove = -2;
    train->farMoreHide = 5;
    // With speedGame at 1 a step covers exactly speedMove, which keeps the step count below a
    // whole number.
    Modules::speedGame = 1;
    train->CallStart();
    int steps = 0;
    // The cap of 100 ends the loop even if the group never hides, so the count check fails instead
    // of the test hanging.
    while (train->gameObject()->activeSelf() && steps < 100) {
        Step();
        ++steps;
    }
    // Front edge 15 moving 2 a step reaches -25 on the 20th step and is hidden on the 21st look.
    EXPECT_EQ(steps, 21);
}

// A group takes one decision as it comes within 70, and statusPlay records that it was taken even
// when the lights stay off. The lights need a hero less than 5 across, not 7 above, and a
// successful percentPlay roll.
TEST_F(BarrierControllerTest, HornAndLightsAreDecidedOnceAtTheirDistance) {
    struct Row { const char* name; bool hero; eng::Vec3 heroAt; int percentPlay; bool lightsOn; };
    const Row rows[] = {
        {"hero in the lane", true, {0, 0, 0}, 100, true},
        {"hero 4.9 across", true, {4.9f, 0, 0}, 100, true},
        {"hero a lane away", true, {5, 0, 0}, 100, false},
        {"hero 7 above", true, {0, 7, 0}, 100, false},
        {"chance 0", true, {0, 0, 0}, 0, false},
        {"no hero yet", false, {0, 0, 0}, 100, false},
    };
    for (const Row& r : rows) {
        ResetPopulationState();
        // The last row leaves the hero out, so the group must reach its distance and decide
        // without one.
        if (r.hero) MakeHero(r.heroAt);
        BarrierController* group = MakeGroup(75);
        group->speedMove = -3;
        group->percentPlay = r.percentPlay;
        Modules::speedGame = 1;
        group->CallStart();
        Step();   // 72: still beyond 70
        EXPECT_FALSE(group->statusPlay) << r.name;
        Step();   // 69
        EXPECT_TRUE(group->statusPlay) << r.name;
        EXPECT_EQ(group->listLights->activeSelf(), r.lightsOn) << r.name;
        // Decided once: turning them off again stays off.
        group->listLights->SetActive(false);
        Step();
        EXPECT_FALSE(group->listLights->activeSelf()) << r.name;
    }
}

// The rider is posed when its group becomes active, before CallStart. Shouldcallhit is armed at
// that moment and cleared once the group is near: still set at z 26, cleared by z 24.
TEST_F(BarrierControllerTest, RiderIsPosedOnActivationAndReactsOnceWhenTheHeroIsNear) {
    MakeHero(eng::Vec3{0, 0, 0});
    // Built hidden so that length, speed and rider are in place before activation, which is when
    // the pose is applied.
    eng::GameObject* o = MakeHidden("Bus");
    o->SetPosition(eng::Vec3{0, 0, 27});
    auto* group = o->AddComponent<BarrierController>();
    group->lengthBarrier = 4;
    group->speedMove = -1;
    eng::GameObject* cat = W().CreateGameObject("Cat", o);
    // An offset and a 45 degree turn make the pose visible: both must be replaced by a zero
    // position and a turn to face down negative z, the way the group travels.
    cat->localPosition = eng::Vec3{1, 2, 3};
    cat->SetLocalEulerAngles(eng::Vec3{0, 45, 0});
    group->cat = cat;

    o->SetActive(true);
    EXPECT_TRUE(group->catAvailable);
    EXPECT_TRUE(group->Shouldcallhit);
    EXPECT_EQ(cat->localPosition, (eng::Vec3{0, 0, 0}));
    const eng::Vec3 facing = cat->localRotation * eng::Vec3{0, 0, 1};
    EXPECT_NEAR(facing.z, -1, 1e-5);

    Modules::speedGame = 1;
    group->CallStart();
    Step();   // 26: not yet
    EXPECT_TRUE(group->Shouldcallhit);
    Step(2);  // 24
    EXPECT_FALSE(group->Shouldcallhit);
}

TEST_F(BarrierControllerTest, ObstacleDefaultsToItsOwnGroupAndSwitchesItsColliderOffForAWhile) {
    eng::GameObject* o = MakeHidden("Tunnel");
    auto* info = o->AddComponent<BarrierInformation>();
    eng::GameObject* holder = W().CreateGameObject("coll03", o);
    auto* box = holder->AddComponent<eng::BoxCollider>();
    info->coll03 = holder;
    EXPECT_EQ(info->typeFalling, TypeFalling::back);
    o->SetActive(true);
    EXPECT_EQ(info->parentBarrier.get(), o);

    info->DisColl();
    EXPECT_FALSE(box->enabled());
    for (int i = 0; i < 150; ++i) W().Tick(0.02f);   // 3.0 s
    EXPECT_FALSE(box->enabled());
    // It comes back even when the piece went to the pool meanwhile.
    o->SetActive(false);
    for (int i = 0; i < 10; ++i) W().Tick(0.02f);    // 3.2 s
    EXPECT_TRUE(box->enabled());
}

TEST_F(BarrierControllerTest, AGroupNamedParentIsKept) {
    eng::GameObject* group = W().CreateGameObject("Group");
    eng::GameObject* o = MakeHidden("Part", group);
    auto* info = o->AddComponent<BarrierInformation>();
    // Assigned before activation, because that is when an empty parentBarrier gets its default; a
    // value already present must survive it.
    info->parentBarrier = group;
    o->SetActive(true);
    EXPECT_EQ(info->parentBarrier.get(), group);
}

}  // namespace
