/*
 * Drives the hero's collision handling through its possible outcomes: crash, stumble, wall ride,
 * landing, passing through in flight, and a board taking the hit. Tests build an obstacle or
 * character, hand the hero a made-up contact or call a reaction directly, then compare the hero's
 * state with the static game state in Modules. Some let frames run, so that delayed steps such as
 * the save-me decision and the chaser's recovery fall due. Modules, the hero and the world carry
 * over between rows of one test, so table loops reset what they use and destroy their obstacle.
 * The last tests cover obstacle animators, character reactions and a rider on a moving train.
 */
#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "game/runner/BarrierController.h"
#include "game/runner/EnemyHandler.h"
#include "game/runner/ItemInformation.h"
#include "game/runner/TriggerFallVFX.h"
#include "world/HeroFixture.h"

namespace {

class HeroCollisionsTest : public HeroTest {
protected:
    // The order matters: CancelInvoke comes after ReStart and the two settling frames, since
    // ReStart is what queues the recovery. A test that calls ReStart again has that recovery
    // pending once more, and must cancel it again if it counts chaser distance or checks for a
    // queued recovery.
    void SetUp() override {
        HeroTest::SetUp();
        MakeHero();
        hero->ReStart();
        Frames(2);
        hero->CancelInvoke();   // the recovery ReStart schedules would blur the counter tests
    }

    // An obstacle character: the collider object tagged "Enemy" under a
    // root that carries the EnemyHandler, its animator and hit effect.
    EnemyHandler* MakeCharacter(const eng::Vec3& at, BarrierInformation** barrierOut = nullptr) {
        eng::GameObject* root = W().CreateGameObject("Guard");
        // Built inactive and switched on at the end, so that component code run on activation
        // finds the names, animator, effect and collider in place.
        root->SetActive(false);
        root->SetPosition(at);
        auto* handler = root->AddComponent<EnemyHandler>();
        // The order is a contract, because the handler picks names by index: 1 and 2 are the left
        // and right hits, 3 the plain front hit, 4 the near reaction, 5 and 6 the two front
        // variants. Moving an entry changes which state plays.
        handler->AnimationNames = {"Caught", "HitLeft", "HitRight", "HitFront", "Near", "FrontA", "FrontB"};
        auto* animator = root->AddComponent<eng::Animator>();
        auto controller = std::make_unique<eng::AnimatorController>();
        controller->AddState("Idle", nullptr, true);
        // Each name also becomes a state of the controller, so a reaction can be checked by asking
        // the animator which state it is in.
        for (const auto& n : handler->AnimationNames) controller->AddState(n, nullptr, false);
        // The animator gets a plain pointer, while ownership moves to controllers_ on the next
        // line. Moving the unique_ptr does not move the controller itself, so the pointer stays
        // valid, also when the vector grows.
        animator->controller = controller.get();
        controllers_.push_back(std::move(controller));
        handler->EnemyAnimator = animator;
        eng::GameObject* fx = W().CreateGameObject("HitVFX", root);
        handler->HitVFX = fx->AddComponent<eng::ParticleSystem>();
        // Created after HitVFX, which makes it child 1 of the root. The caught test fetches it
        // with GetChild(1), so adding a child before it would break that test.
        eng::GameObject* body = W().CreateGameObject("Body", root);
        body->tag = "Enemy";
        body->layer = eng::Layers::NameToLayer("ZKT-Barrier");
        body->AddComponent<eng::BoxCollider>();
        auto* barrier = body->AddComponent<BarrierInformation>();
        if (barrierOut) *barrierOut = barrier;
        root->SetActive(true);
        return handler;
    }

    // Calls the hero's handler directly, with no physics step in between. The results can be
    // checked on the next line, and the obstacle need not really overlap the hero.
    void Touch(eng::GameObject* obstacle, const eng::Vec3& localPoint) {
        hero->OnCollisionEnter(ContactAt(obstacle, localPoint));
    }

