// The legacy clip player (Animation).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "AnimFixture.h"

namespace {

using animtest::MakeRig;
using animtest::MoveClip;
using eng::Animation;
using eng::Vec3;
using eng::WrapMode;

class AnimPlayerTest : public WorldTest {
protected:
    // Hero with a player knowing "Swing" (loop, arm y 0 -> 1 over 1 s),
    // "Reach" (once, arm x 0 -> 2 over 1 s) and "Hold" (clamp forever).
    void SetUp() override {
        WorldTest::SetUp();
        rig = MakeRig();
        swing = MoveClip("Swing", 1, WrapMode::Loop, {0, 0, 0}, {0, 1, 0});
        reach = MoveClip("Reach", 1, WrapMode::Once, {0, 0, 0}, {2, 0, 0});
        hold = MoveClip("Hold", 1, WrapMode::ClampForever, {0, 0, 0}, {0, 0, 3});
        player = rig.root->AddComponent<Animation>();
        player->clips = {swing.get(), reach.get(), hold.get()};
    }
    void TearDown() override {
        WorldTest::TearDown();
        swing.reset();
        reach.reset();
        hold.reset();
    }
    Vec3 arm() const { return rig.arm->localPosition; }
    static void Step(int frames = 1) { Frames(frames, 0.25f); }

    animtest::Rig rig{};
    std::unique_ptr<eng::AnimationClip> swing, reach, hold;
    Animation* player = nullptr;
};

TEST_F(AnimPlayerTest, PlayReplacesTheCurrentClipAndRestartsIt) {
    ASSERT_TRUE(player->Play("Swing"));
    Step(2);
    EXPECT_EQ(arm(), (Vec3{0, 0.5f, 0}));
    EXPECT_FLOAT_EQ(player->GetState("Swing")->time, 0.5f);

    ASSERT_TRUE(player->Play("Reach"));
    EXPECT_FALSE(player->IsPlaying("Swing"));
    EXPECT_TRUE(player->IsPlaying("Reach"));
    EXPECT_EQ(player->GetState("Swing")->time, 0.0f);   // the replaced clip is rewound
    Step();
    EXPECT_EQ(arm(), (Vec3{0.5f, 0, 0}));   // only Reach writes the arm now

    Step();
    ASSERT_TRUE(player->Play("Reach"));   // playing it again restarts it
    EXPECT_EQ(player->GetState("Reach")->time, 0.0f);
    Step();
    EXPECT_EQ(arm(), (Vec3{0.5f, 0, 0}));
    EXPECT_EQ(player->current(), player->GetState("Reach"));

    EXPECT_FALSE(player->Play("Nope"));
    EXPECT_TRUE(Logged(eng::LogLevel::Warning, "no clip named \"Nope\""));
    EXPECT_TRUE(player->IsPlaying("Reach"));   // a bad name changes nothing
}

TEST_F(AnimPlayerTest, EachClipHasItsOwnSpeedTimeAndWrapMode) {
    eng::AnimationState* s = player->GetState("Swing");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name(), "Swing");
    EXPECT_EQ(s->length(), 1.0f);
    EXPECT_EQ(s->wrapMode, WrapMode::Loop);
    s->speed = 2;
    player->GetState("Reach")->speed = 0.5f;

    player->Play("Swing");
    Step();
    EXPECT_FLOAT_EQ(s->time, 0.5f);
    EXPECT_FLOAT_EQ(s->normalizedTime(), 0.5f);
    EXPECT_EQ(arm(), (Vec3{0, 0.5f, 0}));
    Step(2);   // 1.5 s into a 1 s loop
    EXPECT_FLOAT_EQ(s->time, 1.5f);
    EXPECT_NEAR(arm().y, 0.5f, 1e-6f);

    player->Play("Reach");
    Step();
    EXPECT_FLOAT_EQ(player->GetState("Reach")->time, 0.125f);

    // The caller's own setup before Play is kept: the hero sets time and
    // wrap mode, then plays.
    eng::AnimationState* r = player->GetState("Reach");
    player->Stop();
    r->wrapMode = WrapMode::Loop;
    r->speed = 1;
    r->SetNormalizedTime(0.75f);
    player->Play("Reach");
    Step(2);
    EXPECT_TRUE(player->IsPlaying("Reach"));   // looping now, past its end
    EXPECT_NEAR(arm().x, 0.5f, 1e-6f);         // 1.25 s wraps to 0.25
}

