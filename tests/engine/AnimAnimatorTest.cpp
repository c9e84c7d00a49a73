// The state-machine animator.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <nlohmann/json.hpp>

#include "AnimFixture.h"

namespace {

using animtest::MakeRig;
using animtest::MoveClip;
using eng::Animator;
using eng::AnimatorController;
using Mode = eng::AnimatorConditionMode;
using Type = eng::AnimatorParameterType;
using eng::Vec3;
using eng::WrapMode;

class AnimAnimatorTest : public WorldTest {
protected:
    // States: Idle (loop 1 s, arm y 0 -> 1), Open (1 s, arm x 0 -> 2),
    // Closed (0.5 s, arm z 0 -> 1), Hit (no clip). Tests add the
    // transitions; the animator binds on first use.
    void SetUp() override {
        WorldTest::SetUp();
        rig = MakeRig();
        idleClip = MoveClip("idle", 1, WrapMode::Loop, {0, 0, 0}, {0, 1, 0});
        openClip = MoveClip("open", 1, WrapMode::Once, {0, 0, 0}, {2, 0, 0});
        closeClip = MoveClip("close", 0.5f, WrapMode::Once, {0, 0, 0}, {0, 0, 1});
        ctrl = MakeController();
        anim = rig.root->AddComponent<Animator>();
        anim->controller = ctrl.get();
    }
    void TearDown() override {
        WorldTest::TearDown();
        ctrl.reset();
        idleClip.reset();
        openClip.reset();
        closeClip.reset();
    }
    std::unique_ptr<AnimatorController> MakeController() {
        auto c = std::make_unique<AnimatorController>();
        c->AddParameter("TriOpen", Type::Trigger);
        c->AddParameter("TriClose", Type::Trigger);
        c->AddParameter("isOpen", Type::Bool);
        c->AddParameter("blend", Type::Float);
        c->AddParameter("pick", Type::Int);
        idle = c->AddState("Idle", idleClip.get(), true);
        open = c->AddState("Open", openClip.get(), false);
        closed = c->AddState("Closed", closeClip.get(), false);
        hit = c->AddState("Hit", nullptr, false);
        return c;
    }
    // A transition on conditions (no exit time).
    eng::AnimatorTransition& On(int from, int to, std::initializer_list<eng::AnimatorCondition> conds) {
        eng::AnimatorTransition& t = ctrl->AddTransition(from, to);
        t.conditions = conds;
        return t;
    }
    eng::AnimatorTransition& AfterExit(int from, int to, float exitTime) {
        eng::AnimatorTransition& t = ctrl->AddTransition(from, to);
        t.hasExitTime = true;
        t.exitTime = exitTime;
        return t;
    }
    eng::AnimatorCondition If(const char* p) const { return ctrl->Condition(p); }
    Vec3 arm() const { return rig.arm->localPosition; }
    static void Step(int frames = 1) { Frames(frames, 0.25f); }

