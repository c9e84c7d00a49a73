/*
 * Checks which clip the hero starts for an action, a power-up change or a landing, at what speed
 * and wrap mode, and which state changes go with it. typeAniRun holds the run variant that decides
 * an action's clip, while mesAniRunNow and CurrentAnimationName tell the kind and the name of the
 * clip started. The table tests set the variant and the flags in Modules, blank one of those two
 * trackers, call the action and read the tracker back; a tracker still blank means that no clip
 * started. The player's current state then gives the speed and the wrap mode.
 */
#include "world/HeroFixture.h"

namespace {

using T = TypeAniRun;

// Makes the hero, restarts it and lets two frames pass, so that tests begin with a running hero.
// ReStart needs the hero that MakeHero creates, so the order is fixed.
class HeroAnimationTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        MakeHero();
        hero->ReStart();
        Frames(2);
    }
    float CurrentSpeed() {
        eng::AnimationState* s = player->current();
        // -1 stands for no current clip. No test expects a negative speed, so a missing clip fails
        // the comparison instead of crashing.
        return s ? s->speed : -1;
    }
};

TEST_F(HeroAnimationTest, ClipSpeedIsTheHeroFactorTimesTheArgumentsUnderTheCap) {
    struct Row {
        float numSpeedAni, speedMore, speedAdd, maxSpeed, expected;
    };
    // Expected speed is numSpeedAni x speedMore + speedAdd, held down to maxSpeed unless that is
    // -1. Row two gives 3 x 0.75 = 2.25, row four 1 x 1 + 0.5 = 1.5, and the last row 5 x 1 + 2 =
    // 7.
    const Row rows[] = {
        {3, 1, 0, -1, 3},           // one-shot
        {3, 0.75f, 0, -1, 2.25f},   // side step
        {3, 1, 0, 1.75f, 1.75f},    // run clip: the cap applies since 3 > 1.75
        {1, 1, 0.5f, 1.75f, 1.5f},  // under the cap
        {3, 1, 0, 1, 1},            // a cap of 1 forces speed 1
        {5, 1, 2, -1, 7},           // -1: no cap at all
    };
    eng::AnimationClip* clip = hero->aniSideLeft.get();
    for (const Row& r : rows) {
        hero->numSpeedAni = r.numSpeedAni;
        hero->CallAniNew(clip, T::seeSideLeft, false, r.speedMore, r.speedAdd, r.maxSpeed);
        EXPECT_FLOAT_EQ(CurrentSpeed(), r.expected) << r.numSpeedAni << " " << r.speedMore << " " << r.maxSpeed;
        EXPECT_EQ(hero->mesAniRunNow, T::seeSideLeft);
        EXPECT_EQ(hero->CurrentAnimationName, "sideLeft");
        EXPECT_EQ(player->current()->wrapMode, eng::WrapMode::Once);
    }
    // The third argument chooses the wrap mode: false played the clip once above, true loops it.
    hero->CallAniNew(clip, T::seeSideLeft, true, 1, 0, -1);
    EXPECT_EQ(player->current()->wrapMode, eng::WrapMode::Loop);
}

