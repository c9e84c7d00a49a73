// The run camera: the take-over from the rig's intro, the critically damped
// follow, the height rule and the placing of the bonus road.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Preferences.h"
#include "game/runner/CameraController.h"
#include "game/runner/HeroController.h"
#include "game/state/Modules.h"

namespace {

// The frame counts below rest on this step: 25 frames make 0.5 s, 100 make 2 s. The smoothing
// numbers worked out by hand hold for this step alone.
constexpr float kFrame = 0.02f;
// Serves as both the menu pose of the rig and the offset kept from the followed object, so with
// the hero at the origin the camera is already in place.
const eng::Vec3 kOriginPoint{0, 9, -12};
const eng::Vec3 kOriginAngle{20, 0, 0};

// These flags are static and outlive a test, so both SetUp and TearDown put them back; a flag left
// on would switch the height rule off in the next test.
void ResetRunFlags() {
    Modules::statusGame = StatusGame::play;
    Modules::useJumper = Modules::useRocket = Modules::useCable = false;
    Modules::allowUseHoverbike = false;
    Modules::mainCharacter.reset();
}

class CameraControllerTest : public ::testing::Test {
protected:
    // The world is emptied first so that nothing from an earlier test ticks or holds a reference
    // while the hero and the rig are built.
    void SetUp() override {
        W().Clear();
        eng::Preferences::Get().DeleteAll();
        // SetSink hands back the sink it replaces. It is kept so that TearDown can restore it,
        // since the sink is shared by the whole process.
        oldSink_ = eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
        ResetRunFlags();

        heroObject = W().CreateGameObject("Hero");
        hero = heroObject->AddComponent<HeroController>();
        // The camera is never given the hero directly: at the take-over it has to find its follow
        // target through this reference.
        Modules::mainCharacter = heroObject;

        // The rig: menu pose until "TriPlay" moves it to the run state.
        rigController_ = std::make_unique<eng::AnimatorController>();
        rigController_->AddParameter("TriPlay", eng::AnimatorParameterType::Trigger);
        // Neither state has a clip, so the Animator supplies state names to wait for without
        // moving the rig itself.
        const int menu = rigController_->AddState("CameraMenu", nullptr, true);
        const int run = rigController_->AddState("CameraMenuRun", nullptr, false);
        rigController_->AddTransition(menu, run).conditions = {rigController_->Condition("TriPlay")};

        rigObject = W().CreateGameObject("CameraRig");
        // The rig stays inactive while its components are added and their fields filled, and is
        // activated last, so the camera starts with its origin pose and the Animator with its
        // controller.
        rigObject->SetActive(false);
        rig = rigObject->AddComponent<eng::Animator>();
        // A plain pointer: the fixture owns the controller and must keep it alive for as long as
        // the Animator exists.
        rig->controller = rigController_.get();
        camera = rigObject->AddComponent<CameraController>();
        camera->originPoint = kOriginPoint;
        camera->originAngle = kOriginAngle;
        rigObject->SetPosition(kOriginPoint);
        rigObject->SetRotation(eng::Quat::Euler(kOriginAngle));
        rigObject->SetActive(true);
    }
    // The order matters: the world goes first, taking the Animator with it, and only then is the
    // controller it points to released.
    void TearDown() override {
        W().Clear();
        ResetRunFlags();
        eng::Log::SetSink(oldSink_);
        rigController_.reset();
    }

    static eng::World& W() { return eng::World::Get(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) W().Tick(kFrame);
    }

    // Brings the camera into its following state by the same road as the game: trigger, state
    // change, then the camera's own check. Six frames are 0.12 s, just over the 0.1 s between
    // checks. A failed ASSERT in here leaves this helper but not the calling test.
    void TakeOver() {
        rig->SetTrigger("TriPlay");
        Frames(6);   // the next look at the rig, 0.1 s at most
        ASSERT_TRUE(camera->mesStartFollow);
    }

