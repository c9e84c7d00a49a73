// Tweens and the easing table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AnimFixture.h"

namespace {

using eng::Ease;
using eng::Quat;
using eng::Tween;
using eng::Vec3;

using animtest::SameRotation;

::testing::AssertionResult Near(const Vec3& a, const Vec3& b, float tol = 1e-5f) {
    // Each axis is checked on its own, so tol limits the largest single difference, not the
    // distance between the points. A NaN component compares false and fails the check.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

class AnimTweenTest : public WorldTest {
protected:
    // A quarter of a second is exact in binary floating point, so four steps add up to exactly 1
    // s. The tests rely on this when they count frames to an end and compare the result with
    // EXPECT_EQ.
    static void Step(int frames = 1) { Frames(frames, 0.25f); }
};

TEST(AnimEase, PennerTable) {
    // Two samples are needed because every InOut easing gives 0.5 at half time, so only the
    // quarter value tells them apart. It is usually half of the In value at 0.5: InQuad gives 0.25
    // there and InOutQuad 0.125. Back and Elastic do not follow this: InBack's -0.0877 would give
    // -0.0438, but InOutBack expects -0.0997.
    struct Row {
        Ease ease;
        float quarter, half;   // values at t = 0.25 and 0.5
    };
    // Worked out by hand from the published equations.
    const Row rows[] = {
        {Ease::Linear, 0.25f, 0.5f},
        {Ease::InQuad, 0.0625f, 0.25f},         {Ease::OutQuad, 0.4375f, 0.75f},       {Ease::InOutQuad, 0.125f, 0.5f},
        {Ease::InCubic, 0.015625f, 0.125f},     {Ease::OutCubic, 0.578125f, 0.875f},   {Ease::InOutCubic, 0.0625f, 0.5f},
        {Ease::InQuart, 0.00390625f, 0.0625f},  {Ease::OutQuart, 0.68359375f, 0.9375f}, {Ease::InOutQuart, 0.03125f, 0.5f},
        {Ease::InQuint, 0.0009765625f, 0.03125f}, {Ease::OutQuint, 0.7626953f, 0.96875f}, {Ease::InOutQuint, 0.015625f, 0.5f},
        {Ease::InSine, 0.0761205f, 0.2928932f}, {Ease::OutSine, 0.3826834f, 0.7071068f}, {Ease::InOutSine, 0.1464466f, 0.5f},
        {Ease::InExpo, 0.0055243f, 0.03125f},   {Ease::OutExpo, 0.8232233f, 0.96875f}, {Ease::InOutExpo, 0.015625f, 0.5f},
        {Ease::InCirc, 0.0317542f, 0.1339746f}, {Ease::OutCirc, 0.6614378f, 0.8660254f}, {Ease::InOutCirc, 0.0669873f, 0.5f},
        {Ease::InBack, -0.0641365f, -0.0876975f}, {Ease::OutBack, 0.8174097f, 1.0876975f}, {Ease::InOutBack, -0.0996818f, 0.5f},
        {Ease::InElastic, -0.0055243f, -0.015625f}, {Ease::OutElastic, 0.9116117f, 1.015625f},
        {Ease::InOutElastic, 0.0119694f, 0.5f},
        {Ease::InBounce, 0.0273438f, 0.234375f}, {Ease::OutBounce, 0.4726563f, 0.765625f}, {Ease::InOutBounce, 0.1171875f, 0.5f},
    };
    // 31 is Linear plus ten families of In, Out and InOut. Adding an easing means adding its row
    // and raising this number.
    static_assert(std::size(rows) == 31, "every easing has a row");
    for (const Row& r : rows) {
        const char* name = eng::EnumName(r.ease);
        // The ends are compared exactly, since a tween must start and land without a jump. For
        // InExpo the plain formula 2^(10(t - 1)) gives about 0.00098 at 0, so that end needs its
        // own case.
        EXPECT_EQ(eng::Evaluate(r.ease, 0), 0.0f) << name;
        EXPECT_EQ(eng::Evaluate(r.ease, 1), 1.0f) << name;
        EXPECT_NEAR(eng::Evaluate(r.ease, 0.25f), r.quarter, 1e-5f) << name;
        EXPECT_NEAR(eng::Evaluate(r.ease, 0.5f), r.half, 1e-5f) << name;
        EXPECT_EQ(eng::Evaluate(r.ease, -3), 0.0f) << name;   // clamped outside 0..1
        EXPECT_EQ(eng::Evaluate(r.ease, 7), 1.0f) << name;
    }
}

TEST_F(AnimTweenTest, EachKindReachesItsTargetExactlyAtTheEnd) {
    eng::World& w = world();
    eng::GameObject* parent = w.CreateGameObject("Parent");
    // The parent's offset and scale make world and local positions differ. B starts at world (10,
    // 0, 0), so halfway to (4, 4, 4) it is at (7, 2, 2), although its local target is (-3, 2, 2).
    parent->localPosition = {10, 0, 0};
    parent->localScale = {2, 2, 2};
    eng::GameObject* a = w.CreateGameObject("A", parent);
    eng::GameObject* b = w.CreateGameObject("B", parent);
    eng::GameObject* c = w.CreateGameObject("C", parent);
    eng::GameObject* d = w.CreateGameObject("D", parent);
    eng::GameObject* e = w.CreateGameObject("E");

    const Vec3 start{0.1f, -3.3f, 7.7f}, local{1.1f, 2.3f, -0.7f};   // from + (to - from) misses to by a bit
    a->localPosition = start;
    Tween::MoveLocal(a, local, 1);
    Tween::Move(b, {4, 4, 4}, 1);
    Tween::RotateLocal(c, {0, 270, 0}, 1);
    Tween::Scale(d, {2, 3, 4}, 1).SetEase(Ease::OutBack);
    Tween::Rotate(e, {0, 0, -450}, 1);   // angles blend as numbers: more than a full turn
    // This counts the tweens of all objects, so it holds only if none are left running when the
    // test starts.
    EXPECT_EQ(Tween::ActiveCount(), 5);

    Step(2);
    EXPECT_TRUE(Near(a->localPosition, (start + local) * 0.5f));
    EXPECT_TRUE(Near(b->position(), Vec3{(10 + 4) / 2.0f, 2, 2}, 1e-4f));
    // The turn goes the long way round, through 135 degrees. A shortest path blend would treat 270
    // as -90 and be at -45 here.
    EXPECT_TRUE(SameRotation(c->localRotation, Quat::Euler({0, 135, 0})));
    // OutBack is about 1.0877 at half time, so the scale is near (2.09, 3.18, 4.26), already past
    // its target. Clamping the eased value to 0..1 would break this.
    EXPECT_TRUE(Near(d->localScale, Vec3{1, 1, 1} + Vec3{1, 2, 3} * eng::Evaluate(Ease::OutBack, 0.5f)));
    EXPECT_TRUE(SameRotation(e->rotation(), Quat::Euler({0, 0, -225})));

    Step();
    EXPECT_NE(a->localPosition, local);   // not there before the end
    EXPECT_TRUE(Tween::IsTweening(a));
    Step();
    EXPECT_EQ(a->localPosition, local);   // exactly, not a blend that rounds near it
    EXPECT_TRUE(Near(b->position(), {4, 4, 4}, 1e-4f));
    EXPECT_EQ(c->localRotation, Quat::Euler({0, 270, 0}));
    EXPECT_EQ(d->localScale, (Vec3{2, 3, 4}));
    // -450 is one full turn and -90 more, so the final rotation equals -90 even though the tween
    // passed through -225.
    EXPECT_TRUE(SameRotation(e->rotation(), Quat::Euler({0, 0, -90})));
    EXPECT_FALSE(Tween::IsTweening(a));
    EXPECT_EQ(Tween::ActiveCount(), 0);

    a->localPosition = {0, 0, 0};
    Step(2);
    EXPECT_EQ(a->localPosition, (Vec3{0, 0, 0}));   // a finished tween writes nothing more
}

TEST_F(AnimTweenTest, TheCallbackRunsOnceAndMayStartTheNextTween) {
    eng::GameObject* card = world().CreateGameObject("Card");
    int moved = 0, grown = 0;
    Tween::MoveLocal(card, {0, 40, 0}, 0.5f).OnComplete([&] {
        ++moved;
        // The inner lambda refers to the test's own card and grown, not to anything stored in the
        // outer lambda, so it can outlive the first tween's callback.
        Tween::Scale(card, {3, 3, 3}, 0.5f).OnComplete([&] { ++grown; });
    });
    Step(2);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(grown, 0);
    EXPECT_EQ(card->localScale, (Vec3{1, 1, 1}));   // the chained tween starts next frame
    Step(2);
    EXPECT_EQ(card->localScale, (Vec3{3, 3, 3}));
    Step(6);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(grown, 1);

    // A zero duration lands on the first step.
    int instant = 0;
    Tween::MoveLocal(card, {5, 5, 5}, 0).OnComplete([&] { ++instant; });
    Step();
    EXPECT_EQ(card->localPosition, (Vec3{5, 5, 5}));
    EXPECT_EQ(instant, 1);
}

TEST_F(AnimTweenTest, CancelEndsTheTweensOfOneObject) {
    eng::World& w = world();
    eng::GameObject* a = w.CreateGameObject("A");
    eng::GameObject* b = w.CreateGameObject("B");
    int aDone = 0, bDone = 0;
    Tween::MoveLocal(a, {4, 0, 0}, 1).OnComplete([&] { ++aDone; });
    Tween::Scale(a, {2, 2, 2}, 1).OnComplete([&] { ++aDone; });
    Tween::MoveLocal(b, {4, 0, 0}, 1).OnComplete([&] { ++bDone; });
    Step();
    EXPECT_EQ(Tween::Cancel(a), 2);
    // One step is a quarter of the way: x is 1 and the scale 1.25. A plain Cancel leaves the
    // object there, neither going back to the start nor jumping to the target.
    const Vec3 heldAt = a->localPosition;
    EXPECT_FALSE(Tween::IsTweening(a));
    EXPECT_TRUE(Tween::IsTweening(b));
    Step(6);
    EXPECT_EQ(a->localPosition, heldAt);
    EXPECT_EQ(a->localScale, (Vec3{1.25f, 1.25f, 1.25f}));
    EXPECT_EQ(aDone, 0);   // cancelled tweens never complete
    EXPECT_EQ(b->localPosition, (Vec3{4, 0, 0}));
    EXPECT_EQ(bDone, 1);

    // With callComplete they jump to the end and complete once.
    Tween::MoveLocal(a, {9, 9, 9}, 1).OnComplete([&] { ++aDone; });
    Step();
    // The pose and the counter are checked before another step, so Cancel itself must write the
    // target and run the callback.
    EXPECT_EQ(Tween::Cancel(a, true), 1);
    EXPECT_EQ(a->localPosition, (Vec3{9, 9, 9}));
    EXPECT_EQ(aDone, 1);
    Step(5);
    EXPECT_EQ(aDone, 1);

    // One tween by its handle; a handle of an ended tween does nothing.
    eng::TweenHandle h = Tween::MoveLocal(b, {0, 0, 0}, 1);
    EXPECT_TRUE(h.IsActive());
    h.Cancel();
    EXPECT_FALSE(h.IsActive());
    // Setters on an ended handle can still be chained, but must neither revive the tween nor keep
    // the callback. The tween was cancelled before its first step, so b is still at x = 4.
    h.SetDelay(3).OnComplete([&] { ++bDone; });
    Step(8);
    EXPECT_EQ(b->localPosition, (Vec3{4, 0, 0}));
    EXPECT_EQ(bDone, 1);
}

TEST_F(AnimTweenTest, ADelayedTweenStartsFromWhereTheObjectIsThen) {
    eng::GameObject* o = world().CreateGameObject("O");
    Tween::MoveLocal(o, {4, 0, 0}, 1).SetDelay(0.5f);
    Step();
    EXPECT_EQ(o->localPosition, (Vec3{0, 0, 0}));
    o->localPosition = {2, 0, 0};   // moved by something else during the delay
    Step();
    EXPECT_EQ(o->localPosition, (Vec3{2, 0, 0}));
    Step();
    // 0.75 s less the 0.5 s delay is a quarter of the duration: 2 + (4 - 2) * 0.25 = 2.5. A start
    // position taken when the tween was created would give 1.
    EXPECT_EQ(o->localPosition, (Vec3{2.5f, 0, 0}));
    Step(3);
    EXPECT_EQ(o->localPosition, (Vec3{4, 0, 0}));
}

TEST_F(AnimTweenTest, RealTimeTweensRunWhileTheGameIsPaused) {
    eng::World& w = world();
    eng::GameObject* game = w.CreateGameObject("Game");
    eng::GameObject* menu = w.CreateGameObject("Menu");
    eng::Time::timeScale = 0;
    Tween::MoveLocal(game, {1, 0, 0}, 1);
    Tween::MoveLocal(menu, {1, 0, 0}, 1).SetUnscaled();
    Step(2);
    EXPECT_EQ(game->localPosition, (Vec3{0, 0, 0}));
    EXPECT_EQ(menu->localPosition, (Vec3{0.5f, 0, 0}));
    Step(2);
    EXPECT_EQ(menu->localPosition, (Vec3{1, 0, 0}));
    // A paused tween is held at its start, not dropped, so it can go on when the time scale rises
    // again.
    EXPECT_TRUE(Tween::IsTweening(game));
}

TEST_F(AnimTweenTest, ADestroyedObjectEndsItsTweensSilently) {
    eng::GameObject* o = world().CreateGameObject("O");
    int done = 0;
    Tween::MoveLocal(o, {1, 0, 0}, 1).OnComplete([&] { ++done; });
    Step();
    world().DestroyImmediate(o);
    // Six steps run past the tween's 1 s end, so a callback that outlived its object would show up
    // in done.
    Step(6);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(AnimTweenTest, ValueTweensFeedACallbackAndEaseChangesTheCurve) {
    std::vector<float> seen;
    // With no owner the tween is tied to no object's life. SetEase still shapes the first value,
    // because the callback first runs on a step: 14.375, 17.5 and finally exactly 20.
    Tween::Value(nullptr, 10, 20, 1, [&](float v) { seen.push_back(v); }).SetEase(Ease::OutQuad);
    Step(4);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FLOAT_EQ(seen[0], 10 + 10 * 0.4375f);
    EXPECT_FLOAT_EQ(seen[1], 17.5f);
    EXPECT_EQ(seen[3], 20.0f);

    // An owner ends it when destroyed and is what Cancel matches.
    eng::GameObject* owner = world().CreateGameObject("Owner");
    seen.clear();
    Tween::Value(owner, 0, 1, 1, [&](float v) { seen.push_back(v); });
    Step();
    EXPECT_EQ(Tween::Cancel(owner), 1);
    Step(4);
    // The single value comes from the step before Cancel. Without callComplete, the final value 1
    // is not sent.
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