    animtest::Rig rig{};
    std::unique_ptr<eng::AnimationClip> idleClip, openClip, closeClip;
    std::unique_ptr<AnimatorController> ctrl;
    int idle = 0, open = 0, closed = 0, hit = 0;
    Animator* anim = nullptr;
};

TEST_F(AnimAnimatorTest, ATriggerTransitionTakesItsTriggerAndOthersStaySet) {
    On(idle, open, {If("TriOpen")});
    On(open, idle, {If("TriOpen")});   // would bounce straight back if the trigger stayed set
    EXPECT_TRUE(anim->IsInState("Idle"));   // the default state, before any step
    Step();
    EXPECT_EQ(arm(), (Vec3{0, 0.25f, 0}));

    anim->SetTrigger("TriOpen");
    EXPECT_TRUE(anim->IsTriggerSet("TriOpen"));
    Step();
    EXPECT_TRUE(anim->IsInState("Open"));
    EXPECT_TRUE(anim->IsInState("Base Layer.Open"));
    EXPECT_FALSE(anim->IsInState("Idle"));
    EXPECT_FALSE(anim->IsInState("Other Layer.Open"));
    EXPECT_EQ(anim->currentStateName(), "Open");
    EXPECT_FALSE(anim->IsTriggerSet("TriOpen"));
    EXPECT_EQ(arm(), (Vec3{0, 0, 0}));   // the new state's first pose, in the same frame
    Step(2);
    EXPECT_TRUE(anim->IsInState("Open"));
    EXPECT_EQ(arm(), (Vec3{1, 0, 0}));

    // A trigger that no transition takes waits until it is reset.
    anim->SetTrigger("TriClose");
    Step(3);
    EXPECT_TRUE(anim->IsTriggerSet("TriClose"));
    anim->ResetTrigger("TriClose");
    EXPECT_FALSE(anim->IsTriggerSet("TriClose"));
}

TEST_F(AnimAnimatorTest, ConditionsOnBoolsFloatsAndInts) {
    struct Row {
        const char* parameter;
        Mode mode;
        float threshold;
        std::function<void(Animator&)> set;
        bool moves;
    };
    auto none = [](Animator&) {};
    const Row rows[] = {
        {"isOpen", Mode::If, 0, [](Animator& a) { a.SetBool("isOpen", true); }, true},
        {"isOpen", Mode::If, 0, none, false},
        {"isOpen", Mode::IfNot, 0, none, true},   // bools start false
        {"isOpen", Mode::IfNot, 0, [](Animator& a) { a.SetBool("isOpen", true); }, false},
        {"blend", Mode::Greater, 0.5f, [](Animator& a) { a.SetFloat("blend", 0.6f); }, true},
        {"blend", Mode::Greater, 0.5f, [](Animator& a) { a.SetFloat("blend", 0.5f); }, false},
        {"blend", Mode::Less, 0.5f, [](Animator& a) { a.SetFloat("blend", 0.4f); }, true},
        {"blend", Mode::Less, 0.5f, [](Animator& a) { a.SetFloat("blend", 0.5f); }, false},
        {"pick", Mode::Equals, 2, [](Animator& a) { a.SetInteger("pick", 2); }, true},
        {"pick", Mode::Equals, 2, [](Animator& a) { a.SetInteger("pick", 3); }, false},
        {"pick", Mode::NotEqual, 2, [](Animator& a) { a.SetInteger("pick", 3); }, true},
        {"pick", Mode::Greater, 2, [](Animator& a) { a.SetInteger("pick", 3); }, true},
        {"pick", Mode::Less, 2, [](Animator& a) { a.SetInteger("pick", 2); }, false},
    };
    for (const Row& r : rows) {
        ctrl->transitions.clear();
        On(idle, open, {ctrl->Condition(r.parameter, r.mode, r.threshold)});
        anim->Rebind();
        r.set(*anim);
        Step();
        EXPECT_EQ(anim->IsInState("Open"), r.moves)
            << r.parameter << " " << eng::EnumName(r.mode) << " " << r.threshold;
    }

    // Every condition of a transition must hold; bools are not used up.
    ctrl->transitions.clear();
    On(idle, open, {If("isOpen"), ctrl->Condition("blend", Mode::Greater, 0.5f)});
    On(open, idle, {ctrl->Condition("isOpen", Mode::IfNot)});
    anim->Rebind();
    anim->SetBool("isOpen", true);
    Step();
    EXPECT_TRUE(anim->IsInState("Idle"));
    anim->SetFloat("blend", 1);
    Step();
    EXPECT_TRUE(anim->IsInState("Open"));
    Step(2);
    EXPECT_TRUE(anim->IsInState("Open"));
    EXPECT_TRUE(anim->GetBool("isOpen"));
    EXPECT_FLOAT_EQ(anim->GetFloat("blend"), 1.0f);
    anim->SetBool("isOpen", false);
    Step();
    EXPECT_TRUE(anim->IsInState("Idle"));
}

TEST_F(AnimAnimatorTest, ExitTimeLeavesAtTheNormalizedTime) {
    AfterExit(open, closed, 1.0f);
    AfterExit(closed, idle, 1.0f);
    anim->Play("Open");
    Step(3);
    EXPECT_TRUE(anim->IsInState("Open"));
    EXPECT_FLOAT_EQ(anim->currentNormalizedTime(), 0.75f);
    Step();   // 1 s: the end of Open
    EXPECT_TRUE(anim->IsInState("Closed"));
    Step();
    EXPECT_TRUE(anim->IsInState("Closed"));
    Step();   // Closed is 0.5 s long
    EXPECT_TRUE(anim->IsInState("Idle"));

    // An exit time with a trigger: the trigger waits for the exit time.
    ctrl->transitions.clear();
    AfterExit(open, hit, 0.5f).conditions = {If("TriOpen")};
    anim->Play("Open");
    anim->SetTrigger("TriOpen");
    Step();
    EXPECT_TRUE(anim->IsInState("Open"));
    EXPECT_TRUE(anim->IsTriggerSet("TriOpen"));
    Step();
    EXPECT_TRUE(anim->IsInState("Hit"));
    EXPECT_FALSE(anim->IsTriggerSet("TriOpen"));

    // A state without a clip counts as over after one step.
    AfterExit(hit, idle, 1.0f);
    Step();
    EXPECT_TRUE(anim->IsInState("Idle"));
}

TEST_F(AnimAnimatorTest, ALoopingStateChecksAnExitTimeOncePerLoop) {
    AfterExit(idle, hit, 0.5f).conditions = {If("isOpen")};
    Step(3);   // 0.75: the exit point of the first loop has passed
    anim->SetBool("isOpen", true);
    Step(2);   // 1.25
    EXPECT_TRUE(anim->IsInState("Idle"));
    Step();    // 1.5: the exit point of the second loop
    EXPECT_TRUE(anim->IsInState("Hit"));
}

TEST_F(AnimAnimatorTest, AnyStateTransitionsComeFirstAndMayRefuseToReenter) {
    eng::AnimatorTransition& toHit = On(AnimatorController::kAnyState, hit, {If("TriOpen")});
    toHit.canTransitionToSelf = false;
    On(closed, idle, {If("TriOpen")});

    anim->SetTrigger("TriOpen");
    Step();
    EXPECT_TRUE(anim->IsInState("Hit"));
    anim->SetTrigger("TriOpen");
    Step(2);
    EXPECT_TRUE(anim->IsInState("Hit"));
    EXPECT_TRUE(anim->IsTriggerSet("TriOpen"));   // refused, so not used up

    anim->Play("Closed");
    Step();
    EXPECT_TRUE(anim->IsInState("Hit"));   // the any-state transition wins over Closed's own
    EXPECT_FALSE(anim->IsTriggerSet("TriOpen"));

    // Allowed to re-enter, it starts the state over.
    ctrl->transitions.clear();
    On(AnimatorController::kAnyState, open, {If("TriOpen")});
    anim->Play("Open");
    Step(2);
    EXPECT_FLOAT_EQ(anim->currentNormalizedTime(), 0.5f);
    anim->SetTrigger("TriOpen");
    Step();
    EXPECT_TRUE(anim->IsInState("Open"));
    EXPECT_FLOAT_EQ(anim->currentNormalizedTime(), 0.0f);
}

TEST_F(AnimAnimatorTest, ADisabledAnimatorHoldsThePoseAndKeepsItsParameters) {
    On(idle, open, {If("TriOpen")});
    Step(2);
    EXPECT_EQ(arm(), (Vec3{0, 0.5f, 0}));
    anim->SetEnabled(false);
    Step(3);
    EXPECT_EQ(arm(), (Vec3{0, 0.5f, 0}));
    anim->SetTrigger("TriOpen");
    Step();
    EXPECT_TRUE(anim->IsInState("Idle"));
    anim->SetEnabled(true);
    Step();
    EXPECT_TRUE(anim->IsInState("Open"));

    // Switching the component off and on keeps the state; deactivating the
    // object sends it back to the default state and parameters.
    anim->SetBool("isOpen", true);
    anim->SetEnabled(false);
    anim->SetEnabled(true);
    EXPECT_TRUE(anim->IsInState("Open"));
    rig.root->SetActive(false);
    rig.root->SetActive(true);
    EXPECT_TRUE(anim->IsInState("Idle"));
    EXPECT_FALSE(anim->GetBool("isOpen"));

    anim->keepStateOnDisable = true;
    anim->Play("Closed");
    rig.root->SetActive(false);
    rig.root->SetActive(true);
    EXPECT_TRUE(anim->IsInState("Closed"));
}

TEST_F(AnimAnimatorTest, UnscaledModeRunsAtTimeScaleZero) {
    AfterExit(open, closed, 1.0f);
    eng::Time::timeScale = 0;
    anim->Play("Open");
    Step(8);
    EXPECT_TRUE(anim->IsInState("Open"));
    EXPECT_EQ(anim->currentNormalizedTime(), 0.0f);
    anim->updateMode = eng::AnimatorUpdateMode::UnscaledTime;
    Step(3);
    EXPECT_EQ(arm(), (Vec3{1.5f, 0, 0}));
    Step();
    EXPECT_TRUE(anim->IsInState("Closed"));
}

TEST_F(AnimAnimatorTest, AnimatorAndStateSpeedsScaleTime) {
    AfterExit(open, closed, 1.0f);
    anim->speed = 2;
    anim->Play("Open");
    Step();
    EXPECT_EQ(arm(), (Vec3{1, 0, 0}));
    Step();
    EXPECT_TRUE(anim->IsInState("Closed"));

    ctrl->states[static_cast<size_t>(open)].speed = 0.25f;   // 2 x 0.25: half speed
    anim->Play("Open");
    Step(2);
    EXPECT_FLOAT_EQ(anim->currentNormalizedTime(), 0.25f);
}

TEST_F(AnimAnimatorTest, StateEventsFireOnEntryAndOncePerPass) {
    rig.root->AddComponent<AnimEventProbe>()->label = "p";
    openClip->AddEvent(0, "Ping");
    openClip->AddEvent(0.5f, "Hit", 1);
    idleClip->AddEvent(0.5f, "Hit", 7);
    On(idle, open, {If("TriOpen")});
    AfterExit(open, idle, 2.0f);   // Open holds its end pose for a second

    anim->SetTrigger("TriOpen");
    Step();
    EXPECT_EQ(Take(), (Events{"p.Ping"}));   // entered this frame
    Step();
    EXPECT_TRUE(Take().empty());
    Step(7);   // 2 s in Open, then back to Idle
    EXPECT_EQ(Take(), (Events{"p.Hit(1)"}));
    EXPECT_TRUE(anim->IsInState("Idle"));
    Step(6);   // 1.5 s of Idle loops: its event once a pass
    EXPECT_EQ(Take(), (Events{"p.Hit(7)", "p.Hit(7)"}));

    // Play from code: the events at its start come with the next step.
    anim->Play("Open");
    EXPECT_TRUE(Take().empty());
    Step();
    EXPECT_EQ(Take(), (Events{"p.Ping"}));
}

TEST_F(AnimAnimatorTest, PlayJumpsAtOnceAndBadNamesAreReported) {
    anim->Play("Closed");
    EXPECT_TRUE(anim->IsInState("Closed"));
    anim->Play("Base Layer.Open", 0.5f);
    EXPECT_TRUE(anim->IsInState("Open"));
    EXPECT_FLOAT_EQ(anim->currentNormalizedTime(), 0.5f);
    EXPECT_EQ(arm(), (Vec3{1, 0, 0}));
    Step();
    EXPECT_EQ(arm(), (Vec3{1.5f, 0, 0}));

    anim->Play("Nope");
    EXPECT_TRUE(Logged(eng::LogLevel::Warning, "no state named \"Nope\""));
    EXPECT_TRUE(anim->IsInState("Open"));

    anim->SetBool("missing", true);
    anim->SetBool("missing", true);
    anim->SetBool("TriOpen", true);   // a trigger, not a bool
    int missing = 0;
    for (const auto& l : logged) missing += l.text.find("no parameter named \"missing\"") != std::string::npos;
    EXPECT_EQ(missing, 1);   // once per name
    EXPECT_TRUE(Logged(eng::LogLevel::Warning, "parameter \"TriOpen\" is a trigger, not a bool"));
    EXPECT_FALSE(anim->IsTriggerSet("TriOpen"));

    // Without a controller every call is harmless.
    anim->controller = nullptr;
    anim->SetTrigger("TriOpen");
    Step();
    EXPECT_FALSE(anim->IsInState("Open"));
    EXPECT_EQ(anim->currentStateName(), "");
}

TEST_F(AnimAnimatorTest, ATransitionDurationBlendsThePose) {
    On(idle, open, {If("TriOpen")}).duration = 0.5f;
    Step();   // arm y 0.25
    anim->SetTrigger("TriOpen");
    Step();   // Idle to 0.5, then into Open: the pose is held
    EXPECT_TRUE(anim->IsInState("Open"));
    EXPECT_TRUE(anim->IsInTransition());
    EXPECT_EQ(arm(), (Vec3{0, 0.5f, 0}));
    Step();   // a quarter second into Open, halfway through the blend
    EXPECT_NEAR(arm().x, 0.25f, 1e-6f);
    EXPECT_NEAR(arm().y, 0.25f, 1e-6f);
    Step();
    EXPECT_EQ(arm(), (Vec3{1, 0, 0}));
    EXPECT_FALSE(anim->IsInTransition());
}

TEST_F(AnimAnimatorTest, ACopyStartsFreshInTheDefaultState) {
    On(idle, open, {If("TriOpen")});
    eng::World& w = world();
    eng::GameObject* tmpl = w.CreateTemplate("Panel");
    eng::GameObject* body = w.CreateGameObject("Body", tmpl);
    eng::GameObject* tmplArm = w.CreateGameObject("ArmL", body);
    tmpl->AddComponent<Animator>()->controller = ctrl.get();

    eng::GameObject* copy = w.Instantiate(*tmpl);
    auto* a = copy->GetComponent<Animator>();
    a->SetTrigger("TriOpen");
    Step(3);
    EXPECT_TRUE(a->IsInState("Open"));
    EXPECT_TRUE(anim->IsInState("Idle"));   // the rig's own animator is another machine
    EXPECT_EQ(copy->Find("Body/ArmL")->localPosition, (Vec3{1, 0, 0}));
    EXPECT_EQ(tmplArm->localPosition, (Vec3{0, 0, 0}));
}

}  // namespace