TEST_F(AnimPlayerTest, WrapModesDecideWhatHappensAtTheEnd) {
    player->Play("Reach");
    Step(3);
    EXPECT_TRUE(player->IsPlaying("Reach"));
    EXPECT_TRUE(player->isPlaying());
    Step();   // reaches 1.0 s
    EXPECT_FALSE(player->IsPlaying("Reach"));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->current(), nullptr);
    EXPECT_EQ(arm(), (Vec3{2, 0, 0}));   // the last pose, exactly
    EXPECT_EQ(player->GetState("Reach")->time, 0.0f);
    rig.arm->localPosition = {9, 9, 9};
    Step(3);
    EXPECT_EQ(arm(), (Vec3{9, 9, 9}));   // a stopped player writes nothing

    player->Play("Hold");
    Step(12);
    EXPECT_TRUE(player->IsPlaying("Hold"));   // clamp forever never stops
    EXPECT_EQ(arm(), (Vec3{0, 0, 3}));
    EXPECT_FLOAT_EQ(player->GetState("Hold")->time, 3.0f);

    // Default: the player's wrap mode, and Once without one.
    auto plain = MoveClip("Plain", 0.5f, WrapMode::Default, {0, 0, 0}, {1, 1, 1});
    player->AddClip(plain.get());
    player->Play("Plain");
    Step(3);
    EXPECT_FALSE(player->IsPlaying("Plain"));
    player->wrapMode = WrapMode::Loop;
    player->Play("Plain");
    Step(3);
    EXPECT_TRUE(player->IsPlaying("Plain"));
    EXPECT_NEAR(arm().x, 0.5f, 1e-6f);   // 0.75 s in a 0.5 s loop
}

TEST_F(AnimPlayerTest, StopAndTheLargeFrameOfAOnceClip) {
    player->Play("Swing");
    Step();
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->GetState("Swing")->time, 0.0f);
    Step();
    EXPECT_EQ(arm(), (Vec3{0, 0.25f, 0}));   // the pose stays where it was

    // A frame far longer than the clip still ends on its last pose.
    player->GetState("Reach")->speed = 40;
    player->Play("Reach");
    Step();
    EXPECT_EQ(arm(), (Vec3{2, 0, 0}));
    EXPECT_FALSE(player->IsPlaying("Reach"));
}

TEST_F(AnimPlayerTest, CrossFadeBlendsFromTheHeldPose) {
    auto up = MoveClip("Up", 1, WrapMode::Loop, {0, 2, 0}, {0, 2, 0});
    up->AddCurve("Body/ArmL", eng::AnimChannel::Rotation).AddKey(0, {0, 90, 0});
    player->AddClip(up.get());
    rig.arm->localPosition = {0, 0, 0};
    player->Play("Swing");
    Step();   // arm at y 0.25
    player->CrossFade("Up", 0.5f);
    EXPECT_TRUE(player->IsPlaying("Up"));
    EXPECT_FALSE(player->IsPlaying("Swing"));
    Step();   // halfway through the fade
    EXPECT_NEAR(arm().y, 0.25f + (2 - 0.25f) * 0.5f, 1e-5f);
    EXPECT_TRUE(animtest::SameRotation(rig.arm->localRotation, eng::Quat::Euler({0, 45, 0})));
    Step();
    EXPECT_NEAR(arm().y, 2.0f, 1e-6f);
    Step();
    EXPECT_EQ(arm(), (Vec3{0, 2, 0}));

    // Cross-fading to the clip that plays keeps it going; 0 s is a plain switch.
    const float before = player->GetState("Up")->time;
    player->CrossFade("Up", 0.3f);
    EXPECT_EQ(player->GetState("Up")->time, before);
    player->CrossFade("Swing", 0);
    Step();
    EXPECT_EQ(arm(), (Vec3{0, 0.25f, 0}));
}

TEST_F(AnimPlayerTest, EventsFireOncePerPassAndAtTheLoopWrap) {
    auto* probe = rig.root->AddComponent<AnimEventProbe>();
    probe->label = "p";
    swing->AddEvent(0, "Say", "start");
    swing->AddEvent(0.5f, "Say", "mid");

    player->Play("Swing");
    Step(8);   // 2 s: two passes and the start of the third
    EXPECT_EQ(Take(), (Events{"p.Say(start)", "p.Say(mid)", "p.Say(start)", "p.Say(mid)", "p.Say(start)"}));

    // Three passes in one frame meet each event three times, in order.
    player->GetState("Swing")->speed = 12;
    player->Play("Swing");
    Step();
    EXPECT_EQ(Take(), (Events{"p.Say(start)", "p.Say(mid)", "p.Say(start)", "p.Say(mid)", "p.Say(start)",
                              "p.Say(mid)", "p.Say(start)"}));

    // A once clip meets each event once, however long it then holds.
    reach->AddEvent(1, "Ping");
    hold->AddEvent(1, "Ping");
    player->Play("Reach");
    Step(6);
    player->Play("Hold");
    Step(12);
    EXPECT_EQ(Take(), (Events{"p.Ping", "p.Ping"}));
}