    // Points in the frame of the hero's own collider, a unit box, so 0.5 and -0.5 lie on its
    // faces. They say where the hero was touched, not where the obstacle is.
    static constexpr eng::Vec3 kFront{0, 0, 0.5f};      // middle of the front face
    static constexpr eng::Vec3 kLeftSide{-0.5f, 0, 0};
    static constexpr eng::Vec3 kFeet{0, -0.5f, 0};

private:
    // Keeps the controllers alive for the animators that point at them. gtest destroys the fixture
    // object after TearDown, so they outlast both the test body and TearDown.
    std::vector<std::unique_ptr<eng::AnimatorController>> controllers_;
};

// Table test of ClassifyContact alone: it checks the returned side, not the crash or stumble that
// OnCollisionEnter makes of it. Rows come in pairs around a limit, so a shifted threshold fails on
// one row of the pair.
TEST_F(HeroCollisionsTest, ContactSideByPointInTheVolumeFrame) {
    struct Row {
        const char* name;
        eng::Vec3 local;     // contact point in myCollider's frame (unit box, y -0.5 feet .. 0.5 head)
        bool rolling;
        // The centre and full size of the box, so its top is at.y + size.y / 2. With a height of
        // 3, a centre at -0.1 puts the top at 1.4 and a centre at 0.1 puts it at 1.6. Between
        // those two a foot contact turns from bottom into front.
        eng::Vec3 at, size;  // the obstacle
        TypeBarrier type;
        bool wallLeft, wallRight, enemyTag, noPoints, noBarrier;
        TypeCollider expected;
    };
    using B = TypeBarrier;
    using C = TypeCollider;
    const eng::Vec3 unit{2, 1, 2};
    // The rows bracket each limit: the foot zone ends between -0.42 and -0.38 when standing and
    // between -0.12 and -0.08 when rolling, and the central front band ends between 0.04 and 0.06.
    // A point at -0.2 is therefore a side for a standing hero and bottom for a rolling one.
    const Row rows[] = {
        {"feet on a low box", {0, -0.5f, 0}, false, {0, -0.5f, 0}, unit, B::normal, 0, 0, 0, 0, 0, C::bottom},
        {"feet 1.4 below a 3-high top", {0, -0.5f, 0}, false, {0, -0.1f, 0}, {2, 3, 2}, B::normal, 0, 0, 0, 0, 0,
         C::bottom},
        {"feet 1.6 below a 3-high top", {0, -0.5f, 0}, false, {0, 0.1f, 0}, {2, 3, 2}, B::normal, 0, 0, 0, 0, 0,
         C::front},
        {"neverFall is never promoted to front", {0, -0.5f, 0}, false, {0, 0.1f, 0}, {2, 3, 2}, B::neverFall, 0, 0, 0,
         0, 0, C::bottom},
        {"no description: low is bottom", {0, -0.5f, 0}, false, {0, 5, 0}, {2, 3, 2}, B::normal, 0, 0, 0, 0, 1,
         C::bottom},
        {"just under the standing line", {-0.3f, -0.42f, 0}, false, {-3, 0.5f, 0}, unit, B::normal, 0, 0, 0, 0, 0,
         C::bottom},
        {"just over the standing line", {-0.3f, -0.38f, 0}, false, {-3, 0.5f, 0}, unit, B::normal, 0, 0, 0, 0, 0,
         C::left},
        {"just under the rolling line", {-0.3f, -0.12f, 0}, true, {-3, 0.5f, 0}, unit, B::normal, 0, 0, 0, 0, 0,
         C::bottom},
        {"just over the rolling line", {-0.3f, -0.08f, 0}, true, {-3, 0.5f, 0}, unit, B::normal, 0, 0, 0, 0, 0,
         C::left},
        {"knee height standing: a side", {-0.3f, -0.2f, 0}, false, {-3, 0.5f, 0}, unit, B::normal, 0, 0, 0, 0, 0,
         C::left},
        {"knee height rolling: bottom", {-0.3f, -0.2f, 0}, true, {-3, 0.5f, 0}, unit, B::normal, 0, 0, 0, 0, 0,
         C::bottom},
        {"left side", {-0.5f, 0, 0}, false, {-3, 1, 0}, unit, B::normal, 0, 0, 0, 0, 0, C::left},
        {"right side", {0.5f, 0, 0}, false, {3, 1, 0}, unit, B::normal, 0, 0, 0, 0, 0, C::right},
        {"side of an obstacle in the lane stood in", {0.5f, 0, 0}, false, {1.4f, 1, 2}, unit, B::normal, 0, 0, 0, 0,
         0, C::front},
        {"just off centre is still front", {0.04f, 0, 0.5f}, false, {0, 1, 2}, unit, B::normal, 0, 0, 0, 0, 0,
         C::front},
        {"just past the band is a side", {0.06f, 0, 0.5f}, false, {3, 1, 2}, unit, B::normal, 0, 0, 0, 0, 0,
         C::right},
        {"front of an obstacle behind the hero", {0, 0, 0.5f}, false, {0, 1, -2}, unit, B::normal, 0, 0, 0, 0, 0,
         C::bottom},
        {"neverFall ahead in the own lane", {0, 0, 0.5f}, false, {0, 1, 2}, unit, B::neverFall, 0, 0, 0, 0, 0,
         C::bottom},
        {"neverFall ahead in another lane", {0, 0, 0.5f}, false, {5, 1, 2}, unit, B::neverFall, 0, 0, 0, 0, 0,
         C::front},
        {"slowSpeed", {-0.5f, 0, 0}, false, {-3, 1, 0}, unit, B::slowSpeed, 0, 0, 0, 0, 0, C::slower},
        {"slowSpeed character keeps its side", {-0.5f, 0, 0}, false, {-3, 1, 0}, unit, B::slowSpeed, 0, 0, 1, 0, 0,
         C::left},
        {"alwaysFall", {-0.5f, 0, 0}, false, {-3, 1, 0}, unit, B::alwaysFall, 0, 0, 0, 0, 0, C::front},
        {"wall left turns front into left", {0, 0, 0.5f}, false, {0, 1, 2}, unit, B::normal, 1, 0, 0, 0, 0, C::left},
        {"wall right turns bottom into right", {0, -0.5f, 0}, false, {0, -0.5f, 0}, unit, B::normal, 0, 1, 0, 0, 0,
         C::right},
        {"a wall leaves a side alone", {0.5f, 0, 0}, false, {3, 1, 0}, unit, B::normal, 1, 0, 0, 0, 0, C::right},
        {"no points: front", {0, -0.5f, 0}, false, {0, -0.5f, 0}, unit, B::normal, 0, 0, 0, 1, 0, C::front},
        {"no points, wall right", {0, 0, 0}, false, {0, 1, 2}, unit, B::normal, 0, 1, 0, 1, 0, C::right},
    };
    for (const Row& r : rows) {
        BarrierInformation* barrier = MakeObstacle("Obstacle", r.at, r.size, r.type);
        barrier->isWallLeft = r.wallLeft;
        barrier->isWallRight = r.wallRight;
        // Fetched before the barrier component may be destroyed two lines below. The object
        // outlives its component, which is how a row gets an obstacle without a description.
        eng::GameObject* o = barrier->gameObject();
        if (r.enemyTag) o->tag = "Enemy";
        if (r.noBarrier) W().DestroyImmediate(barrier);
        hero->isDown = r.rolling;
        // Set again for each row, like isDown above, so that a row's result depends on its own
        // columns and not on the row before.
        hero->oldPointBefore = eng::Vec3{0, 0, 0};
        eng::Collision c = ContactAt(o, r.local);
        // Emptied after the collision is built, so the contact still names the obstacle but has no
        // point to judge by. The expected answer is then front, unless a wall flag turns it into a
        // side.
        if (r.noPoints) c.contacts.clear();
        EXPECT_EQ(hero->ClassifyContact(c), r.expected) << r.name;
        W().DestroyImmediate(o);
    }
    hero->isDown = false;
}

// The obstacle's typeFalling picks the fall: front and back give fallA, backScene gives fallB,
// policeCatch gives fallC. Only policeCatch also brings the chaser right up to the hero, from
// distance 2 to 0.
TEST_F(HeroCollisionsTest, FrontHitCrashesWithTheObstaclesKind) {
    struct Row {
        TypeFalling kind;
        StatusHero status;
        int distanceAfter;
    };
    const Row rows[] = {{TypeFalling::front, StatusHero::fallA, 2},
                        {TypeFalling::back, StatusHero::fallA, 2},
                        {TypeFalling::backScene, StatusHero::fallB, 2},
                        {TypeFalling::policeCatch, StatusHero::fallC, 0}};
    for (const Row& r : rows) {
        // The previous row ended with the game over. Status and distance are static, so they are
        // put back before the restart; otherwise the next touch would meet a finished run.
        Modules::statusGame = StatusGame::play;
        Modules::distanceEnemy = 2;
        hero->ReStart();
        BarrierInformation* wall = MakeObstacle("Wall", eng::Vec3{0, 1, 1}, eng::Vec3{2, 2, 1});
        wall->typeFalling = r.kind;
        // The pulse count runs on across rows and tests, so it is compared with its value just
        // before the touch, not with a fixed number.
        const int pulses = eng::Input::pulseCount();
        Touch(wall->gameObject(), kFront);
        EXPECT_EQ(Modules::statusGame, StatusGame::over) << eng::EnumName(r.kind);
        EXPECT_EQ(hero->statusHero, r.status) << eng::EnumName(r.kind);
        EXPECT_EQ(Modules::distanceEnemy, r.distanceAfter) << eng::EnumName(r.kind);
        EXPECT_GT(eng::Input::pulseCount(), pulses);
        EXPECT_TRUE(hero->StunEffect->activeSelf());
        EXPECT_FALSE(hero->IsInvoking("UpdateFarEnemy")) << "a crash cancels the pending steps";
        EXPECT_TRUE(hero->IsInvoking("ShowBoxSaveMe"));
        EXPECT_TRUE(hero->mesStartBack) << "the crash bounces back";
        W().DestroyImmediate(wall->gameObject());
    }
    // Three seconds later the decision is taken and the stars go.
    Frames(static_cast<int>(3.0f / kFrame) + 1);
    EXPECT_FALSE(hero->IsInvoking("ShowBoxSaveMe"));
    EXPECT_FALSE(hero->StunEffect->activeSelf());
}

// The stored flag decides. At 0 the crash sets it to 1 and ends the run with no offer; at 1 the
// offer is made. In watching mode neither happens and the flag stays at 0.
TEST_F(HeroCollisionsTest, FirstCrashOfAPlayersLifeEndsTheRunWithoutTheSaveMeOffer) {
    struct Row {
        const char* name;
        int shouldShowSaveMe;
        bool watching;
        bool offered;   // the save-me screen is asked for
        bool runEnds;   // without that screen an offer lapses and the run ends too
    };
    const Row rows[] = {
        {"first crash ever", 0, false, false, true},
        {"any later crash", 1, false, true, true},
        {"watching mode: neither", 0, true, false, false},
    };
    for (const Row& r : rows) {
        Modules::statusGame = StatusGame::play;
        Modules::showScorePlay = false;
        Modules::startViewOnline = r.watching;
        GameConstants::Set_ShouldShowSaveMe(r.shouldShowSaveMe);
        // Offers are counted from the log, so lines from earlier rows have to go first, or the
        // second row's offer would be counted again in the third.
        infos.clear();
        hero->ReStart();
        hero->ColliderWithBarrier(TypeFalling::back);
        // The two waits bracket the 3 s delay: nothing may have happened at about 2.9 s, and the
        // decision must have been taken by about 3.1 s.
        Frames(static_cast<int>(2.9f / kFrame));
        EXPECT_FALSE(Modules::showScorePlay) << r.name << ": nothing before 3 s";
        Frames(static_cast<int>(0.2f / kFrame));
        int offers = 0;
        for (const auto& line : infos) offers += line.find("save-me: offered") != std::string::npos;
        EXPECT_EQ(offers, r.offered ? 1 : 0) << r.name;
        EXPECT_EQ(Modules::showScorePlay, r.runEnds) << r.name;
        EXPECT_EQ(GameConstants::Get_ShouldShowSaveMe(), r.watching ? 0 : 1) << r.name << ": the flag is set";
        EXPECT_FALSE(hero->StunEffect->activeSelf()) << r.name;
    }
}

// A front crash normally leaves fallA and status over. Finding fallB and stop here shows that the
// call did not run its usual course on a stopped game.
TEST_F(HeroCollisionsTest, StoppedGameTakesNoCrashAndNoSaveMe) {
    hero->SetStopGame();
    hero->ColliderWithBarrier(TypeFalling::front);
    EXPECT_EQ(Modules::statusGame, StatusGame::stop);
    EXPECT_EQ(hero->statusHero, StatusHero::fallB);
    EXPECT_FALSE(hero->IsInvoking("ShowBoxSaveMe"));
}

TEST_F(HeroCollisionsTest, AnObstacleComingDownTheTrackCrashesTheHeroThroughThePhysicsStep) {
    // The track moves obstacles by their transform; the hero's body meets them.
    BarrierInformation* box = MakeObstacle("Box", eng::Vec3{0, 1.5f, 6}, eng::Vec3{2, 3, 1});
    FramesUntil(
        [&] {
            eng::Vec3 p = box->gameObject()->position();
            // The predicate also does the moving: each evaluation brings the box 10 * kFrame
            // nearer, which is 10 units per second at one evaluation per frame. No contact is made
            // by hand, so this test also covers the path from the physics step to the handler.
            box->gameObject()->SetPosition(p - eng::Vec3{0, 0, 10 * kFrame});
            return Modules::statusGame != StatusGame::play;
        },
        200);
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
    EXPECT_EQ(hero->statusHero, StatusHero::fallA);
    EXPECT_EQ(hero->typeCollider, TypeCollider::front);
}

TEST_F(HeroCollisionsTest, NeverFallObstacleAheadInTheOwnLaneIsStoodOn) {
    BarrierInformation* ramp = MakeObstacle("Ramp", eng::Vec3{0, 1, 1}, eng::Vec3{2, 2, 1}, TypeBarrier::neverFall);
    Touch(ramp->gameObject(), kFront);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_EQ(hero->typeCollider, TypeCollider::bottom);
    // The hero remembers the instance id of what it stands on. OnCollisionExit relies on this id,
    // as the walking-off test shows by setting it by hand.
    EXPECT_EQ(hero->checkEnterExitCol, ramp->gameObject()->GetInstanceID());

    // Falling onto it is a landing.
    hero->checkFalling = true;
    // Together with checkFalling above, this puts the hero in mid-air by hand, so the foot contact
    // has two flags to settle and the checks below cannot pass on leftover values.
    hero->doneJumpHero = false;
    Touch(ramp->gameObject(), kFeet);
    EXPECT_FALSE(hero->checkFalling);
    EXPECT_TRUE(hero->doneJumpHero);
    EXPECT_EQ(hero->statusHero, StatusHero::run);
}

TEST_F(HeroCollisionsTest, SideHitIsAStumbleThatBouncesBackAndTheChaserRecovers) {
    BarrierInformation* side = MakeObstacle("Side", eng::Vec3{-3, 1, 0}, eng::Vec3{2, 2, 4});
    Modules::distanceEnemy = 2;
    hero->speedMoveLeftRight = 5;
    hero->MoveLeft(true);
    // Lets the move to the left get under way, so the hit lands between lanes and there is a
    // distance to bounce back over.
    Frames(8);
    Touch(side->gameObject(), kLeftSide);
    EXPECT_EQ(hero->typeCollider, TypeCollider::left);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_EQ(Modules::distanceEnemy, 1);
    EXPECT_EQ(Modules::speedAddMoreUse, Modules::speedSlowCollider);
    EXPECT_TRUE(hero->mesStartBack);
    EXPECT_TRUE(hero->stopMoveLeftRight);
    ASSERT_FALSE(hero->listCollCheck.empty()) << "the obstacles around are collected";
    EXPECT_TRUE(hero->IsInvoking("UpdateFarEnemy"));

    FramesUntil([&] { return hero->doneBackHero; });
    // An exact comparison on purpose: the bounce has to end on the lane's own x, not merely close
    // to it, or small errors would add up over many hits.
    EXPECT_EQ(hero->gameObject()->position().x, 0);
    EXPECT_EQ(Modules::speedAddMoreUse, 1) << "the slow-down ends with the bounce back";

    // The recovery was queued at the touch, before the bounce, so 5 s counted from the end of the
    // bounce is more than enough. It adds one step: 1 becomes 2.
    Frames(static_cast<int>(5.0f / kFrame) + 1);
    EXPECT_EQ(Modules::distanceEnemy, 2) << "timeFarEnemy later the chaser drops back";
}

// The same side contact that is a mere stumble for a running hero ends the run while a bounce is
// still under way. With a board the run goes on, the board is used up and the chaser is back at 2.
TEST_F(HeroCollisionsTest, SideHitWhileBouncingBackIsABackSceneCrashUnlessOnABoard) {
    for (bool board : {false, true}) {
        Modules::statusGame = StatusGame::play;
        hero->ReStart();
        Modules::useSkis = board;
        BarrierInformation* side = MakeObstacle("Side", eng::Vec3{-3, 1, 0}, eng::Vec3{2, 2, 4});
        hero->HandleBackHero(1.0f);
        // Checks the precondition: if the bounce were already finished, the touch would count as
        // an ordinary stumble and the test would prove nothing.
        ASSERT_FALSE(hero->doneBackHero);
        Touch(side->gameObject(), kLeftSide);
        if (board) {
            EXPECT_EQ(Modules::statusGame, StatusGame::play);
            EXPECT_FALSE(Modules::useSkis) << "the board took the crash";
            EXPECT_EQ(Modules::distanceEnemy, 2);
            EXPECT_EQ(hero->statusHero, StatusHero::run);
        } else {
            EXPECT_EQ(Modules::statusGame, StatusGame::over);
            EXPECT_EQ(hero->statusHero, StatusHero::fallB);
            EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::dieBack);
            EXPECT_EQ(hero->CurrentAnimationName, "dieBackscreen");
        }
        W().DestroyImmediate(side->gameObject());
    }
}

