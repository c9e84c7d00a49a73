/*
 * Runs a component's coroutines through world ticks and checks when each resumes and when its
 * frame is destroyed. The routines append short notes to the shared events list. A test starts
 * some of them, advances the world with Tick or Frames, then drains the list with Take, or with
 * Notes where the per-frame callbacks don't matter. Order in the list is what shows where in a
 * frame a routine resumed. Frame destruction is seen through Guard, whose flag belongs to the
 * fixture.
 */
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/ReflectTable.h"

using eng::GameObject;
using eng::Ref;
using eng::Time;

namespace {

// Lives in a routine's frame; tells when the frame is destroyed.
struct Guard {
    bool* gone;
    ~Guard() { *gone = true; }
};

class Runner : public eng::Component {
public:
    // One-shot: Update clears it before starting anything, so the two routines start in one frame
    // only.
    bool startInUpdate = false;
    eng::RoutineHandle startedInUpdate = 0;

    void Update() override {
        events.push_back("Update");
        if (startInUpdate) {
            startInUpdate = false;
            // Both routines start inside the same Update, so their notes differ only by what they
            // wait for.
            startedInUpdate = StartRoutine(NextFrameNote("frame"));
            StartRoutine(EndOfFrameNote());
        }
    }
    void LateUpdate() override { events.push_back("LateUpdate"); }

    eng::Routine GameSeconds(float s) {
        events.push_back("start");
        co_await eng::WaitSeconds{s};
        events.push_back("done");
    }
    eng::Routine RealSeconds(float s) {
        events.push_back("start");
        co_await eng::WaitRealtime{s};
        events.push_back("done");
    }
    // The string is taken by value, so the coroutine frame holds its own copy and a temporary
    // argument may die while the routine waits.
    eng::Routine NextFrameNote(std::string what) {
        // Read before the first wait, which runs inside StartRoutine, so this is the frame number
        // at the start. Started at frame 7, the note says "next" only if it resumes in frame 8.
        const long long startedAt = Time::frameCount;
        co_await eng::NextFrame{};
        events.push_back(what + (Time::frameCount == startedAt + 1 ? " next" : " wrong frame"));
    }
    eng::Routine EndOfFrameNote() {
        const long long startedAt = Time::frameCount;
        co_await eng::EndOfFrame{};
        events.push_back(Time::frameCount == startedAt ? "EndOfFrame" : "EndOfFrame late");
    }
    // The flag is read through the pointer at each test of the condition, so it has to outlive the
    // wait.
    eng::Routine Until(const bool* flag) {
        co_await eng::WaitUntil{[flag] { return *flag; }};
        events.push_back("until");
    }
    // The loop has no exit, so only destruction of the coroutine frame from outside can run the
    // Guard's destructor and set the flag.
    eng::Routine Forever(bool* gone, std::string name) {
        Guard g{gone};
        for (;;) {
            co_await eng::NextFrame{};
            events.push_back(name);
        }
    }
    // Deactivates its own object in the middle of a step.
    eng::Routine HideLater(bool* gone) {
        Guard g{gone};
        co_await eng::NextFrame{};
        events.push_back("hiding");
        // Deactivation stops the object's routines, this one included, yet its frame must survive
        // until the step reaches its next wait, because the code below is still running in it.
        gameObject()->SetActive(false);
        events.push_back("hidden");   // the step runs to its next wait
        co_await eng::NextFrame{};
        events.push_back("never");
    }
    // Deactivates its own object before its first wait.
    eng::Routine HideAtOnce(bool* gone) {
        Guard g{gone};
        gameObject()->SetActive(false);
        co_await eng::NextFrame{};
        events.push_back("never");
    }
    eng::Routine StopsAll(bool* gone) {
        Guard g{gone};
        co_await eng::NextFrame{};
        // The caller is among the routines stopped. It carries on to the next co_await and is not
        // resumed from there.
        StopAllRoutines();
        co_await eng::NextFrame{};
        events.push_back("never");
    }
    // Starts many routines from inside a running one.
    eng::Routine Spawner(int n) {
        co_await eng::NextFrame{};
        // New routines are added while the world is in the middle of resuming this one. Each child
        // runs to its own first wait right here, so it is due in the next frame, like the spawner.
        for (int i = 0; i < n; ++i) StartRoutine(Child(i));
        co_await eng::NextFrame{};
        events.push_back("spawner done");
    }
    eng::Routine Child(int i) {
        co_await eng::NextFrame{};
        events.push_back("child " + std::to_string(i));
    }
    eng::Routine DestroysItsObjectNow(bool* gone) {
        Guard g{gone};
        co_await eng::NextFrame{};
        eng::World::Get().DestroyImmediate(gameObject());
        events.push_back("destroyed");   // only locals from here on
        co_await eng::NextFrame{};
        events.push_back("never");
    }
};

}  // namespace

// Stands at global scope, so the unnamed namespace is closed before it and opened again after it.
// Runner is still found by its plain name.
ENG_REFLECT(Runner)

