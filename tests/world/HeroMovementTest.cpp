/*
 * Plays swipes, jumps, rolls, bounces and restarts on a hero built in code, then checks the
 * controller's fields, the body and the position after a number of frames. SetUp leaves the hero
 * running at lane 0, settled on the road; from there a test sets speeds or Modules flags, calls a
 * move and steps the world until a flag changes. Table tests rebuild the world or restart the hero
 * between rows, because state would otherwise carry over. Lane numbers grow to the right, and
 * addMoreMove holds the one waiting swipe: 0 none, 1 left, 2 right, 3 up.
 */
#include <cmath>

#include "engine/core/Time.h"
#include "game/runner/CameraController.h"
#include "game/world/BonusRoadDown.h"
#include "world/HeroFixture.h"

namespace {

class HeroMovementTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        MakeHero();
        hero->ReStart();
        Frames(2);   // settle on the road
    }
    float X() const { return hero->gameObject()->position().x; }
    float Y() const { return hero->gameObject()->position().y; }
};

TEST_F(HeroMovementTest, LaneChangeTakesWidthOverSpeedAndEndsExactlyOnTheCentre) {
    struct Row {
        float numSpeedAct, speedMoveLeftRight, width, speedGame;
        bool left;
    };
    // The time is width / (numSpeedAct x speedMoveLeftRight): 5 / 10 = 0.5 s is 32 frames of 1/64
    // s. In the last row 4 / 6 s is 42.67 frames, so 43 are needed; after 42 steps of 0.09375 the
    // hero is at 3.9375, and one more full step would give 4.03125.
    const Row rows[] = {
        {2, 5, 5, 0.78f, true},      // 10 a second: 0.5 s
        {2, 4, 5, 0.78f, false},     // 8 a second: 0.625 s
        {2, 5, 5, 1.2f, true},       // the run speed does not change it
        {4, 1.5f, 4, 0.78f, false},  // 6 a second: the last step would overshoot 4
    };
    for (const Row& r : rows) {
        ResetHeroState();
        eng::Physics::Install(W());
        MakeHero();
        hero->numSpeedAct = r.numSpeedAct;
        hero->speedMoveLeftRight = r.speedMoveLeftRight;
        hero->moveLeftRight = r.width;
        Modules::speedGame = r.speedGame;
        hero->ReStart();
        Frames(2);

        const float seconds = r.width / (r.numSpeedAct * r.speedMoveLeftRight);
        const int expectedFrames = static_cast<int>(std::ceil(seconds / kFrame));
        if (r.left) hero->MoveLeft(true);
        else hero->MoveRight(true);
        ASSERT_TRUE(hero->mesStartMove);

        // Stopping one frame short pins the duration from both sides: not finished here, finished
        // on the next tick.
        Frames(expectedFrames - 1);
        EXPECT_FALSE(hero->doneMoveLeftRight) << "width " << r.width;
        EXPECT_NE(X(), r.left ? -r.width : r.width);
        Frames(1);
        EXPECT_TRUE(hero->doneMoveLeftRight) << "width " << r.width;
        EXPECT_EQ(X(), r.left ? -r.width : r.width) << "exactly on the centre";
        EXPECT_EQ(hero->numberLaneOld, r.left ? -1 : 1);
        EXPECT_EQ(hero->oldPointBefore.x, r.left ? -r.width : r.width);
        EXPECT_EQ(hero->gameObject()->position().z, 0);
        Frames(10);
        EXPECT_EQ(X(), r.left ? -r.width : r.width) << "and stays there";
    }
}

TEST_F(HeroMovementTest, OneSlotQueueKeepsTheLastRefusedSwipe) {
    // The bool argument says whether a swipe that cannot start now may wait in the slot. The first
    // left swipe starts at once; the ones after it are refused because a lane change is running.
    hero->speedMoveLeftRight = 5;
    hero->MoveLeft(true);
    hero->MoveRight(false);
    hero->MoveLeft(false);
    EXPECT_EQ(hero->addMoreMove, 0) << "a swipe that may not queue is dropped";
    hero->MoveLeft(true);
    EXPECT_EQ(hero->addMoreMove, 1);
    hero->MoveRight(true);
    EXPECT_EQ(hero->addMoreMove, 2) << "the last one wins";
    hero->MoveLeft(false);
    EXPECT_EQ(hero->addMoreMove, 2) << "a swipe that may not queue leaves the slot alone";

    // numberLaneOld changes in the frame that reaches the centre. The replay starts in that same
    // frame but has not moved the hero yet, so X is still exactly -5.
    FramesUntil([&] { return hero->numberLaneOld == -1; });
    // The queued right swipe replays at once: a change back towards lane 0.
    EXPECT_EQ(X(), -5);
    EXPECT_TRUE(hero->mesStartMove);
    EXPECT_EQ(hero->numberLaneNew, 0);
    EXPECT_EQ(hero->addMoreMove, 0);
    FramesUntil([&] { return hero->doneMoveLeftRight; });
    EXPECT_EQ(X(), 0);
}