TEST_F(HeroCollisionsTest, BouncingBackIntoAnObstacleIsACrash) {
    // A trigger, so the body passes into it and only the bounce back's own test sees it.
    MakeObstacle("Behind", eng::Vec3{2, 1, 0}, eng::Vec3{2, 2, 2})->GetComponent<eng::BoxCollider>()->isTrigger = true;
    hero->gameObject()->SetPosition(eng::Vec3{-3, 0, 0});
    // The bounce heads for oldPointBefore, here from x = -3 to x = 5. The obstacle covers x from 1
    // to 3, so the path runs through it.
    hero->oldPointBefore = eng::Vec3{5, 0, 0};
    // A side hit normally gathers the obstacles around the hero. No hit came first here, so the
    // list is filled by hand before the bounce starts.
    hero->GetCollWhenBack();
    ASSERT_FALSE(hero->listCollCheck.empty());
    hero->speedMoveBack = 5;
    hero->HandleBackHero(1.0f);
    FramesUntil([&] { return Modules::statusGame != StatusGame::play; }, 200);
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
    EXPECT_EQ(hero->statusHero, StatusHero::fallB);
}

// Calls the stumble and recovery steps directly to show the range of the distance: stumbles take
// it 2, 1, 0 and then hold at 0, and recoveries take it 1, 2 and then hold at 2. A null obstacle
// is accepted here.
TEST_F(HeroCollisionsTest, StumblesLowerTheChaserDistanceAndRecoveriesRaiseIt) {
    Modules::distanceEnemy = 2;
    hero->ColliderObjectSlowSpeed(TypeCollider::slower, nullptr, TypeCollider::left);
    EXPECT_EQ(Modules::distanceEnemy, 1);
    hero->ColliderObjectSlowSpeed(TypeCollider::slower, nullptr, TypeCollider::right);
    EXPECT_EQ(Modules::distanceEnemy, 0);
    EXPECT_EQ(Modules::statusGame, StatusGame::play) << "not a character: the hero stumbles on";
    hero->ColliderObjectSlowSpeed(TypeCollider::slower, nullptr, TypeCollider::slower);
    EXPECT_EQ(Modules::distanceEnemy, 0) << "the chaser is at the hero; it comes no closer";

    hero->UpdateFarEnemy();
    EXPECT_EQ(Modules::distanceEnemy, 1);
    hero->UpdateFarEnemy();
    hero->UpdateFarEnemy();
    EXPECT_EQ(Modules::distanceEnemy, 2) << "capped at far";

    // Each pending recovery adds one.
    Modules::distanceEnemy = 0;
    // The stumbles above queued recoveries of their own. They are dropped so that just the two
    // stumbles below count: each must keep its own timer, since a shared one would bring the
    // distance only to 1.
    hero->CancelInvoke();
    hero->ColliderObjectSlowSpeed(TypeCollider::slower, nullptr, TypeCollider::slower);
    Modules::distanceEnemy = 0;
    hero->ColliderObjectSlowSpeed(TypeCollider::slower, nullptr, TypeCollider::slower);
    Frames(static_cast<int>(5.0f / kFrame) + 1);
    EXPECT_EQ(Modules::distanceEnemy, 2);
}