TEST_F(HeroAnimationTest, ActionClipsFollowTheRunVariant) {
    struct Row {
        T variant;
        T left, right, jump, jumpPower, roll, fall;
    };
    const T x = T::none;   // no clip for this variant
    const Row rows[] = {
        {T::runNormal, T::moveNormalLeft, T::moveNormalRight, T::jumpNormal, T::jumpPower, T::downNormal, T::fallNormal},
        {T::runMagnet, T::moveMagnetLeft, T::moveMagnetRight, T::jumpMagnet, T::jumpMagnetPower, T::downMagnet,
         T::fallMagnet},
        {T::runSkis, T::moveSkisLeft, T::moveSkisRight, T::jumpSkis, T::jumpSkisPower, T::downSkis, T::fallSkis},
        {T::runSkisMagnet, T::moveSkisMagnetLeft, T::moveSkisMagnetRight, T::jumpSkisMagnet, T::jumpSkisMagnetPower,
         T::downSkisMagnet, T::fallSkisMagnet},
        {T::runRocket, T::moveRocketLeft, T::moveRocketRight, x, x, x, x},
        {T::runRocketMagnet, T::moveRocketMagnetLeft, T::moveRocketMagnetRight, x, x, x, x},
        {T::runCable, T::moveCableLeft, T::moveCableRight, x, x, x, x},
        {T::runCableMagnet, T::moveCableMagnetLeft, T::moveCableMagnetRight, x, x, x, x},
        {T::runJumper, x, x, x, x, x, x},
    };
    // Blanks the clip kind before the action, so the value returned was set by that action. An
    // action without a clip for the variant leaves none, which is what x in the table stands for.
    auto after = [&](auto action) {
        hero->mesAniRunNow = T::none;
        action();
        return hero->mesAniRunNow;
    };
    for (const Row& r : rows) {
        const char* name = eng::EnumName(r.variant);
        hero->typeAniRun = r.variant;
        EXPECT_EQ(after([&] { hero->SetAniMoveLeftRight(true); }), r.left) << name;
        EXPECT_EQ(after([&] { hero->SetAniMoveLeftRight(false); }), r.right) << name;
        // Skipped where no side step exists, since the player would still show the speed of some
        // earlier clip. 2.25 is the side-step row of the speed test.
        if (r.left != x) {
            EXPECT_FLOAT_EQ(CurrentSpeed(), 2.25f) << name;
        }
        Modules::usePower = false;
        EXPECT_EQ(after([&] { hero->SetAniJump(); }), r.jump) << name;
        Modules::usePower = true;
        EXPECT_EQ(after([&] { hero->SetAniJump(); }), r.jumpPower) << name;
        // Likewise, without a power jump the current state belongs to another clip and its wrap
        // mode says nothing.
        if (r.jumpPower != x) {
            // The sneaker jumps of plain and magnet loop until the landing.
            const bool loops = r.variant == T::runNormal || r.variant == T::runMagnet;
            EXPECT_EQ(player->current()->wrapMode, loops ? eng::WrapMode::Loop : eng::WrapMode::Once) << name;
        }
        // usePower is static and would otherwise carry over into the roll, the fall and the next
        // variant.
        Modules::usePower = false;
        // The state becomes jump for flight variants too, although they have no jump clip; the
        // same goes for fall below. State changes must not depend on a clip being there.
        EXPECT_EQ(hero->statusHero, StatusHero::jump) << name;
        EXPECT_EQ(after([&] { hero->SetAniDown(); }), r.roll) << name;
        EXPECT_EQ(after([&] { hero->SetAniFalling(); }), r.fall) << name;
        EXPECT_EQ(hero->statusHero, StatusHero::fall) << name;
    }
}

// Which clip each run variant plays for each action, by the fixture's clip
// names (one clip per field, so the name says which field was chosen); ""
// where the variant plays nothing. The power jumps of plain and magnet loop.
TEST_F(HeroAnimationTest, EveryVariantAndActionPlaysItsOwnClip) {
    struct Row {
        T variant;
        const char *run, *left, *right, *jump, *jumpPower, *roll, *fall, *fallFly;
    };
    const Row rows[] = {
        {T::runNormal, "Free-Run", "leftNormal", "rightNormal", "jumpNormal", "jumpPower", "downNormal", "fallNormal", ""},
        {T::runMagnet, "runMagnet", "leftMagnet", "rightMagnet", "jumpMagnet", "jumpMagnetPower", "downMagnet",
         "fallMagnet", ""},
        {T::runSkis, "runSkis", "leftSkis", "rightSkis", "jumpSkis", "jumpSkisPower", "downSkis", "fallSkis", ""},
        {T::runSkisMagnet, "runSkisMagnet", "leftSkisMagnet", "rightSkisMagnet", "jumpSkisMagnet",
         "jumpSkisMagnetPower", "downSkisMagnet", "fallSkisMagnet", ""},
        {T::runRocket, "runRocket", "leftRocket", "rightRocket", "", "", "", "", "fallRocket"},
        {T::runRocketMagnet, "runRocketMagnet", "leftRocketMagnet", "rightRocketMagnet", "", "", "", "", "fallRocket"},
        {T::runCable, "runCable", "leftCable", "rightCable", "", "", "", "", "fallCable"},
        {T::runCableMagnet, "runCableMagnet", "leftCableMagnet", "rightCableMagnet", "", "", "", "", "fallCable"},
        {T::runJumper, "runJumper", "", "", "", "", "", "", "fallJumper"},
        // Not a run variant: nothing to play.
        {T::runBonus, "", "", "", "", "", "", "", ""},
    };
    // The clip an action started, "" when it started none.
    auto played = [&](auto action) {
        // Cleared first, so a name left by an earlier action cannot pass for a clip started by
        // this one.
        hero->CurrentAnimationName.clear();
        action();
        return hero->CurrentAnimationName;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(eng::EnumName(r.variant));
        hero->typeAniRun = r.variant;
        EXPECT_EQ(played([&] { hero->PlayRunClip(); }), r.run);
        // An empty string starts with a zero character, so this skips variants without a run clip;
        // the wrap mode then belongs to an older clip.
        if (*r.run) {
            EXPECT_EQ(player->current()->wrapMode, eng::WrapMode::Loop);
        }
        EXPECT_EQ(played([&] { hero->SetAniMoveLeftRight(true); }), r.left);
        EXPECT_EQ(played([&] { hero->SetAniMoveLeftRight(false); }), r.right);
        Modules::usePower = false;
        EXPECT_EQ(played([&] { hero->SetAniJump(); }), r.jump);
        if (*r.jump) {
            EXPECT_EQ(player->current()->wrapMode, eng::WrapMode::Once);
        }
        Modules::usePower = true;
        EXPECT_EQ(played([&] { hero->SetAniJump(); }), r.jumpPower);
        if (*r.jumpPower) {
            const bool loops = r.variant == T::runNormal || r.variant == T::runMagnet;
            EXPECT_EQ(player->current()->wrapMode, loops ? eng::WrapMode::Loop : eng::WrapMode::Once);
        }
        Modules::usePower = false;
        EXPECT_EQ(played([&] { hero->SetAniDown(); }), r.roll);
        EXPECT_EQ(played([&] { hero->SetAniFalling(); }), r.fall);
        // Only flight variants and the jumper have a clip here, and a magnet variant shares the
        // clip of its plain counterpart.
        EXPECT_EQ(played([&] { hero->SetAniFallFly(); }), r.fallFly);
    }
}