TEST_F(HeroMovementTest, JumpIsTakenDuringALaneChangeAndALaneChangeDuringAJump) {
    // A jump and a lane change have separate start flags and run side by side, so the jump swipe
    // goes ahead and the slot stays empty.
    hero->speedMoveLeftRight = 5;
    hero->MoveLeft(true);
    hero->MoveUp(true);
    EXPECT_TRUE(hero->mesStartJump);
    EXPECT_TRUE(hero->mesStartMove);
    EXPECT_EQ(hero->addMoreMove, 0);
    FramesUntil([&] { return hero->doneMoveLeftRight; });
    EXPECT_EQ(X(), -5);
    EXPECT_FALSE(hero->checkFalling) << "still rising: the lane change ends without a fall";
}

TEST_F(HeroMovementTest, QueuedMoveIntoTheOuterLaneIsNotReplayedAndStaysQueued) {
    hero->speedMoveLeftRight = 5;
    hero->MoveRight(true);
    hero->MoveRight(true);   // queued while the first change runs
    EXPECT_EQ(hero->addMoreMove, 2);
    FramesUntil([&] { return hero->doneMoveLeftRight; });
    Frames(5);
    EXPECT_EQ(hero->numberLaneOld, 1);
    EXPECT_FALSE(hero->mesStartMove) << "already in lane +1: no replay";
    EXPECT_EQ(hero->addMoreMove, 2) << "a refused replay keeps its slot";
}

TEST_F(HeroMovementTest, SideSwipeFromTheOuterLane) {
    // From lane -1 a left swipe leads off the lanes to -2. It is taken while none of the four
    // modes is on; with one on it is refused and, although the argument allows queueing, not kept.
    struct Row {
        const char* name;
        int tutorial;
        bool useBonus, useJumper, useRocket, useCable;
        bool taken;
    };
    const Row rows[] = {
        {"running normally", 1, false, false, false, false, true},
        {"bonus road", 1, true, false, false, false, false},
        {"trampoline", 1, false, true, false, false, false},
        {"jetpack", 1, false, false, true, false, false},
        {"hoverbike", 1, false, false, false, true, false},
    };
    for (const Row& r : rows) {
        // ReStart ends the lane change that the first row leaves running. Lane numbers and
        // position are then set together so that they agree.
        hero->ReStart();
        hero->numberLaneOld = hero->numberLaneNew = -1;
        hero->gameObject()->SetPosition(eng::Vec3{-5, 0, 0});
        GameConstants::Set_TutorialValue(r.tutorial);
        Modules::useBonus = r.useBonus;
        Modules::useJumper = r.useJumper;
        Modules::useRocket = r.useRocket;
        Modules::useCable = r.useCable;
        hero->addMoreMove = 0;

        hero->MoveLeft(true);

        EXPECT_EQ(hero->mesStartMove, r.taken) << r.name;
        EXPECT_EQ(hero->addMoreMove, 0) << r.name << ": refused without queueing";
        if (r.taken) {
            EXPECT_EQ(hero->numberLaneNew, -2) << "no lane number is clamped";
        }
        Modules::useBonus = Modules::useJumper = Modules::useRocket = Modules::useCable = false;
    }
}

TEST_F(HeroMovementTest, RunOffTheSideOfTheTrackEndsTheRun) {
    hero->speedMoveLeftRight = 10;
    hero->numberLaneOld = hero->numberLaneNew = -1;
    hero->gameObject()->SetPosition(eng::Vec3{-5, 0, 0});
    // Set to true first, so that the last check can tell that the end of the run clears it.
    Modules::startViewOnline = true;
    hero->MoveLeft(true);
    FramesUntil([&] { return Modules::statusGame != StatusGame::play || hero->doneMoveLeftRight; });
    // x = -10 is still inside; the band ends beyond it.
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_EQ(X(), -10);

    hero->gameObject()->SetPosition(eng::Vec3{-10.5f, 0, 0});
    Frames(1);
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
    EXPECT_FALSE(Modules::startViewOnline);
}