TEST_F(HeroCollisionsTest, NoStumbleDuringTheTutorialButTheHandStillFeelsIt) {
    GameConstants::Set_TutorialValue(0);
    Modules::distanceEnemy = 2;
    const int pulses = eng::Input::pulseCount();
    hero->ColliderObjectSlowSpeed(TypeCollider::slower, nullptr, TypeCollider::left);
    EXPECT_EQ(Modules::distanceEnemy, 2);
    EXPECT_EQ(Modules::speedAddMoreUse, 1);
    EXPECT_EQ(eng::Input::pulseCount(), pulses + 1);
}

// Three things meet in a catch: the distance drops to 0, the obstacle is a character, and the hero
// plays Free-Run. Every row reaches distance 0, so the other two conditions decide the result.
TEST_F(HeroCollisionsTest, CaughtOnlyByACharacterWhileRunningFreeRun) {
    struct Row {
        const char* name;
        bool character;
        const char* clip;
        bool caught;
    };
    const Row rows[] = {
        {"character, Free-Run", true, "Free-Run", true},
        {"character, another clip", true, "runMagnet", false},
        {"plain obstacle, Free-Run", false, "Free-Run", false},
    };
    for (const Row& r : rows) {
        Modules::statusGame = StatusGame::play;
        hero->ReStart();
        // Clears the recovery that ReStart queued. Without this the IsInvoking check below could
        // pass on that old call and not on one made by the stumble.
        hero->CancelInvoke();
        EnemyHandler* guard = MakeCharacter(eng::Vec3{-3, 1, 0});
        eng::GameObject* body = guard->gameObject()->GetChild(1);
        Modules::distanceEnemy = 1;
        hero->CurrentAnimationName = r.clip;
        hero->ColliderObjectSlowSpeed(r.character ? TypeCollider::enemy : TypeCollider::slower, body,
                                      TypeCollider::left);
        EXPECT_EQ(Modules::distanceEnemy, 0) << r.name;
        EXPECT_EQ(Modules::statusGame == StatusGame::over, r.caught) << r.name;
        if (r.caught) {
            EXPECT_EQ(hero->statusHero, StatusHero::fallB) << r.name;
            EXPECT_TRUE(guard->EnemyAnimator->IsInState("Caught")) << r.name;
        } else {
            EXPECT_TRUE(guard->EnemyAnimator->IsInState("HitLeft")) << r.name << ": the plain stumble reaction";
            EXPECT_TRUE(hero->IsInvoking("UpdateFarEnemy")) << r.name;
        }
        EXPECT_TRUE(guard->HitVFX->IsPlaying()) << r.name;
        W().DestroyImmediate(guard->gameObject());
    }
}