TEST_F(HeroAnimationTest, FlightEndClipByVariant) {
    struct Row {
        T variant, expected;
    };
    // The pairing of the fallFly column above, seen through the clip kind: the magnet does not
    // change the end of a flight, and a ground variant starts nothing.
    const Row rows[] = {{T::runRocket, T::fallRocket}, {T::runRocketMagnet, T::fallRocket},
                        {T::runCable, T::fallCable},   {T::runCableMagnet, T::fallCable},
                        {T::runJumper, T::fallJumper}, {T::runNormal, T::none}};
    for (const Row& r : rows) {
        hero->typeAniRun = r.variant;
        hero->mesAniRunNow = T::none;
        hero->SetAniFallFly();
        EXPECT_EQ(hero->mesAniRunNow, r.expected) << eng::EnumName(r.variant);
    }
}

TEST_F(HeroAnimationTest, VariantChangesOfThePowerUps) {
    struct Row {
        const char* change;
        T before;
        bool magnet, skis;
        T after;
        bool runClip;   // the new run clip starts
    };
    // The magnet and hoverboard rows change the variant by what it was before, and one without a
    // counterpart, such as runJumper, stays as it is. The jetpack and hoverbike rows go by the
    // magnet flag: runNormal with the flag set becomes runRocketMagnet. After a flight both flags
    // decide, so runRocket with magnet and skis becomes runSkisMagnet, and no clip starts yet.
    const Row rows[] = {
        {"magnet on", T::runNormal, false, false, T::runMagnet, true},
        {"magnet on", T::runSkis, false, false, T::runSkisMagnet, true},
        {"magnet on", T::runRocket, false, false, T::runRocketMagnet, true},
        {"magnet on", T::runCable, false, false, T::runCableMagnet, true},
        {"magnet on", T::runJumper, false, false, T::runJumper, false},
        {"magnet off", T::runMagnet, false, false, T::runNormal, true},
        {"magnet off", T::runSkisMagnet, false, false, T::runSkis, true},
        {"magnet off", T::runCableMagnet, false, false, T::runCable, true},
        {"magnet off", T::runNormal, false, false, T::runNormal, false},
        {"hoverboard off", T::runSkis, false, false, T::runNormal, true},
        {"hoverboard off", T::runSkisMagnet, false, false, T::runMagnet, true},
        {"hoverboard off", T::runRocket, false, false, T::runRocket, false},
        {"jetpack on", T::runNormal, true, false, T::runRocketMagnet, true},
        {"jetpack on", T::runSkis, false, false, T::runRocket, true},
        {"hoverbike on", T::runMagnet, true, false, T::runCableMagnet, true},
        {"hoverbike on", T::runNormal, false, false, T::runCable, true},
        {"after a flight", T::runRocket, true, true, T::runSkisMagnet, false},
        {"after a flight", T::runRocket, false, true, T::runSkis, false},
        {"after a flight", T::runCable, true, false, T::runMagnet, false},
        {"after a flight", T::runJumper, false, false, T::runNormal, false},
    };
    for (const Row& r : rows) {
        hero->typeAniRun = r.before;
        // Blanked so that a row with runClip false can tell "nothing started" from a clip that was
        // playing before.
        hero->mesAniRunNow = T::none;
        Modules::useMagnet = r.magnet;
        Modules::useSkis = r.skis;
        const std::string change = r.change;
        // A label that matches no branch ends up in SetAniAfterFall, so a new kind of change needs
        // a branch of its own here.
        if (change == "magnet on") hero->SetAniAddMagnet();
        else if (change == "magnet off") hero->SetAniRemoveMagnet();
        else if (change == "hoverboard off") hero->SetAniRemoveSkis();
        else if (change == "jetpack on") hero->SetAniAddRocket();
        else if (change == "hoverbike on") hero->SetAniAddCable();
        else hero->SetAniAfterFall();
        EXPECT_EQ(hero->typeAniRun, r.after) << r.change << " from " << eng::EnumName(r.before);
        EXPECT_EQ(hero->mesAniRunNow, r.runClip ? r.after : T::none) << r.change << " from " << eng::EnumName(r.before);
        if (r.runClip) {
            EXPECT_EQ(player->current()->wrapMode, eng::WrapMode::Loop);
            // Run clips are capped: 3 would be the plain speed, 1.75 is the limit.
            EXPECT_FLOAT_EQ(CurrentSpeed(), 1.75f);
        }
    }
    // Both flags are static, so the values of the last row must not reach the jumper check below.
    Modules::useMagnet = Modules::useSkis = false;

    hero->typeAniRun = T::runNormal;
    hero->SetAniAddJumper();
    EXPECT_EQ(hero->typeAniRun, T::runJumper);
    EXPECT_EQ(player->current()->wrapMode, eng::WrapMode::Once) << "the trampoline clip plays once";
    // Speed 3 shows that this clip, unlike the run clips above, is not held to 1.75.
    EXPECT_FLOAT_EQ(CurrentSpeed(), 3);
}