TEST_F(HeroMovementTest, ApexIsHeldLongerWithSneakersAndLongestAfterATrampoline) {
    struct Row {
        const char* name;
        bool sneakers, trampoline;
        float hold;
    };
    const Row rows[] = {
        {"plain", false, false, 0.2f},
        {"sneakers", true, false, 0.5f},
        {"trampoline", false, true, 2.2f},
    };
    for (const Row& r : rows) {
        ResetHeroState();
        eng::Physics::Install(W());
        MakeHero();
        hero->speedJumpNormal = hero->speedJumpPower = hero->speedJumpJumper = 10;
        hero->ReStart();
        Frames(2);
        Modules::usePower = r.sneakers;
        Modules::useJumper = r.trampoline;
        if (r.trampoline) hero->JumpHero();
        else hero->MoveUp(true);
        ASSERT_TRUE(hero->mesStartJump) << r.name;

        // maxHeightJump is set when the jump starts, so it is read only now. The exact match below
        // holds because the last step of the rise is cut to the apex.
        const float apex = hero->maxHeightJump;
        FramesUntil([&] { return Y() >= apex; });
        ASSERT_EQ(Y(), apex) << r.name << ": the rise stops exactly at the apex";
        // mesStartJump stays true during the hold and drops when the fall starts, so this counts
        // the hold. A plain 0.2 s is 12.8 frames, and 13 is the only whole number that fits
        // between 0.2 s and 0.2 s plus a frame.
        const int held = FramesUntil([&] { return !hero->mesStartJump; });
        // Each hold is counted in whole frames: at most one frame longer per hold.
        const float holds = r.sneakers || r.trampoline ? 2 : 1;
        EXPECT_GE(held * kFrame, r.hold) << r.name;
        EXPECT_LE(held * kFrame, r.hold + holds * kFrame) << r.name;
        EXPECT_TRUE(hero->checkFalling) << r.name;
    }
}

TEST_F(HeroMovementTest, RiseSlowsByAHundredthEveryFrameWhateverTheFrameTime) {
    hero->jumpNormalHeight = 500;   // no apex within the test
    // timeBeginJump divides the rise speed and grows by 0.01 per frame, not per second: 1.01 after
    // the first frame, 1.5 from the 50th on, so 60 frames reach the cap as well. Both frame times
    // expect the same divisor; dt only scales the step.
    for (float dt : {1.0f / 64, 1.0f / 32}) {
        hero->ReStart();
        hero->gameObject()->SetPosition(eng::Vec3{0, 0, 0});
        Frames(2);
        hero->MoveUp(true);
        ASSERT_TRUE(hero->mesStartJump);
        float last = Y();
        for (int k = 1; k <= 60; ++k) {
            W().Tick(dt);
            const float expectedSlow = std::min(1.0f + 0.01f * static_cast<float>(k), 1.5f);
            ASSERT_NEAR(hero->timeBeginJump, expectedSlow, 1e-4f) << "frame " << k;
            EXPECT_NEAR(Y() - last, hero->speedJump / hero->timeBeginJump * dt, 1e-4f) << "frame " << k;
            last = Y();
        }
        // The rise is still going after 60 frames; the flags are cleared by hand so that the next
        // pass can start a jump of its own.
        hero->mesStartJump = false;
        hero->doneJumpHero = true;
    }
}

TEST_F(HeroMovementTest, SneakersUnderALowCeilingJumpPlainHeightButKeepTheirHold) {
    Modules::usePower = true;
    // A ceiling 10 up: less than 7 + 3.6 above the hero's feet.
    MakeObstacle("Ceiling", eng::Vec3{0, 10.5f, 0}, eng::Vec3{4, 1, 4});
    // The ceiling's underside is at 10.5 - 0.5 = 10, and a sneaker jump needs 7 + 3.6 = 10.6 free
    // above the feet, so the plain height is used. maxHeightJump is a world height, hence Y() in
    // the sum.
    hero->MoveUp(true);
    EXPECT_EQ(hero->maxHeightJump, Y() + hero->jumpNormalHeight);
    EXPECT_EQ(hero->countTimeFallPower, 0);

    hero->ReStart();
    Frames(2);
    // The frame after Destroy lets the ceiling go before the next jump looks up. usePower is not
    // set again, because ReStart leaves it on.
    W().Destroy(W().Find("Ceiling"));
    Frames(1);
    hero->MoveUp(true);
    EXPECT_EQ(hero->maxHeightJump, Y() + hero->jumpPowerHeight);
}