// Same start as the caught test, a character hit at distance 1, but with a board the distance goes
// up to 2 and not down to 0.
TEST_F(HeroCollisionsTest, OnABoardTheChaserIsSentBackInsteadOfCatching) {
    Modules::useSkis = true;
    Modules::distanceEnemy = 1;
    hero->ColliderObjectSlowSpeed(TypeCollider::enemy, nullptr, TypeCollider::front);
    EXPECT_EQ(Modules::distanceEnemy, 2);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
}

TEST_F(HeroCollisionsTest, FrontHitOnACharacterNeverCrashes) {
    BarrierInformation* barrier = nullptr;
    EnemyHandler* guard = MakeCharacter(eng::Vec3{0, 1, 1}, &barrier);
    const int pulses = eng::Input::pulseCount();
    Touch(barrier->gameObject(), kFront);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_EQ(eng::Input::pulseCount(), pulses + 1);
    EXPECT_TRUE(guard->HitVFX->IsPlaying());
    const std::string& state = guard->EnemyAnimator->currentStateName();
    // The front reaction is a random draw and no seed is set here, so any of the three states is
    // right. The seeded test further down checks which roll gives which state.
    EXPECT_TRUE(state == "FrontA" || state == "FrontB" || state == "HitFront") << state;
}

// The contact is still classified, so typeCollider becomes front as for a crash. The flight only
// changes what follows: an open jump is closed, the run animation request is cleared and the game
// plays on.
TEST_F(HeroCollisionsTest, FlightsPassThroughEverything) {
    BarrierInformation* wall = MakeObstacle("Wall", eng::Vec3{0, 1, 1}, eng::Vec3{2, 2, 1});
    Modules::useRocket = true;
    hero->doneJumpHero = false;
    Touch(wall->gameObject(), kFront);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_TRUE(hero->doneJumpHero);
    EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::none);
    EXPECT_EQ(hero->typeCollider, TypeCollider::front);
}