TEST_F(HeroAnimationTest, MagnetOnEndsARoll) {
    hero->MoveDown(true);
    ASSERT_TRUE(hero->isDown);
    hero->SetAniAddMagnet();
    EXPECT_FALSE(hero->isDown);
    // Ending a roll also means giving the collider its full height back; clearing isDown alone
    // would leave the hero with the wrong shape.
    EXPECT_EQ(hero->myCollider->localScale.y, hero->originScaleY);
}

TEST_F(HeroAnimationTest, FinishedOneShotReturnsToTheRunClipButAJumpClipWaitsForTheLanding) {
    // A look back ends and the run clip takes over by itself.
    hero->SetAniSeeSide();
    // The wait gives up after 60 frames without failing, so the result has to be checked again
    // below.
    FramesUntil([&] { return hero->mesAniRunNow == T::runNormal; }, 60);
    EXPECT_EQ(hero->mesAniRunNow, T::runNormal);
    EXPECT_TRUE(player->IsPlaying("Free-Run"));

    // A jump clip that ends in the air holds its pose.
    hero->jumpNormalHeight = 200;
    hero->MoveUp(true);
    ASSERT_EQ(hero->mesAniRunNow, T::jumpNormal);
    Frames(40);   // the clip lasts 1/6 s
    EXPECT_EQ(hero->mesAniRunNow, T::jumpNormal);
    // The clip has run out while mesAniRunNow still names it. That difference is what keeps the
    // run clip from taking over in mid-air, unlike after the look back.
    EXPECT_FALSE(player->IsPlaying("jumpNormal"));

    // The landing returns to running whatever the clip.
    hero->mesStartJump = false;
    hero->checkFalling = true;
    hero->HandleOnTerrain();
    EXPECT_EQ(hero->mesAniRunNow, T::runNormal);
    EXPECT_EQ(hero->statusHero, StatusHero::run);
}