TEST_F(HeroMovementTest, LandingEndsTheFallAndReplaysTheQueue) {
    hero->speedJumpNormal = 10;
    hero->MoveUp(true);
    Frames(3);
    hero->MoveUp(true);   // still rising: queued
    EXPECT_EQ(hero->addMoreMove, 3);

    FramesUntil([&] { return hero->checkFalling; });
    EXPECT_EQ(hero->statusHero, StatusHero::jump);
    // checkFalling drops in the landing frame, and the queued jump is replayed in that frame too.
    // The hero may therefore be a step above the road already, with doneJumpHero false again.
    FramesUntil([&] { return !hero->checkFalling; });
    EXPECT_TRUE(hero->doneJumpHero || hero->mesStartJump);
    EXPECT_LT(Y(), 0.5f) << "landed on the road (and rose one frame since)";
    EXPECT_TRUE(hero->mesStartJump) << "the queued jump started on landing";
    EXPECT_EQ(hero->statusHero, StatusHero::jump);
    EXPECT_EQ(hero->addMoreMove, 0);
}

TEST_F(HeroMovementTest, AJumpsFallIsDrawnMovingEveryFrameAt60Hz) {
    // The rise is placed frame by frame; the fall is the body's, stepped at
    // 50 Hz, and drawn between steps. A lane change during the fall moves
    // the drawn hero sideways as placed and does not stop the smoothing.
    struct Row {
        const char* name;
        bool laneChange;
    };
    const Row rows[] = {{"straight down", false}, {"with a lane change", true}};
    for (const Row& r : rows) {
        ResetHeroState();
        eng::Physics::Install(W());
        MakeHero();
        hero->ReStart();
        Frames(2);
        hero->MoveUp(true);
        int guard = 0;
        while (!hero->checkFalling && ++guard < 600) W().Tick(1.0f / 60);
        ASSERT_TRUE(hero->checkFalling) << r.name;
        ASSERT_EQ(body->interpolation, eng::RigidbodyInterpolation::Interpolate) << r.name;
        if (r.laneChange) hero->MoveLeft(true);

        float lastDrawn = eng::Physics::DrawnPosition(hero->gameObject()).y, lastSimulated = Y();
        int frames = 0, drawnRepeats = 0, simulatedRepeats = 0;
        // Stops just above the road, since a hero who has landed rightly repeats the same height.
        while (Y() > 1e-3f && frames < 600) {
            W().Tick(1.0f / 60);
            ++frames;
            const eng::Vec3 drawn = eng::Physics::DrawnPosition(hero->gameObject());
            EXPECT_EQ(drawn.x, X()) << r.name << ": sideways as placed";
            drawnRepeats += drawn.y == lastDrawn;
            simulatedRepeats += Y() == lastSimulated;
            lastDrawn = drawn.y;
            lastSimulated = Y();
        }
        EXPECT_GE(frames, 12) << r.name << ": a fall long enough to show";
        // 50 physics steps for 60 frames leave about one frame in six without a step, where Y()
        // repeats; the - 1 allows for where in that rhythm the fall begins. These repeats prove
        // that the drawn height had gaps to fill.
        EXPECT_GE(simulatedRepeats, frames / 6 - 1) << r.name;
        EXPECT_EQ(drawnRepeats, 0) << r.name;
        if (r.laneChange) {
            EXPECT_LT(X(), 0.0f) << r.name << ": the lane change ran during the fall";
        }
    }
}