// A side hit on a wall that supports boards, with a board in use, starts a jump along the wall and
// costs no chaser distance. The ride ends when handleJumpSkisWall returns to 0, and a bounce back
// at half speed begins there while the jump carries on.
TEST_F(HeroCollisionsTest, WallRideOnABoardAndItsEndAtTheApex) {
    BarrierInformation* wall = MakeObstacle("Wall", eng::Vec3{-3, 1, 0}, eng::Vec3{2, 2, 6});
    wall->supportSkis = true;
    Modules::useSkis = true;
    hero->gameObject()->SetPosition(eng::Vec3{-1, 0, 0});   // on the way to the left lane
    Touch(wall->gameObject(), kLeftSide);
    EXPECT_EQ(hero->handleJumpSkisWall, 1);
    EXPECT_TRUE(hero->mesStartJump);
    EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::wallLeftSkis);
    EXPECT_TRUE(hero->stopMoveLeftRight);
    EXPECT_EQ(Modules::distanceEnemy, 2) << "not a stumble";

    hero->MoveLeft(true);
    EXPECT_FALSE(hero->mesStartMove) << "not into the wall";
    // Equal lane numbers show that the refused move left no target lane behind, which could
    // otherwise be acted on after the ride.
    EXPECT_EQ(hero->numberLaneNew, hero->numberLaneOld);

    FramesUntil([&] { return hero->handleJumpSkisWall == 0; });
    EXPECT_TRUE(hero->mesStartBack) << "at the apex it bounces back";
    EXPECT_EQ(hero->speedBack, hero->numSpeedAct * hero->speedMoveBack * 0.5f);
    EXPECT_TRUE(hero->mesStartJump) << "the normal hold and fall follow";
}

