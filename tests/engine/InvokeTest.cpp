/*
 * Checks calls scheduled by method name on a component: single, repeating, cancelled and refused
 * ones. Each test queues calls on a Bell, moves game time forward with Frames or Tick, and then
 * reads the Bell's counters, IsInvoking or the event log that Take hands back. The log is shared
 * by the Bells and can still be read once a Bell is destroyed, so the tests of frame order and
 * destruction go by it.
 */
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/ReflectTable.h"

using eng::GameObject;
using eng::Ref;
using eng::Time;

namespace {

// Methods called by name; each call is noted with the game time it ran at.
class Bell : public eng::Component {
public:
    std::vector<double> ringTimes;
    int rings = 0;
    int echoes = 0;
    bool stopAfterThird = false;

    void Ring() {
        ringTimes.push_back(Time::time);
        ++rings;
        events.push_back("Ring");
        // Cancels the repeat while its own step is still running, so the scheduler must not queue
        // the next ring once this call returns.
        if (stopAfterThird && rings == 3) CancelInvoke("Ring");
    }
    void Knock() { events.push_back("Knock"); }
    // Schedules itself again at once: must run once a frame, not loop.
    void Echo() {
        ++echoes;
        Invoke("Echo", 0);
    }
    void Say(std::string) {}

    void Update() override { events.push_back("Update"); }
    void LateUpdate() override { events.push_back("LateUpdate"); }
};

}  // namespace

// Say is listed like the rest, so a refusal to invoke it comes from its parameter and not from an
// absent name.
ENG_REFLECT(Bell, ENG_METHOD(Ring), ENG_METHOD(Knock), ENG_METHOD(Echo), ENG_METHOD(Say))

namespace {

class Invokes : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        bell = world().CreateGameObject("Bell")->AddComponent<Bell>();
    }
    Bell* bell = nullptr;
};

}  // namespace

TEST_F(Invokes, RunsOnceDueInGameTime) {
    bell->Invoke("Ring", 0.5f);
    EXPECT_TRUE(bell->IsInvoking("Ring"));
    // Four frames reach 0.4 s, short of the 0.5 s delay; the fifth makes the call due.
    Frames(4, 0.1f);
    EXPECT_EQ(bell->rings, 0);
    Frames(1, 0.1f);
    ASSERT_EQ(bell->rings, 1);
    EXPECT_NEAR(bell->ringTimes[0], 0.5, 1e-6);
    EXPECT_FALSE(bell->IsInvoking("Ring"));
    Frames(20, 0.1f);
    EXPECT_EQ(bell->rings, 1);
}

TEST_F(Invokes, WaitWhileTheTimeScaleIsZero) {
    bell->Invoke("Ring", 0.2f);
    Time::timeScale = 0;
    Frames(100, 0.1f);
    EXPECT_EQ(bell->rings, 0);
    EXPECT_TRUE(bell->IsInvoking("Ring"));
    Time::timeScale = 1;
    Frames(2, 0.1f);
    EXPECT_EQ(bell->rings, 1);
}

TEST_F(Invokes, RunBetweenUpdateAndLateUpdate) {
    world().Tick(0.01f);
    Take();
    bell->Invoke("Ring", 0);
    world().Tick(0.01f);
    EXPECT_EQ(Take(), (Events{"Update", "Ring", "LateUpdate"}));
}

TEST_F(Invokes, StepsDueInTheSameFrameRunEarliestFirst) {
    bell->Invoke("Knock", 0.05f);
    bell->Invoke("Ring", 0.03f);
    bell->Invoke("Knock", 0.03f);   // same time as Ring, asked later
    // One tick passes all three due times. Running in the order asked, or settling the tie at 0.03
    // the other way round, would give Knock, Ring, Knock.
    world().Tick(0.1f);
    EXPECT_EQ(Take(), (Events{"Update", "Ring", "Knock", "Knock", "LateUpdate"}));
}

TEST_F(Invokes, RepeatingKeepsItsRate) {
    bell->InvokeRepeating("Ring", 0.1f, 0.25f);
    // A fifth ring would be due at 0.1 + 4 * 0.25 = 1.1 s, past the end.
    Frames(100, 0.01f);   // one second
    ASSERT_EQ(bell->rings, 4);
    const double due[] = {0.1, 0.35, 0.6, 0.85};
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(bell->ringTimes[i] + 1e-6, due[i]) << "ring " << i;
        // The allowance is one 0.01 s frame plus rounding, the same for the last ring as for the
        // first, so lateness must not add up from ring to ring.
        EXPECT_LT(bell->ringTimes[i], due[i] + 0.0101) << "ring " << i << " is at most a frame late";
    }
    EXPECT_TRUE(bell->IsInvoking("Ring"));
}