    eng::GameObject* heroObject = nullptr;
    HeroController* hero = nullptr;
    eng::GameObject* rigObject = nullptr;
    eng::Animator* rig = nullptr;
    CameraController* camera = nullptr;

private:
    eng::Log::Sink oldSink_;
    std::unique_ptr<eng::AnimatorController> rigController_;
};

// ---- take-over ---------------------------------------------------------------------------------

TEST_F(CameraControllerTest, TakesOverOnlyOnceTheRigIsInCameraMenuRun) {
    // The hero stands off the origin so that a follow starting too early would show at once as a
    // change of the camera's x.
    heroObject->SetPosition(eng::Vec3{5, 0, 0});
    Frames(100);   // 2 s of menu
    EXPECT_FALSE(camera->mesStartFollow);
    EXPECT_FALSE(camera->objectFollow);
    EXPECT_TRUE(rig->enabled());
    EXPECT_EQ(rigObject->position(), kOriginPoint) << "the rig, not the follow, moves the camera";
    EXPECT_TRUE(camera->IsInvoking("CheckDoneAnimation")) << "still watching the rig";

    rig->SetTrigger("TriPlay");
    // One frame is enough for the Animator to change state; the five after it leave time for the
    // camera to notice.
    Frames(1);
    ASSERT_TRUE(rig->IsInState("CameraMenuRun"));
    Frames(5);
    EXPECT_TRUE(camera->mesStartFollow);
    EXPECT_EQ(camera->objectFollow.get(), heroObject);
    EXPECT_FALSE(rig->enabled()) << "the rig lets go of the camera";
    // The take-over fills two offsets: deltaPoint is the one in use and may be changed during a
    // run, originDeltaPoint is what ResetDeltaPoint goes back to.
    EXPECT_EQ(camera->originDeltaPoint, kOriginPoint);
    EXPECT_EQ(camera->deltaPoint, kOriginPoint);
    EXPECT_EQ(camera->deltaAngle, kOriginAngle);
    EXPECT_FALSE(camera->IsInvoking("CheckDoneAnimation"));
}

TEST_F(CameraControllerTest, WithoutARigAnimatorTheCameraFollowsAtOnce) {
    // Removes the Animator component alone. The rig object and its camera stay, so the check finds
    // nothing to wait for.
    W().DestroyImmediate(rig);
    Frames(6);
    EXPECT_TRUE(camera->mesStartFollow);
    EXPECT_EQ(camera->objectFollow.get(), heroObject);
}

TEST_F(CameraControllerTest, CallStartReturnsToTheMenuPoseAndWaitsForTheIntroAgain) {
    TakeOver();
    // Values unlike the defaults, and a stay of 5 s that leaves StartAllowFollow pending, so each
    // thing CallStart puts back can be seen to change.
    camera->timeFollow = 1.0f;
    camera->SetPointAngle(eng::Vec3{0, 19.5f, -5.5f}, eng::Vec3{25, 0, 0}, 5.0f, 1.0f);
    ASSERT_TRUE(camera->IsInvoking("StartAllowFollow"));

    camera->CallStart();
    EXPECT_EQ(rigObject->position(), kOriginPoint);
    EXPECT_NEAR(rigObject->rotation().EulerAngles().x, 20.0f, 1e-3f);
    EXPECT_EQ(camera->deltaPoint, eng::Vec3{});
    EXPECT_EQ(camera->deltaAngle, eng::Vec3{});
    EXPECT_TRUE(camera->allowFollow);
    EXPECT_EQ(camera->timeFollow, 0.25f);
    EXPECT_FALSE(camera->IsInvoking("StartAllowFollow")) << "every pending step is dropped";
    EXPECT_TRUE(camera->IsInvoking("CheckDoneAnimation"));
    EXPECT_TRUE(camera->mesStartFollow) << "set once, never cleared";

    // The old hero goes at the run reset: nothing to follow until the next take-over.
    W().DestroyImmediate(heroObject);
    // These 0.4 s cover several checks of the rig. With the offsets at zero, a follow still
    // running would draw the camera away from its menu pose.
    Frames(20);
    EXPECT_EQ(rigObject->position(), kOriginPoint);
}

// ---- follow ------------------------------------------------------------------------------------

TEST_F(CameraControllerTest, FollowsWithCriticallyDampedSmoothing) {
    // current 0, target 10, smooth time 0.25 s, 0.02 s steps. Step 1 by hand:
    // w = 8, x = 0.16, k = 1 / (1 + 0.16 + 0.48 * 0.0256 + 0.235 * 0.004096) = 0.85233;
    // t = (0 + 8 * -10) * 0.02 = -1.6; v = 12.8 k = 10.910; result = 10 - 11.6 k = 0.1129.
    // The exact curve 10 (1 - (1 + wt) e^-wt) gives 4.75 at 0.2 s and 9.08 at 0.5 s.
    struct Row {
        int step;
        float position, velocity;
    };
    // Steps count from the start of one single run. Step 10 is 0.2 s, where 4.739 stands against
    // 4.75 on the exact curve; step 25 is 0.5 s, 9.0791 against 9.08.
    const Row rows[] = {{1, 0.1129f, 10.9099f}, {2, 0.4106f, 18.5977f}, {5, 1.9031f, 28.789f},
                        {10, 4.739f, 25.9001f}, {25, 9.0791f, 5.8936f}, {50, 9.9695f, 0.2171f}};
    // SmoothDamp reads and rewrites velocity, so the same variable must go into each step;
    // starting it afresh would restart the ease-in every time.
    eng::Vec3 current{}, velocity{};
    int step = 0;
    for (const Row& r : rows) {
        while (step < r.step) {
            current = eng::SmoothDamp(current, eng::Vec3{10, 0, 0}, velocity, 0.25f, kFrame);
            ++step;
        }
        EXPECT_NEAR(current.x, r.position, 1e-3f) << "step " << r.step;
        EXPECT_NEAR(velocity.x, r.velocity, 1e-3f) << "step " << r.step;
        EXPECT_EQ(current.y, 0.0f);
    }

    // A step that would pass the target stops on it.
    eng::Vec3 fast{100, 0, 0};
    // Unchecked, this step would overshoot: (100 + 8 * -0.1) * 0.02 = 1.984, and 10 + (1.984 -
    // 0.1) * 0.85233 = 11.6. Passing 10 makes it stop there, with the velocity cleared so that the
    // next step does not carry on.
    EXPECT_EQ(eng::SmoothDamp(eng::Vec3{9.9f, 0, 0}, eng::Vec3{10, 0, 0}, fast, 0.25f, kFrame),
              (eng::Vec3{10, 0, 0}));
    EXPECT_EQ(fast, eng::Vec3{});
    // A smooth time of 0 is taken as 0.0001 s: all but there in one step.
    eng::Vec3 v{};
    // With w = 20000 and x = 400 the factor k is about 6.6e-8, so what is left of the way is about
    // 1203 * 6.6e-8, or 0.00008.
    EXPECT_NEAR(eng::SmoothDamp(eng::Vec3{0, 0, 0}, eng::Vec3{0, 3, 0}, v, 0, kFrame).y, 3.0f, 1e-3f);
}

TEST_F(CameraControllerTest, TheCameraTrailsTheHeroAtItsMenuPoseOffset) {
    Modules::allowUseHoverbike = true;   // no height rule
    TakeOver();
    // The camera has to start at rest and in place, or the positions below would not match steps 1
    // and 10 of the smoothing table.
    ASSERT_EQ(rigObject->position(), kOriginPoint) << "hero at the origin: already in place";

    heroObject->SetPosition(eng::Vec3{10, 0, 0});
    Frames(1);
    EXPECT_NEAR(rigObject->position().x, 0.1129f, 1e-3f);
    Frames(9);
    EXPECT_NEAR(rigObject->position().x, 4.739f, 1e-3f);
    Frames(90);
    EXPECT_NEAR(rigObject->position().x, 10.0f, 1e-2f);
    EXPECT_NEAR(rigObject->position().y, 9.0f, 1e-4f);
    EXPECT_NEAR(rigObject->position().z, -12.0f, 1e-4f);
    EXPECT_NEAR(rigObject->rotation().EulerAngles().x, 20.0f, 1e-2f);

    // Paused follow, and a follow time from the hero.
    camera->allowFollow = false;
    // The hero goes back by 10 while the follow is paused; the camera must stay at 10 until
    // allowFollow is set again.
    heroObject->SetPosition(eng::Vec3{0, 0, 0});
    Frames(10);
    EXPECT_NEAR(rigObject->position().x, 10.0f, 1e-2f);
    camera->allowFollow = true;
    camera->timeFollow = 1.0f;
    // Starts the next curve from rest. With w = 2 and 0.5 s, wt is 1, and 1 - 2/e gives 2.64 of
    // the 10 units; the discrete steps give 2.6375.
    camera->velocityPoint = eng::Vec3{};
    Frames(25);
    EXPECT_NEAR(rigObject->position().x, 10.0f - 2.6375f, 1e-2f) << "0.5 s at a smooth time of 1 s";
    camera->ResetTimeFollow();
    EXPECT_EQ(camera->timeFollow, 0.25f);
}

TEST_F(CameraControllerTest, TheCameraFollowsWhereAFallingHeroIsDrawnNotItsSteps) {
    // 60 Hz frames over 50 Hz steps: the body's own height stands still one
    // frame in six, so a camera on it would judder around the drawn hero.
    Modules::allowUseHoverbike = true;   // no height rule
    eng::Physics::Install(W());
    TakeOver();
    camera->timeFollow = 0;   // on its target every frame
    heroObject->SetPosition(eng::Vec3{0, 20, 0});
    // Interpolation makes the drawn position move between physics steps, which is what parts it
    // from the body's own position in this test.
    heroObject->AddComponent<eng::Rigidbody>()->interpolation = eng::RigidbodyInterpolation::Interpolate;
    W().Tick(1.0f / 60);
    W().Tick(1.0f / 60);   // the first step: the fall begins
    float last = rigObject->position().y;
    int stalls = 0;
    // One second of frames holds 50 physics steps, so about ten of the 60 frames pass without a
    // step. A camera tied to the body would stall on those.
    for (int f = 0; f < 60; ++f) {
        W().Tick(1.0f / 60);
        const float y = rigObject->position().y;
        EXPECT_NEAR(y, eng::Physics::DrawnPosition(heroObject).y + kOriginPoint.y, 1e-3f) << "frame " << f;
        // Falling at 0.4 m/s at least: over 6 mm a frame.
        stalls += last - y < 1e-3f;
        last = y;
    }
    // Guards the stall count: it proves something only if the hero really was falling.
    EXPECT_LT(heroObject->position().y, 16.0f) << "it did fall";
    EXPECT_EQ(stalls, 0) << "the camera goes down every frame of the fall";
}

TEST_F(CameraControllerTest, TheHeightRuleLowersTheOffsetBelowFourteen) {
    struct Row {
        float y, drop;
    };
    // The rows fit a drop of 0.4 times the height above a base. From -1 up to 14 the base is -1:
    // height 5 gives 0.4 * 6 = 2.4. Below -5.7 it is -20.7: height -10 gives 0.4 * 10.7 = 4.28,
    // and -25 gives 0.4 * -4.3 = -1.72. Between the bands, and from 14 up, there is no drop.
    const Row rows[] = {
        {0, 0.4f},  {5, 2.4f},   {13.9f, 5.96f}, {14, 0},       {20, 0}, {-1, 0},
        {-5.7f, 0}, {-5, 0},     {-10, 4.28f},   {-25, -1.72f},   // under the low base: raised
    };
    for (const Row& r : rows) EXPECT_NEAR(camera->HeightDrop(r.y), r.drop, 1e-4f) << "height " << r.y;

    // Between -1 and 14 the camera rises by 0.6 of the hero's rise.
    EXPECT_NEAR((8 - camera->HeightDrop(8)) - (3 - camera->HeightDrop(3)), 0.6f * 5, 1e-4f);
    EXPECT_NEAR((20 - camera->HeightDrop(20)) - (16 - camera->HeightDrop(16)), 4.0f, 1e-4f);
}

TEST_F(CameraControllerTest, TheHeightRuleAppliesOnlyWhenNothingElseDrivesTheHeight) {
    struct Row {
        const char* what;
        bool jumper, rocket, cable, fly, hideMeshBonus, allowHoverbike;
        bool applies;
    };
    // Each row after the first turns on a single flag, so a failure names the one condition that
    // is not respected.
    const Row rows[] = {
        {"plain running", false, false, false, false, false, false, true},
        {"trampoline", true, false, false, false, false, false, false},
        {"jetpack", false, true, false, false, false, false, false},
        {"hoverbike", false, false, true, false, false, false, false},
        {"balloon flight", false, false, false, true, false, false, false},
        {"bonus road hides the hero", false, false, false, false, true, false, false},
        {"head-start button allowed", false, false, false, false, false, true, false},
    };
    // The hero must be the followed object here, because its hideMeshBonus counts only while the
    // camera follows it.
    TakeOver();
    for (const Row& r : rows) {
        Modules::useJumper = r.jumper;
        Modules::useRocket = r.rocket;
        Modules::useCable = r.cable;
        Modules::statusGame = r.fly ? StatusGame::flyScene : StatusGame::play;
        hero->hideMeshBonus = r.hideMeshBonus;
        Modules::allowUseHoverbike = r.allowHoverbike;
        EXPECT_EQ(camera->HeightRuleApplies(), r.applies) << r.what;
    }

    // A gate's follow point has no hero flags: the rule applies to it.
    ResetRunFlags();
    // Set on the hero on purpose: it would switch the rule off if the camera still followed him,
    // so the check shows that the followed object decides.
    hero->hideMeshBonus = true;
    eng::GameObject* gatePoint = W().CreateGameObject("GateCamera");
    camera->SetObjectFollow(gatePoint);
    EXPECT_TRUE(camera->HeightRuleApplies());
}

TEST_F(CameraControllerTest, AHeroOnARoofPullsTheCameraUpByLessThanItsClimb) {
    TakeOver();
    heroObject->SetPosition(eng::Vec3{0, 5, 0});
    Frames(200);
    // At height 5 the drop is 0.4 * 6 = 2.4, which puts the camera at 11.6. On the road it would
    // stand at 9 - 0.4 = 8.6, so a climb of 5 raises it by 3.
    EXPECT_NEAR(rigObject->position().y, 5 + 9 - 2.4f, 1e-2f);

    Modules::allowUseHoverbike = true;   // the rule is off: the full offset
    Frames(200);
    EXPECT_NEAR(rigObject->position().y, 5 + 9, 1e-2f);
}

// ---- placing -----------------------------------------------------------------------------------

TEST_F(CameraControllerTest, SetPointAngleHoldsTheCameraUntilStartAllowFollow) {
    Modules::allowUseHoverbike = true;
    TakeOver();
    // The pose is taken at once, without smoothing and before any frame runs; the third argument
    // is the stay in seconds, the fourth the follow time afterwards.
    camera->SetPointAngle(eng::Vec3{0, 19.5f, -5.5f}, eng::Vec3{25, 0, 0}, 0.5f, 1.0f);
    EXPECT_EQ(rigObject->position(), (eng::Vec3{0, 19.5f, -5.5f}));
    EXPECT_NEAR(rigObject->rotation().EulerAngles().x, 25.0f, 1e-3f);
    EXPECT_FALSE(camera->allowFollow);
    // The stay of 0.5 s is 25 frames. 24 fall just short of it and the two after them pass it, so
    // rounding in the timer cannot upset either check.
    Frames(24);
    EXPECT_EQ(rigObject->position(), (eng::Vec3{0, 19.5f, -5.5f})) << "held";
    Frames(2);
    EXPECT_TRUE(camera->allowFollow);
    EXPECT_EQ(camera->timeFollow, 1.0f) << "the new follow time stays until it is reset";

    // A stay of 0 (the bonus road's) pauses only until the scheduled step runs.
    camera->SetPointAngle(eng::Vec3{0, 19.5f, -5.5f}, eng::Vec3{25, 0, 0}, 0.0f, 1.0f);
    EXPECT_FALSE(camera->allowFollow);
    Frames(1);
    EXPECT_TRUE(camera->allowFollow);
    EXPECT_NE(rigObject->position(), (eng::Vec3{0, 19.5f, -5.5f})) << "following again";
}

TEST_F(CameraControllerTest, TheBalloonRaisesTheOffsetAndItsDropRestoresIt) {
    TakeOver();
    // The change is added to the offset that the take-over set: 9 + 3 = 12 in height, with z
    // untouched. Before the take-over there is no offset to raise.
    camera->UpdateDeltaPoint(eng::Vec3{0, 3, 0});
    EXPECT_EQ(camera->deltaPoint, (eng::Vec3{0, 12, -12}));
    camera->ResetDeltaPoint();
    EXPECT_EQ(camera->deltaPoint, kOriginPoint);
}

}  // namespace