TEST_F(HeroAnimationTest, HoverboardSummonAndItsReturn) {
    hero->typeAniRun = T::runMagnet;
    hero->SetAniAddSkis();
    // The variant changes at once, while the clip kind stays callSkis until the summon has played.
    // The magnet is kept: runMagnet becomes runSkisMagnet, not runSkis.
    EXPECT_EQ(hero->typeAniRun, T::runSkisMagnet);
    EXPECT_EQ(hero->mesAniRunNow, T::callSkis);

    // The summon clip ends: the board's run clip, no queued move replayed.
    Modules::speedAddMoreUse = 0;
    hero->addMoreMove = 1;
    FramesUntil([&] { return hero->mesAniRunNow != T::callSkis; }, 60);
    EXPECT_EQ(hero->mesAniRunNow, T::runSkisMagnet);
    EXPECT_EQ(Modules::speedAddMoreUse, 1) << "the stumble slow-down ends";
    EXPECT_EQ(hero->addMoreMove, 1);
    EXPECT_FALSE(hero->mesStartMove);

    // Without a summon clip the board's run clip starts at once.
    hero->aniCallSkis.reset();
    hero->typeAniRun = T::runNormal;
    hero->SetAniAddSkis();
    EXPECT_EQ(hero->typeAniRun, T::runSkis);
    EXPECT_EQ(hero->mesAniRunNow, T::runSkis);
}

TEST_F(HeroAnimationTest, ACollisionClearsTheClipKindAndTheStopIdlesAtSpeedOne) {
    eng::GameObject* road = W().Find("Road");
    // Filled in by hand with the road and its collider, in place of a real contact from the
    // physics step.
    eng::Collision c;
    c.other = road;
    c.collider = road->GetComponent<eng::Collider>();
    hero->OnCollisionEnter(c);
    EXPECT_EQ(hero->mesAniRunNow, T::none);

    hero->SetStopGame();
    EXPECT_EQ(hero->mesAniRunNow, T::idleMenu);
    EXPECT_FLOAT_EQ(CurrentSpeed(), 1);
    EXPECT_EQ(player->current()->wrapMode, eng::WrapMode::Loop);
    // Stop together with fallB is one of the pairs for which the chaser's tests expect the stunned
    // clip.
    EXPECT_EQ(hero->statusHero, StatusHero::fallB);
    EXPECT_EQ(Modules::statusGame, StatusGame::stop);
}

TEST_F(HeroAnimationTest, MenuClipReturnsItsPlayingTime) {
    eng::AnimationClip* clip = hero->aniIdleMenu.get();   // 1 s long
    hero->mesAniRunNow = T::runNormal;
    // Playing time is length over speed: 1 s / 2 = 0.5 s. A null clip gives 0, so a caller waiting
    // for the end goes on at once.
    EXPECT_FLOAT_EQ(hero->CallAniMenu(clip, 2, false), 0.5f);
    EXPECT_EQ(hero->mesAniRunNow, T::runNormal) << "menu clips leave the clip kind alone";
    EXPECT_EQ(hero->CallAniMenu(nullptr, 2, false), 0);
}

TEST_F(HeroAnimationTest, MissingOptionalClipsAreSkippedButStateStillChanges) {
    hero->aniFallNormal.reset();
    hero->mesAniRunNow = T::runNormal;
    // The state must turn to fall although there is no clip to start, and the clip kind keeps its
    // old value.
    hero->SetAniFalling();
    EXPECT_EQ(hero->statusHero, StatusHero::fall);
    EXPECT_EQ(hero->mesAniRunNow, T::runNormal);
    EXPECT_EQ(WarningsContaining("fall"), 0) << "an optional clip is not a content problem";
}

TEST_F(HeroAnimationTest, MissingRunClipIsSaidOnceNotEveryFrame) {
    hero->aniRunNormal.reset();
    hero->SetAniSeeSide();
    // Many frames ask for the missing clip, yet one warning must come of it; a warning per frame
    // would flood the log.
    Frames(120);   // the look back ends; every frame then asks for the run clip
    EXPECT_EQ(WarningsContaining("'Hero': no clip for runNormal"), 1);

    // A clip the player does not know is a problem of the character as well.
    eng::AnimationClip* stray = MakeClip("stray");
    // A different clip still gets its own warning after the one for the run clip, and repeating
    // the call adds no second.
    for (int i = 0; i < 3; ++i) hero->CallAniNew(stray, T::seeSideLeft, false, 1, 0, -1);
    EXPECT_EQ(WarningsContaining("no clip 'stray'"), 1);
}

}  // namespace
