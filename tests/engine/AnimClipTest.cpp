// Clip curves, wrap modes and the event walk, without any player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AnimFixture.h"
#include "engine/anim/ClipPlayback.h"

namespace {

using eng::AnimationClip;
using eng::AnimationCurve;
using eng::AnimChannel;
using eng::Vec3;
using eng::WrapMode;

using animtest::SameRotation;

TEST(AnimCurve, SamplesLinearBetweenKeysAndClampsOutside) {
    AnimationCurve linear;
    linear.AddKey(0, {0, 0, 0});
    linear.AddKey(1, {10, 0, 0});
    linear.AddKey(3, {10, 20, -4});
    AnimationCurve step = linear;
    step.step = true;

    struct Row {
        float t;
        Vec3 linear, step;
    };
    const Row rows[] = {
        {-1.0f, {0, 0, 0}, {0, 0, 0}},        // before the first key: the first value
        {0.0f, {0, 0, 0}, {0, 0, 0}},
        {0.25f, {2.5f, 0, 0}, {0, 0, 0}},
        {1.0f, {10, 0, 0}, {10, 0, 0}},        // exactly on a key
        {2.0f, {10, 10, -2}, {10, 0, 0}},      // halfway along the second segment
        {2.999f, {10, 19.99f, -3.998f}, {10, 0, 0}},
        {3.0f, {10, 20, -4}, {10, 20, -4}},
        {7.0f, {10, 20, -4}, {10, 20, -4}},    // after the last key: the last value
    };
    for (const Row& r : rows) {
        Vec3 l = linear.SampleVec3(r.t), s = step.SampleVec3(r.t);
        EXPECT_NEAR(l.x, r.linear.x, 1e-4f) << "t=" << r.t;
        EXPECT_NEAR(l.y, r.linear.y, 1e-4f) << "t=" << r.t;
        EXPECT_NEAR(l.z, r.linear.z, 1e-4f) << "t=" << r.t;
        EXPECT_EQ(s, r.step) << "t=" << r.t;
    }
    AnimationCurve single;
    single.AddKey(0.5f, {1, 2, 3});
    EXPECT_EQ(single.SampleVec3(0), (Vec3{1, 2, 3}));
    EXPECT_EQ(single.SampleVec3(9), (Vec3{1, 2, 3}));
}

TEST(AnimCurve, RotationKeysBlendAsQuaternionsAlongTheShortArc) {
    AnimationCurve turn;
    turn.channel = AnimChannel::Rotation;
    turn.AddKey(0, {0, 0, 0});
    turn.AddKey(1, {0, 90, 0});
    EXPECT_TRUE(SameRotation(turn.SampleRotation(0.5f), eng::Quat::Euler({0, 45, 0})));
    EXPECT_TRUE(SameRotation(turn.SampleRotation(-2), eng::Quat::Euler({0, 0, 0})));
    EXPECT_TRUE(SameRotation(turn.SampleRotation(2), eng::Quat::Euler({0, 90, 0})));

    // 170 to -170 is 20 degrees through 180, not 340 through 0 (what a
    // blend of the Euler numbers would do).
    AnimationCurve wrap;
    wrap.channel = AnimChannel::Rotation;
    wrap.AddKey(0, {0, 170, 0});
    wrap.AddKey(1, {0, -170, 0});
    EXPECT_TRUE(SameRotation(wrap.SampleRotation(0.5f), eng::Quat::Euler({0, 180, 0})));

    // Two axes at once stay a unit rotation between the keys.
    AnimationCurve both;
    both.channel = AnimChannel::Rotation;
    both.AddKey(0, {30, 0, 0});
    both.AddKey(1, {30, 0, 60});
    eng::Quat q = both.SampleRotation(0.5f);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    EXPECT_TRUE(SameRotation(q, eng::Quat::Euler({30, 0, 30})));
}

TEST(AnimCurve, WrapModesMapPlayingTimeToClipTime) {
    struct Row {
        WrapMode mode;
        double time;
        float expected;
    };
    const Row rows[] = {
        {WrapMode::Loop, 0, 0},        {WrapMode::Loop, 1.5, 1.5f},   {WrapMode::Loop, 2.0, 0},
        {WrapMode::Loop, 5.0, 1.0f},   {WrapMode::Loop, -0.5, 1.5f},  {WrapMode::Once, 3.0, 2.0f},
        {WrapMode::Once, -1.0, 0},     {WrapMode::Default, 2.5, 2.0f}, {WrapMode::ClampForever, 10.0, 2.0f},
        {WrapMode::ClampForever, 0.5, 0.5f}, {WrapMode::PingPong, 1.0, 1.0f}, {WrapMode::PingPong, 2.5, 1.5f},
        {WrapMode::PingPong, 3.0, 1.0f}, {WrapMode::PingPong, 4.0, 0},  {WrapMode::PingPong, 4.5, 0.5f},
    };
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(eng::WrapClipTime(r.time, 2.0f, r.mode), r.expected)
            << eng::EnumName(r.mode) << " at " << r.time;
    EXPECT_EQ(eng::WrapClipTime(3.0, 0.0f, WrapMode::Loop), 0.0f);   // an empty clip has one pose
}

// The event walk: which events a step from `from` to `to` meets.
TEST(AnimCurve, EventsAreMetOncePerPassInEitherDirection) {
    AnimationClip clip;
    clip.name = "walk";
    clip.length = 1;
    clip.AddEvent(0, "a");
    clip.AddEvent(0.5f, "b");
    clip.AddEvent(1, "c");

    struct Row {
        WrapMode mode;
        double from, to;
        bool includeFrom;
        const char* expected;
    };
    const Row rows[] = {
        {WrapMode::Loop, 0, 0.5, true, "ab"},          // a fresh start meets the event at 0
        {WrapMode::Loop, 0, 0.5, false, "b"},
        {WrapMode::Loop, 0.5, 1.0, false, "ca"},       // the wrap ends one pass and starts the next
        {WrapMode::Loop, 0.25, 3.25, false, "bcabcabca"},   // three passes in one step
        {WrapMode::Loop, 1.0, 1.0, false, ""},         // no time, no events
        {WrapMode::Loop, 1.0, 0.4, false, "b"},        // backwards: [0.4, 1.0)
        {WrapMode::Loop, 1.2, 0.2, false, "acb"},      // backwards: leaves pass 1 at its start, then pass 0
        {WrapMode::Once, 0, 5, true, "abc"},           // once: a single pass however far
        {WrapMode::Once, 0.5, 5, false, "c"},
        {WrapMode::ClampForever, 1.0, 9.0, false, ""},  // held at the end: nothing more
        {WrapMode::PingPong, 0, 2.0, true, "abcba"},    // there and back; the turn point once
        {WrapMode::PingPong, 2.0, 4.0, false, "bcba"},  // the start of this pass was met by the last step
    };
    for (const Row& r : rows) {
        std::string met;
        eng::detail::ForEachEvent(clip, r.mode, r.from, r.to, r.includeFrom, [&](const eng::AnimationEvent& e) {
            met += e.function;
            return true;
        });
        EXPECT_EQ(met, r.expected) << eng::EnumName(r.mode) << " " << r.from << " -> " << r.to
                                   << (r.includeFrom ? " (fresh)" : "");
    }

    // Stepping a loop frame by frame meets each event once per pass, the
    // same as one long step.
    std::string framed, whole;
    double t = 0;
    for (int i = 0; i < 37; ++i) {
        const double next = t + 1.0 / 12;
        eng::detail::ForEachEvent(clip, WrapMode::Loop, t, next, i == 0, [&](const eng::AnimationEvent& e) {
            framed += e.function;
            return true;
        });
        t = next;
    }
    eng::detail::ForEachEvent(clip, WrapMode::Loop, 0, t, true, [&](const eng::AnimationEvent& e) {
        whole += e.function;
        return true;
    });
    EXPECT_EQ(framed, whole);
    EXPECT_EQ(framed, "abcabcabca");   // 37/12 s: three whole passes and the start of the fourth

    // Returning false stops the walk.
    std::string stopped;
    eng::detail::ForEachEvent(clip, WrapMode::Loop, 0, 3, true, [&](const eng::AnimationEvent& e) {
        stopped += e.function;
        return stopped.size() < 2;
    });
    EXPECT_EQ(stopped, "ab");
}

}  // namespace