namespace {

// Gives each test an active object with one Runner that is already past Start, and an empty event
// list.
class Routines : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        host = world().CreateGameObject("Host");
        runner = host->AddComponent<Runner>();
        world().Tick(0.01f);   // past Start
        // Throws away the notes of the setup tick, so that tests can compare whole lists.
        Take();
    }
    // Events other than the per-frame Update/LateUpdate notes.
    static Events Notes() {
        // Empties the shared list as Take does: the Update and LateUpdate notes it leaves out are
        // gone too, and a later Take won't return them.
        Events out;
        for (std::string& e : Take())
            if (e != "Update" && e != "LateUpdate") out.push_back(std::move(e));
        return out;
    }

    GameObject* host = nullptr;
    Runner* runner = nullptr;
    // Guards write here, so these outlive every routine frame of a test.
    bool gone = false;
    bool otherGone = false;
};

}  // namespace

TEST_F(Routines, RunSynchronouslyUpToTheFirstWait) {
    eng::RoutineHandle h = runner->StartRoutine(runner->GameSeconds(1));
    EXPECT_NE(h, 0);
    EXPECT_EQ(Take(), Events{"start"});
    EXPECT_EQ(world().routineCount(), 1u);
}

TEST_F(Routines, TimedWaitsUseTheirOwnClock) {
    struct Row {
        bool realtime;
        float timeScale;
        int framesStillWaiting;   // frames of 0.1 s after which it has not resumed
        int framesDone;           // ... and after which it has
    };
    // The wait is 0.5 s. At scale 1 four frames of 0.1 s give 0.4 and the fifth reaches 0.5; at
    // scale 2 two frames give 0.4 and the third 0.6. The realtime rows need five frames whatever
    // the scale.
    const Row rows[] = {
        {false, 1, 4, 5},
        {false, 2, 2, 3},
        {false, 0, 50, -1},   // game time stands: never
        {true, 0, 4, 5},
        {true, 1, 4, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << (r.realtime ? "WaitRealtime" : "WaitSeconds") << " at scale " << r.timeScale);
        // The scale 0 row leaves its routine waiting. Without this it would go on in the last row,
        // where game time moves again, and add a second "done".
        runner->StopAllRoutines();
        Time::timeScale = r.timeScale;
        runner->StartRoutine(r.realtime ? runner->RealSeconds(0.5f) : runner->GameSeconds(0.5f));
        EXPECT_EQ(Notes(), Events{"start"});
        Frames(r.framesStillWaiting, 0.1f);
        EXPECT_EQ(Notes(), Events{});
        if (r.framesDone > 0) {
            Frames(r.framesDone - r.framesStillWaiting, 0.1f);
            EXPECT_EQ(Notes(), Events{"done"});
        }
    }
}

TEST_F(Routines, NextFrameResumesAfterUpdateOfTheNextFrame) {
    runner->StartRoutine(runner->NextFrameNote("outside"));
    world().Tick(0.01f);
    // Started between frames, it was at frame N; it resumes in N + 1.
    EXPECT_EQ(Take(), (Events{"Update", "outside next", "LateUpdate"}));
}

TEST_F(Routines, StartedInUpdateNextFrameWaitsAFrameAndEndOfFrameDoesNot) {
    runner->startInUpdate = true;
    world().Tick(0.01f);
    // No "frame next" yet: a NextFrame wait begun in Update must not be resumed later in that same
    // frame.
    EXPECT_EQ(Take(), (Events{"Update", "LateUpdate", "EndOfFrame"}));
    EXPECT_NE(runner->startedInUpdate, 0);
    world().Tick(0.01f);
    EXPECT_EQ(Take(), (Events{"Update", "frame next", "LateUpdate"}));
}

TEST_F(Routines, WaitUntilTestsItsConditionEachFrame) {
    bool ready = false;
    runner->StartRoutine(runner->Until(&ready));
    Frames(3);
    EXPECT_EQ(Notes(), Events{});
    ready = true;
    world().Tick(0.01f);
    EXPECT_EQ(Take(), (Events{"Update", "until", "LateUpdate"}));
    EXPECT_EQ(world().routineCount(), 0u) << "a finished routine is forgotten";
}

TEST_F(Routines, StopRoutineDestroysOnlyThatFrame) {
    eng::RoutineHandle first = runner->StartRoutine(runner->Forever(&gone, "first"));
    runner->StartRoutine(runner->Forever(&otherGone, "second"));
    world().Tick(0.01f);
    EXPECT_EQ(Notes(), (Events{"first", "second"}));

    runner->StopRoutine(first);
    // No tick lies between the stop and this check, so the frame has to be destroyed inside
    // StopRoutine.
    EXPECT_TRUE(gone) << "the frame is destroyed at once";
    EXPECT_FALSE(otherGone);
    world().Tick(0.01f);
    EXPECT_EQ(Notes(), Events{"second"});
    EXPECT_EQ(world().routineCount(), 1u);
}