TEST_F(HeroCollisionsTest, WalkingOffWhatTheHeroStoodOnStartsAFall) {
    // The order of the two cases matters: the second moves the road far down and nothing puts it
    // back, so the case with near ground has to run first.
    for (bool groundNear : {true, false}) {
        // Without any ground the ray finds nothing, which counts as near;
        // a gap is ground far below.
        if (!groundNear) W().Find("Road")->SetPosition(eng::Vec3{0, -20.5f, 0});
        hero->ReStart();
        hero->checkFalling = false;
        hero->statusHero = StatusHero::run;
        BarrierInformation* box = MakeObstacle("Box", eng::Vec3{0, -0.5f, 50}, eng::Vec3{2, 1, 2});
        // Makes the box the thing the hero stands on. It sits at z = 50, away from the hero, so it
        // cannot itself serve as ground under the hero's feet.
        hero->checkEnterExitCol = box->gameObject()->GetInstanceID();
        eng::Collision c = ContactAt(box->gameObject(), kFeet);
        // The exit is handled with no contact points, so the handler has to work from the object
        // alone.
        c.contacts.clear();
        hero->OnCollisionExit(c);
        EXPECT_EQ(hero->checkFalling, !groundNear);
        EXPECT_EQ(hero->statusHero, groundNear ? StatusHero::run : StatusHero::fall);
        EXPECT_LT(body->velocity.y, 0) << "pressed down either way";
        W().DestroyImmediate(box->gameObject());
    }
}

TEST_F(HeroCollisionsTest, BoardTakingTheCrashClearsTheObstaclesAroundButNotTheMarkers) {
    eng::GameObject* group = W().CreateGameObject("Train");
    group->SetActive(false);
    auto* controller = group->AddComponent<BarrierController>();
    controller->startNow = true;
    group->SetActive(true);
    // Set once more after activation, so the flag is surely true before RebornSkis runs, whatever
    // activation did to it. The check below then sees a real change.
    controller->startNow = true;
    BarrierInformation* car = MakeObstacle("Car", eng::Vec3{0, 1, 20}, eng::Vec3{2, 2, 8});
    // The test does not make the car a child of the group; this link is what leads from the
    // obstacle to the group that gets switched off.
    car->parentBarrier = group;
    BarrierInformation* keep = MakeObstacle("Pillar", eng::Vec3{5, 1, 20}, eng::Vec3{1, 2, 1});
    // This mark exempts the pillar. Among the items the kind decides: the coin is switched off and
    // the nextGate item stays.
    keep->neverDestroy = true;
    auto makeItem = [&](const char* name, TypeItems kind) {
        eng::GameObject* o = W().CreateGameObject(name);
        o->SetActive(false);
        o->SetPosition(eng::Vec3{0, 1, 30});
        o->AddComponent<eng::BoxCollider>()->isTrigger = true;
        o->AddComponent<ItemInformation>()->typeItem = kind;
        o->SetActive(true);
        return o;
    };
    eng::GameObject* coin = makeItem("Coin", TypeItems::coin);
    eng::GameObject* gate = makeItem("Gate", TypeItems::nextGate);

    Modules::useSkis = true;
    Modules::distanceEnemy = 0;
    hero->RebornSkis();
    EXPECT_FALSE(group->activeSelf());
    EXPECT_FALSE(controller->startNow);
    EXPECT_TRUE(keep->gameObject()->activeSelf());
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_TRUE(gate->activeSelf());
    EXPECT_EQ(Modules::distanceEnemy, 2);
    EXPECT_FALSE(Modules::useSkis);
}

TEST_F(HeroCollisionsTest, ObstacleAnimatorRunsUntilTheHeroTouchesIt) {
    eng::GameObject* o = W().CreateGameObject("Drum");
    o->SetActive(false);
    auto* animator = o->AddComponent<eng::Animator>();
    // Starts disabled, so that finding it enabled after SetActive proves that activation switched
    // it on.
    animator->SetEnabled(false);
    auto* barrier = o->AddComponent<BarrierInformation>();
    barrier->DrumAniamator = animator;
    o->SetActive(true);
    EXPECT_TRUE(animator->enabled());

    eng::Collision fromHero;
    fromHero.other = hero->gameObject();
    eng::Collision fromRoad;
    fromRoad.other = W().Find("Road");
    // The road comes first, because after the hero's touch the animator is off and a road contact
    // could no longer show that it leaves the animator alone.
    barrier->OnCollisionEnter(fromRoad);
    EXPECT_TRUE(animator->enabled());
    barrier->OnCollisionEnter(fromHero);
    EXPECT_FALSE(animator->enabled());
}