TEST_F(AnimPlayerTest, EventsCallReflectedMethodsByNameWithTheirArgument) {
    rig.root->AddComponent<AnimEventProbe>()->label = "p";
    rig.root->AddComponent<AnimEventOther>();
    auto clip = animtest::EmptyClip("Calls", 1, WrapMode::Once);
    clip->AddEvent(0.1f, "Hit", 3);
    clip->AddEvent(0.2f, "Weight", 0.5f);
    clip->AddEvent(0.3f, "Say", "hello");
    clip->AddEvent(0.4f, "Ping");   // both components have it
    clip->AddEvent(0.5f, "Hit");    // missing argument: warned, not called
    clip->AddEvent(0.6f, "Jump");   // nobody has it: warned once
    player->AddClip(clip.get());
    player->Play("Calls");
    Step(4);
    EXPECT_EQ(Take(), (Events{"p.Hit(3)", "p.Weight(0.500000)", "p.Say(hello)", "p.Ping", "other.Ping"}));
    EXPECT_TRUE(Logged(eng::LogLevel::Warning, "Hit: missing or wrong argument"));
    EXPECT_TRUE(Logged(eng::LogLevel::Warning, "animation event \"Jump\" of clip \"Calls\""));

    logged.clear();
    player->Play("Calls");
    Step(4);
    EXPECT_FALSE(Logged(eng::LogLevel::Warning, "\"Jump\""));   // once per clip and name
}

TEST_F(AnimPlayerTest, AnEventThatSwitchesClipsEndsThePass) {
    auto* probe = rig.root->AddComponent<AnimEventProbe>();
    probe->label = "p";
    probe->switchTo = "Reach";
    swing->AddEvent(0.5f, "SwitchClip");
    swing->AddEvent(0.5f, "Ping");   // same time, but Swing no longer plays
    player->Play("Swing");
    Step(2);
    EXPECT_EQ(Take(), (Events{"p.SwitchClip"}));
    EXPECT_TRUE(player->IsPlaying("Reach"));
    EXPECT_FALSE(player->IsPlaying("Swing"));
    EXPECT_EQ(player->GetState("Reach")->time, 0.0f);   // it starts stepping next frame
    Step();
    EXPECT_EQ(arm(), (Vec3{0.5f, 0, 0}));
    EXPECT_TRUE(Take().empty());
}

TEST_F(AnimPlayerTest, UnscaledModeRunsWhileTheGameIsPaused) {
    eng::Time::timeScale = 0;
    player->Play("Swing");
    Step();
    EXPECT_EQ(player->GetState("Swing")->time, 0.0f);
    player->updateMode = eng::AnimatorUpdateMode::UnscaledTime;
    Step();
    EXPECT_FLOAT_EQ(player->GetState("Swing")->time, 0.25f);
    EXPECT_EQ(arm(), (Vec3{0, 0.25f, 0}));
}

TEST_F(AnimPlayerTest, ACopyAnimatesItsOwnParts) {
    eng::World& w = world();
    eng::GameObject* tmpl = w.CreateTemplate("Runner");
    eng::GameObject* body = w.CreateGameObject("Body", tmpl);
    eng::GameObject* tmplArm = w.CreateGameObject("ArmL", body);
    auto* a = tmpl->AddComponent<Animation>();
    a->clip = swing.get();   // played automatically when the copy wakes

    eng::GameObject* copy = w.Instantiate(*tmpl);
    Step(2);
    auto* copied = copy->GetComponent<Animation>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->IsPlaying("Swing"));
    EXPECT_EQ(copy->Find("Body/ArmL")->localPosition, (Vec3{0, 0.5f, 0}));
    EXPECT_EQ(tmplArm->localPosition, (Vec3{0, 0, 0}));   // the template is untouched
    EXPECT_EQ(arm(), (Vec3{0, 0, 0}));                     // and so is the other rig
}

TEST_F(AnimPlayerTest, ActiveKeysSwitchPartsAndMissingPartsAreReported) {
    auto blink = animtest::EmptyClip("Blink", 1, WrapMode::Loop);
    eng::AnimationCurve& c = blink->AddCurve("Body", eng::AnimChannel::Active);
    c.AddKey(0, {1, 0, 0});
    c.AddKey(0.5f, {0, 0, 0});
    blink->AddCurve("Body/Tail", eng::AnimChannel::Scale).AddKey(0, {2, 2, 2});
    player->AddClip(blink.get());
    player->Play("Blink");
    EXPECT_TRUE(Logged(eng::LogLevel::Warning, "animates \"Body/Tail\", which Hero does not have"));
    Step();
    EXPECT_TRUE(rig.body->activeSelf());
    Step();
    EXPECT_FALSE(rig.body->activeSelf());
    Step(2);   // 1.0 s: the loop starts over
    EXPECT_TRUE(rig.body->activeSelf());
}

}  // namespace