TEST_F(Invokes, RepeatingStopsWhenCancelledFromItsOwnStep) {
    bell->stopAfterThird = true;
    bell->InvokeRepeating("Ring", 0, 0.1f);
    Frames(30, 0.1f);
    EXPECT_EQ(bell->rings, 3);
    EXPECT_FALSE(bell->IsInvoking("Ring"));
}

TEST_F(Invokes, CancelByNameLeavesTheOthers) {
    struct Row {
        const char* cancel;   // nullptr: cancel all
        bool ringLeft, knockLeft;
    };
    const Row rows[] = {{"Ring", false, true}, {"Knock", true, false}, {"Missing", true, true}, {nullptr, false, false}};
    for (const Row& r : rows) {
        // The rows share one component and a row may leave calls pending, so each starts from an
        // empty schedule.
        bell->CancelInvoke();
        bell->Invoke("Ring", 0.1f);
        bell->InvokeRepeating("Knock", 0.1f, 0.1f);
        if (r.cancel) bell->CancelInvoke(r.cancel);
        else bell->CancelInvoke();
        const std::string which = r.cancel ? r.cancel : "(all)";
        EXPECT_EQ(bell->IsInvoking("Ring"), r.ringLeft) << which;
        EXPECT_EQ(bell->IsInvoking("Knock"), r.knockLeft) << which;
        EXPECT_EQ(bell->IsInvoking(), r.ringLeft || r.knockLeft) << which;
    }
}

TEST_F(Invokes, CancelTouchesOnlyItsOwnComponent) {
    Bell* other = world().CreateGameObject("Other")->AddComponent<Bell>();
    bell->Invoke("Ring", 0.1f);
    other->Invoke("Ring", 0.1f);
    other->CancelInvoke();
    EXPECT_TRUE(bell->IsInvoking("Ring"));
    Frames(2, 0.1f);
    EXPECT_EQ(bell->rings, 1);
    EXPECT_EQ(other->rings, 0);
}

TEST_F(Invokes, UnknownOrArgumentTakingMethodIsLoggedAndIgnored) {
    // Three ways to miss: a name never reflected, a method with a parameter, and a name that
    // differs from Ring only by case.
    for (const char* name : {"Nope", "Say", "ring"}) {
        logged.clear();
        bell->Invoke(name, 0);
        bell->InvokeRepeating(name, 0, 1);
        EXPECT_TRUE(Logged(eng::LogLevel::Error, std::string("\"") + name + "\"")) << name;
        EXPECT_TRUE(Logged(eng::LogLevel::Error, "Bell")) << "the message names the component";
        EXPECT_FALSE(bell->IsInvoking(name));
    }
    EXPECT_EQ(world().pendingInvokeCount(), 0u);
    Frames(3);
    EXPECT_EQ(bell->rings, 0);
}

TEST_F(Invokes, NeverRunOnADestroyedComponent) {
    Bell* second = world().CreateGameObject("Second")->AddComponent<Bell>();
    Bell* third = world().CreateGameObject("Third")->AddComponent<Bell>();
    // Due after the first frame, whose end destroys them.
    bell->Invoke("Ring", 0.25f);
    second->InvokeRepeating("Ring", 0.25f, 0.1f);
    third->Invoke("Ring", 0.25f);
    eng::Destroy(bell->gameObject());
    eng::Destroy(second);
    world().DestroyImmediate(third->gameObject());
    Take();

    // The calls would fall due in the third frame. By then the three pointers must not be read, so
    // the check goes by the event log and the world's count.
    Frames(5, 0.1f);
    for (const std::string& e : Take()) EXPECT_NE(e, "Ring");
    EXPECT_EQ(world().pendingInvokeCount(), 0u) << "steps of the dead are dropped";
}

TEST_F(Invokes, StepThatSchedulesItselfRunsOncePerFrame) {
    bell->Invoke("Echo", 0);
    // A call asked for with delay 0 during a step waits for the next frame, which gives five
    // echoes in five frames.
    Frames(5);
    EXPECT_EQ(bell->echoes, 5);
    Time::timeScale = 0;   // due at once, so still once a frame
    Frames(3);
    EXPECT_EQ(bell->echoes, 8);
}

TEST_F(Invokes, KeepRunningWhileTheComponentIsDisabled) {
    bell->Invoke("Ring", 0.1f);
    bell->SetEnabled(false);
    Frames(2, 0.1f);
    EXPECT_EQ(bell->rings, 1);
}