TEST_F(HeroMovementTest, RollHalvesTheVolumeAndTheEndRestoresIt) {
    eng::GameObject* volume = hero->myCollider.get();
    ASSERT_EQ(hero->originScaleY, 2);
    ASSERT_EQ(hero->originPointY, 1);
    hero->MoveDown(true);
    EXPECT_TRUE(hero->isDown);
    // Scale 2 to 1 and centre 1 to 0.5 keep the bottom at 0, so the feet stay on the road and only
    // the top comes down, from 2 to 1.
    EXPECT_EQ(volume->localScale.y, 1);
    EXPECT_EQ(volume->localPosition.y, 0.5f);
    EXPECT_EQ(volume->localScale.x, 1) << "only the height";

    // The roll lasts as long as its clip: 0.5 s at speed 3.
    const int frames = FramesUntil([&] { return !hero->isDown; });
    // 0.5 / 3 s is 10.67 frames; the tolerance lets 9 to 12 pass.
    EXPECT_NEAR(frames * kFrame, 0.5f / 3, 2 * kFrame);
    EXPECT_EQ(volume->localScale.y, 2);
    EXPECT_EQ(volume->localPosition.y, 1);
}

TEST_F(HeroMovementTest, RollDuringARiseCancelsItAndSlamsDown) {
    hero->MoveUp(true);
    Frames(5);
    ASSERT_TRUE(hero->mesStartJump);
    hero->MoveDown(true);
    EXPECT_FALSE(hero->mesStartJump);
    EXPECT_TRUE(hero->doneJumpHero);
    // Read before another frame runs, so gravity has not added to it: -20 x 0.78 = -15.6, times
    // numSpeedAct. Gravity has to come back on here because a rise runs with it off.
    EXPECT_NEAR(body->velocity.y, -20 * Modules::speedGame * hero->numSpeedAct, 1e-4f);
    EXPECT_TRUE(body->useGravity);
    EXPECT_FALSE(body->isKinematic);
}

TEST_F(HeroMovementTest, JumpSetsTheRiseUpByCase) {
    struct Row {
        const char* name;
        bool jumper, rocket, cable, power;
        float speed;   // x numSpeedAct
        bool kinematic;
        float apex;    // absolute
    };
    // The speeds 3 to 6 set below all differ, so speedJump shows which case was chosen. Plain and
    // sneaker apexes are added to the hero's height, which is why the loop first puts the hero at
    // 0: they come out as 5 and 7.
    const Row rows[] = {
        {"plain", false, false, false, false, 1, false, 5},
        {"sneakers", false, false, false, true, 3, false, 7},
        {"trampoline", true, false, false, false, 4, true, 20},
        {"jetpack", false, true, false, false, 5, true, 21},
        {"hoverbike", false, false, true, false, 6, true, 22},
        {"trampoline wins over the jetpack", true, true, false, false, 4, true, 20},
    };
    for (const Row& r : rows) {
        hero->ReStart();
        hero->gameObject()->SetPosition(eng::Vec3{0, 0, 0});
        hero->speedJumpPower = 3;
        hero->speedJumpJumper = 4;
        hero->speedJumpRocket = 5;
        hero->speedJumpCable = 6;
        hero->jumpRocketHeight = 21;
        hero->jumpCableHeight = 22;
        Modules::useJumper = r.jumper;
        Modules::useRocket = r.rocket;
        Modules::useCable = r.cable;
        Modules::usePower = r.power;
        hero->JumpHero();
        EXPECT_EQ(hero->speedJump, r.speed * hero->numSpeedAct) << r.name;
        EXPECT_EQ(body->isKinematic, r.kinematic) << r.name;
        EXPECT_FALSE(body->useGravity) << r.name;
        EXPECT_EQ(hero->maxHeightJump, r.apex) << r.name;
        EXPECT_FALSE(hero->doneJumpHero) << r.name;
        Modules::useJumper = Modules::useRocket = Modules::useCable = Modules::usePower = false;
        hero->mesStartJump = false;
        hero->doneJumpHero = true;
    }
}