TEST_F(Routines, StopWhenTheObjectIsDeactivatedForGood) {
    runner->StartRoutine(runner->Forever(&gone, "tick"));
    host->SetActive(false);
    EXPECT_TRUE(gone);
    host->SetActive(true);
    Frames(3);
    EXPECT_EQ(Notes(), Events{}) << "reactivation does not resume a stopped routine";
}

TEST_F(Routines, StopWhenTheParentIsDeactivated) {
    GameObject* parent = world().CreateGameObject("Parent");
    host->SetParent(parent);
    runner->StartRoutine(runner->Forever(&gone, "tick"));
    // The host's own active flag is not touched; the stop has to come down through the hierarchy.
    parent->SetActive(false);
    EXPECT_TRUE(gone);
}

TEST_F(Routines, KeepRunningWhileTheComponentIsMerelyDisabled) {
    runner->StartRoutine(runner->Forever(&gone, "tick"));
    runner->SetEnabled(false);
    world().Tick(0.01f);
    EXPECT_EQ(Notes(), Events{"tick"});
    EXPECT_FALSE(gone);
}

TEST_F(Routines, StopWhenTheObjectOrComponentIsDestroyed) {
    for (bool wholeObject : {true, false}) {
        SCOPED_TRACE(wholeObject ? "object" : "component");
        gone = false;
        GameObject* o = world().CreateGameObject("Doomed");
        auto* r = o->AddComponent<Runner>();
        r->StartRoutine(r->Forever(&gone, "tick"));
        if (wholeObject) eng::Destroy(o);
        else eng::Destroy(r);
        // Destroy only marks its target, so the routine outlives the call and goes during the next
        // tick.
        EXPECT_FALSE(gone) << "destruction waits for the end of the frame";
        world().Tick(0.01f);
        EXPECT_TRUE(gone);
        // Whether the routine still ran in the frame of its destruction is left open; only the
        // frame after it must be silent.
        Take();
        world().Tick(0.01f);
        EXPECT_EQ(Notes(), Events{});
    }
}

TEST_F(Routines, DeactivatingItsOwnObjectFinishesTheStepThenStops) {
    runner->StartRoutine(runner->HideLater(&gone));
    world().Tick(0.01f);
    EXPECT_EQ(Notes(), (Events{"hiding", "hidden"}));
    EXPECT_TRUE(gone);
    EXPECT_EQ(world().routineCount(), 0u);
    host->SetActive(true);
    Frames(2);
    EXPECT_EQ(Notes(), Events{});
}

TEST_F(Routines, DeactivatingItsOwnObjectBeforeTheFirstWaitStopsIt) {
    runner->StartRoutine(runner->HideAtOnce(&gone));
    // Checked without a tick: the routine reaches its first wait inside StartRoutine and is
    // dropped there.
    EXPECT_TRUE(gone);
    EXPECT_EQ(world().routineCount(), 0u);
    host->SetActive(true);
    Frames(2);
    EXPECT_EQ(Notes(), Events{});
}

TEST_F(Routines, StopAllFromInsideARoutineStopsItToo) {
    runner->StartRoutine(runner->StopsAll(&gone));
    // Started second, so StopsAll resumes first and ends this one along with itself.
    runner->StartRoutine(runner->Forever(&otherGone, "tick"));
    Frames(3);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(otherGone);
    EXPECT_EQ(world().routineCount(), 0u);
}

TEST_F(Routines, DestroyingItsObjectImmediatelyFromInsideIsSafe) {
    runner->StartRoutine(runner->DestroysItsObjectNow(&gone));
    world().Tick(0.01f);
    EXPECT_EQ(Notes(), Events{"destroyed"});
    EXPECT_TRUE(gone);
    EXPECT_EQ(world().routineCount(), 0u);
    // Host was the only root. From here host and runner dangle, so the checks use only the world
    // and the fixture's flag.
    EXPECT_TRUE(world().roots().empty());
}

TEST_F(Routines, RoutinesStartedFromARoutineAllRun) {
    runner->StartRoutine(runner->Spawner(20));
    // Frame 1 starts the children, frame 2 resumes the spawner and then the children in the order
    // they started, and frame 3 shows that nothing runs twice.
    Frames(3);
    // The spawner was first in line, so it resumes before its children.
    Events expected{"spawner done"};
    for (int i = 0; i < 20; ++i) expected.push_back("child " + std::to_string(i));
    EXPECT_EQ(Notes(), expected);
    EXPECT_EQ(world().routineCount(), 0u);
}

TEST_F(Routines, CannotStartOnAnInactiveObject) {
    host->SetActive(false);
    // Handle 0 means not started. Calling GameSeconds only creates the coroutine; its body, with
    // the "start" note, waits for StartRoutine to run it.
    EXPECT_EQ(runner->StartRoutine(runner->GameSeconds(0)), 0);
    EXPECT_TRUE(Logged(eng::LogLevel::Warning, "Host"));
    EXPECT_EQ(world().routineCount(), 0u);
    host->SetActive(true);
    Frames(2);
    EXPECT_EQ(Notes(), Events{}) << "not even its first step ran";
}