TEST_F(HeroCollisionsTest, CharacterReactionsByStateName) {
    EnemyHandler* guard = MakeCharacter(eng::Vec3{0, 1, 10});
    // The front reaction draws 0..29: below 10 [5], below 20 [6], else [3].
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // Seeding, drawing, then seeding again lets the test foresee the handler's own draw. This
        // holds only while that roll is the first number the handler takes; an earlier draw inside
        // HitwithPlayer would shift the sequence.
        eng::Random::InitState(seed);
        const int r = eng::Random::Range(0, EnemyHandler::kFrontRoll);
        eng::Random::InitState(seed);
        guard->HitwithPlayer(3);
        // The limits belong to the upper range: a roll of 9 gives FrontA, 10 gives FrontB and 20
        // gives HitFront.
        const char* expected = r < 10 ? "FrontA" : r < 20 ? "FrontB" : "HitFront";
        EXPECT_TRUE(guard->EnemyAnimator->IsInState(expected)) << "roll " << r;
    }
    guard->HitwithPlayer(2);
    EXPECT_TRUE(guard->EnemyAnimator->IsInState("HitRight"));
    guard->PlayerGetsNear();
    EXPECT_TRUE(guard->EnemyAnimator->IsInState("Near"));

    Modules::speedGame = 1.2f;
    guard->SetAnimatorSpeed();
    // The animator runs at 1.5 times the game speed, 1.2 * 1.5 = 1.8, while the hit effect uses
    // its own factor of 1.3, giving 1.56.
    EXPECT_FLOAT_EQ(guard->EnemyAnimator->speed, 1.8f);
    EXPECT_FLOAT_EQ(guard->HitVFX->playbackSpeed, 1.2f * 1.3f);

    // A name the character lacks is said once and skipped.
    guard->AnimationNames.resize(3);
    // Three names leave indexes 0 to 2, so the near reaction at index 4 is missing. Four calls
    // must give a single warning and no access past the end.
    for (int i = 0; i < 4; ++i) guard->PlayerGetsNear();
    EXPECT_EQ(WarningsContaining("no AnimationNames[4]"), 1);
}

TEST_F(HeroCollisionsTest, FallEffectFromTheModelsClipEvent) {
    EnemyHandler* guard = MakeCharacter(eng::Vec3{0, 1, 10});
    eng::GameObject* fall = W().CreateGameObject("FallVFX", guard->gameObject());
    guard->FallVFX = fall->AddComponent<eng::ParticleSystem>();
    eng::GameObject* model = W().CreateGameObject("Model", guard->gameObject());
    auto* relay = model->AddComponent<TriggerFallVFX>();
    // The relay is given the character's object, not its handler, and sits on a child of that
    // character. Triggering it has to reach the handler's FallVFX from there.
    relay->Script = guard->gameObject();
    relay->TriggerVFX();
    EXPECT_TRUE(guard->FallVFX->IsPlaying());

    // With the target gone the trigger does nothing but warn, once for two calls. The warning
    // names the object by its path in the hierarchy.
    relay->Script.reset();
    relay->TriggerVFX();
    relay->TriggerVFX();
    EXPECT_EQ(WarningsContaining("TriggerFallVFX on 'Guard/Model'"), 1);
}

TEST_F(HeroCollisionsTest, TrainRiderGetsTheRunSpeedAndReactsWhenTheHeroComesNear) {
    eng::GameObject* train = W().CreateGameObject("Train");
    train->SetActive(false);
    train->SetPosition(eng::Vec3{0, 0, 60});
    auto* group = train->AddComponent<BarrierController>();
    EnemyHandler* rider = MakeCharacter(eng::Vec3{0, 0, 0});
    rider->gameObject()->SetParent(train, false);
    group->cat = rider->gameObject();
    // Set before the train is activated, since activation is when the rider receives its speed:
    // 1.0 * 1.5 = 1.5.
    Modules::speedGame = 1.0f;
    train->SetActive(true);
    EXPECT_FLOAT_EQ(rider->EnemyAnimator->speed, 1.5f);
    EXPECT_TRUE(group->Shouldcallhit);

    group->startNow = true;
    group->speedMove = -1;
    // Shouldcallhit works as a one-time latch: it is true while the reaction is still owed and
    // drops when the train, starting at z = 60, has come near the hero.
    FramesUntil([&] { return !group->Shouldcallhit; }, 400);
    EXPECT_FALSE(group->Shouldcallhit);
    // Only an upper bound: it shows that the reaction waited until the train was within 25 units,
    // without fixing the exact trigger distance.
    EXPECT_LT(eng::Vec3::Distance(train->position(), hero->gameObject()->position()), 25.0f);
    EXPECT_TRUE(rider->EnemyAnimator->IsInState("Near"));
}

}  // namespace