TEST_F(HeroMovementTest, BounceBackReturnsToTheLaneItCameFromAndLooksBack) {
    hero->speedMoveLeftRight = 5;
    hero->MoveRight(true);
    Frames(10);
    const float x = X();
    ASSERT_GT(x, 0);
    // The bounce takes over from the lane change: the target lane goes back to 0, and
    // sightCheckBack is -1 because the way back leads left.
    hero->HandleBackHero(1.0f);
    EXPECT_TRUE(hero->doneMoveLeftRight) << "the lane change is marked finished";
    EXPECT_TRUE(hero->stopMoveLeftRight) << "and frozen";
    EXPECT_EQ(hero->sightCheckBack, -1);
    EXPECT_EQ(hero->numberLaneNew, 0);
    hero->HandleBackHero(3.0f);   // one at a time
    // The speed still fits the first call's 1.0, so the 3.0 was not taken.
    EXPECT_EQ(hero->speedBack, hero->numSpeedAct * hero->speedMoveBack);

    const int frames = FramesUntil([&] { return hero->doneBackHero; });
    EXPECT_NEAR(frames * kFrame, x / hero->speedBack, kFrame);
    EXPECT_EQ(X(), 0);
    EXPECT_TRUE(hero->mesAniRunNow == TypeAniRun::seeSideLeft || hero->mesAniRunNow == TypeAniRun::seeSideRight);
}

// CheckNearGround compares a distance measured from the ray origin, which is 1 for a standing
// hero; GetGroundNear gives the height of the ground it finds. The limits 1.01 and 0.99 enclose
// that distance from both sides.
TEST_F(HeroMovementTest, GroundTestsReadTheRayBelow) {
    // Road top at 0, ray origin 1 above the feet.
    EXPECT_TRUE(hero->CheckNearGround(1.01f));
    EXPECT_FALSE(hero->CheckNearGround(0.99f));
    EXPECT_NEAR(hero->GetGroundNear(), 0, 1e-4f);

    // An obstacle on the road is looked under; a neverDestroy one counts.
    BarrierInformation* box = MakeObstacle("Box", eng::Vec3{0, 1, 10}, eng::Vec3{2, 2, 2});
    hero->gameObject()->SetPosition(eng::Vec3{0, 3, 10});
    EXPECT_NEAR(hero->GetGroundNear(), 0, 1e-4f) << "the ray starts at z 0, in front of the box";
    // Now the box is under the ray, with its top at 1 + 1 = 2. That surface is skipped and the
    // road at 0 found, until neverDestroy makes 2 the answer.
    box->gameObject()->SetPosition(eng::Vec3{0, 1, 0});
    EXPECT_NEAR(hero->GetGroundNear(), 0, 1e-4f) << "looked under the box";
    box->neverDestroy = true;
    EXPECT_NEAR(hero->GetGroundNear(), 2, 1e-4f);

    // Nothing below at all: as near as it gets.
    W().Destroy(box->gameObject());
    W().Destroy(W().Find("Road"));
    Frames(1);
    EXPECT_TRUE(hero->CheckNearGround(0.1f));
    EXPECT_EQ(hero->GetGroundNear(), 0);
}

TEST_F(HeroMovementTest, BonusRoadTileIsGroundUntilItDrops) {
    eng::GameObject* tile = W().CreateGameObject("Tile");
    tile->SetActive(false);
    tile->SetPosition(eng::Vec3{0, -20, 0});
    tile->AddComponent<eng::BoxCollider>()->size = eng::Vec3{4, 1, 4};
    auto* slope = tile->AddComponent<BonusRoadDown>();
    tile->SetActive(true);
    W().Destroy(W().Find("Road"));
    Frames(1);
    // The frame without a road may have moved the hero, so it is put back at 0. The ray then
    // starts at 1 and the tile's top, at -19.5, is 20.5 below. That is more than 0.5 and less than
    // 50, so both answers come from the tile's state and not from the distance.
    hero->gameObject()->SetPosition(eng::Vec3{0, 0, 0});
    EXPECT_TRUE(hero->CheckNearGround(0.5f)) << "20 below, but a bonus tile";
    slope->startRunTrap = true;
    EXPECT_FALSE(hero->CheckNearGround(50));
}

TEST_F(HeroMovementTest, ReStartPutsTheHeroBackRunningInLaneZero) {
    // Leaves a lane change and a jump under way, more flags set by hand and a delayed call
    // pending, so that a field ReStart does not put back shows up below.
    hero->speedMoveLeftRight = 5;
    hero->MoveRight(true);
    hero->MoveUp(true);
    Frames(3);
    hero->isDown = true;
    hero->handleJumpSkisWall = 2;
    hero->checkFalling = true;
    hero->overBonusRoad = true;
    hero->Invoke("ShowBoxSaveMe", 1);

    hero->ReStart();
    EXPECT_EQ(hero->numberLaneOld, 0);
    EXPECT_EQ(hero->numberLaneNew, 0);
    EXPECT_EQ(X(), 0);
    EXPECT_EQ(hero->oldPointBefore.x, 0);
    EXPECT_EQ(hero->addMoreMove, 0);
    EXPECT_EQ(hero->handleJumpSkisWall, 0);
    EXPECT_FALSE(hero->isDown || hero->checkFalling || hero->overBonusRoad || hero->mesStartMove);
    EXPECT_TRUE(hero->doneMoveLeftRight && hero->doneJumpHero && hero->doneBackHero);
    EXPECT_EQ(hero->statusHero, StatusHero::run);
    EXPECT_EQ(hero->typeAniRun, TypeAniRun::runNormal);
    EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::runNormal);
    EXPECT_TRUE(player->IsPlaying("Free-Run"));
    EXPECT_FALSE(hero->IsInvoking("ShowBoxSaveMe")) << "earlier steps are cancelled";
    EXPECT_TRUE(hero->IsInvoking("UpdateFarEnemy"));
}

TEST_F(HeroMovementTest, RunCameraFollowTimeThroughAJump) {
    eng::GameObject* rig = W().CreateGameObject("Camera");
    auto* camera = rig->AddComponent<CameraController>();
    // originTimeFollow is the value a landing goes back to. It differs from the jump's 1.0, so the
    // checks can tell the two apart.
    camera->timeFollow = camera->originTimeFollow = 0.25f;
    hero->speedJumpNormal = 10;
    hero->MoveUp(true);
    EXPECT_EQ(camera->timeFollow, 1.0f) << "a plain jump follows slowly";
    FramesUntil([&] { return !hero->mesStartJump; });
    EXPECT_EQ(camera->timeFollow, 1.0f) << "left alone at the plain apex";
    FramesUntil([&] { return !hero->checkFalling; });
    EXPECT_EQ(camera->timeFollow, 0.25f) << "the landing resets it";

    // A crash brings the camera back onto the hero and drops a gate's point.
    camera->objectFollow = W().CreateGameObject("Elsewhere");
    hero->itemCamera = W().CreateGameObject("GatePoint");
    // objectFollow changes within this call, whereas itemCamera is checked only after a frame has
    // run.
    hero->ColliderWithBarrier(TypeFalling::front);
    EXPECT_EQ(camera->objectFollow.get(), hero->gameObject());
    Frames(1);
    EXPECT_FALSE(hero->itemCamera);
}

TEST_F(HeroMovementTest, MenuDisplayNeverRuns) {
    hero->SetupShowMenu(1);
    // The frame gives the removal of the body and the volume time to take effect. The fixture's
    // body pointer must not be used after this.
    Frames(1);
    EXPECT_EQ(hero->gameObject()->GetComponent<eng::Rigidbody>(), nullptr);
    EXPECT_FALSE(hero->myCollider);
    // Beyond the road's edge at x = 20 and far below it. For a running hero x = -10.5 is already
    // enough to end the run.
    hero->gameObject()->SetPosition(eng::Vec3{30, -80, 0});
    Frames(2);
    EXPECT_EQ(Modules::statusGame, StatusGame::play) << "a display is never out of play";
    hero->ReStart();
    EXPECT_EQ(X(), 30) << "ReStart is ignored";
}

TEST_F(HeroMovementTest, MissingRayOriginWarnsOnceAndSkipsTheGroundTest) {
    ResetHeroState();
    eng::Physics::Install(W());
    // ResetHeroState keeps the collected lines, so anything SetUp's hero logged is dropped here.
    // The count below then covers the new hero from its Awake on.
    warnings.clear();
    MakeHero(Options{.clips = true, .pointCheckRay = false, .road = true});
    hero->ReStart();
    hero->speedMoveLeftRight = 10;
    // Six lane changes in all, so a warning given at the end of every change would be counted more
    // than once.
    for (int i = 0; i < 3; ++i) {
        hero->MoveLeft(true);
        FramesUntil([&] { return hero->doneMoveLeftRight; });
        hero->MoveRight(true);
        FramesUntil([&] { return hero->doneMoveLeftRight; });
    }
    EXPECT_FALSE(hero->checkFalling) << "no ray: no fall is started";
    ASSERT_EQ(WarningsContaining("pointCheckRay"), 1);
    EXPECT_EQ(WarningsContaining("'Hero': no pointCheckRay"), 1) << "the warning names the character";
}

}  // namespace
