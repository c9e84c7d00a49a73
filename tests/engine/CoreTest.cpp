/*
 * Drives the engine's world through object lifecycle, references, copying, clocks, scenes and
 * hierarchy, and checks the order of effects as well as the end state. Probe components append
 * each hook to the shared events list, a test acts on the world or ticks it, and Take() hands back
 * what was recorded and empties the list for the next step. Calls to Take() with an unused result
 * therefore matter: they drop setup noise such as the hooks run by AddComponent. Other components
 * keep what they saw in their own fields, so they add nothing to the sequences. World, clocks and
 * events are global, and the fixture clears the world and the list before and after each test.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/ReflectTable.h"

using eng::GameObject;
using eng::Ref;
using eng::Time;

namespace {

// Records every lifecycle hook as "label.Hook".
class LifeProbe : public eng::Component {
public:
    std::string label = "p";
    bool hideOnEnable = false;   // deactivates its own object from OnEnable
    bool destroyAgain = false;   // destroys its object and itself again from OnDestroy
    // Debris gets a probe whose own flag is false, so the chain ends after one generation.
    bool spawnOnDestroy = false;  // leaves debris behind

    void Awake() override { Note("Awake"); }
    void OnEnable() override {
        Note("OnEnable");
        // The event is recorded before hiding, so whatever hooks the call sets off come after
        // OnEnable in the list.
        if (hideOnEnable) gameObject()->SetActive(false);
    }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (destroyAgain) {
            // Both calls re-enter a destruction that is already running. The code goes on to use
            // this and spawnOnDestroy, so the world has to keep the probe alive until its hook
            // returns.
            eng::World::Get().DestroyImmediate(gameObject());
            eng::World::Get().DestroyImmediate(this);
        }
        // A new object at the root is active, so the debris probe wakes inside AddComponent and
        // its first two events carry the default label "p".
        if (spawnOnDestroy) eng::World::Get().CreateGameObject("Debris")->AddComponent<LifeProbe>()->label = "debris";
    }

private:
    void Note(const char* hook) { events.push_back(label + "." + hook); }
};

// Holds references of every kind a copy has to re-point.
class Linker : public eng::Component {
public:
    Ref<GameObject> target;
    Ref<LifeProbe> probe;
    std::vector<Ref<GameObject>> list;
    int number = 0;

    // What Awake saw: the copy must be complete and re-pointed by then.
    GameObject* probeRootAtAwake = nullptr;
    eng::Vec3 positionAtAwake{};

    // Saves into fields and records no event, so a Linker on the same tree leaves the expected
    // hook sequences unchanged.
    void Awake() override {
        // The result equals the root of the copy only if the reference was re-pointed and the
        // parent links were in place before this ran. A reference still aimed at the template
        // would give the template's root.
        probeRootAtAwake = probe ? probe->gameObject()->root() : nullptr;
        positionAtAwake = gameObject()->position();
    }
};

// Counts its own steps, and can load a scene or destroy objects from Update.
class Stepper : public eng::Component {
public:
    int fixedSteps = 0;
    int updates = 0;
    float fixedDelta = 0;
    std::string loadOnUpdate;

    void FixedUpdate() override {
        ++fixedSteps;
        // Reads deltaTime, not fixedDeltaTime, because the tests check that deltaTime itself holds
        // the fixed step length during FixedUpdate, whatever the frame time or time scale.
        fixedDelta = Time::deltaTime;
    }
    void Update() override {
        ++updates;
        // An empty name means no request. With a name set, the request repeats on each Update
        // until the object goes away.
        if (!loadOnUpdate.empty()) eng::World::Get().LoadScene(loadOnUpdate);
    }
};

// Not in any reflection table on purpose.
class Unlisted : public eng::Component {};

}  // namespace

// Instantiate needs a table to copy a component, even an empty one as for Stepper. The two AtAwake
// fields of Linker are not listed, so what a copy holds there comes from its own Awake.
ENG_REFLECT(LifeProbe, ENG_FIELD(label), ENG_FIELD(hideOnEnable))
ENG_REFLECT(Linker, ENG_FIELD(target), ENG_FIELD(probe), ENG_FIELD(list), ENG_FIELD(number))
ENG_REFLECT(Stepper)

namespace {

// The label, and any flag a caller sets on the returned probe, arrive after AddComponent. To
// influence Awake or OnEnable, the object has to be inactive when the probe is added.
LifeProbe* AddProbe(GameObject* o, const std::string& label) {
    auto* p = o->AddComponent<LifeProbe>();
    p->label = label;
    return p;
}

// An inactive object with probes "a" and "b", ready to be switched on.
GameObject* InactivePair(eng::World& w) {
    GameObject* o = w.CreateGameObject("Pair");
    // Switched off before the probes are added, so both have their labels by the time Awake first
    // runs.
    o->SetActive(false);
    AddProbe(o, "a");
    AddProbe(o, "b");
    return o;
}

}  // namespace

// ---- lifecycle order ---------------------------------------------------------------

using Lifecycle = WorldTest;

// The order is per component: "a" gets both hooks before "b" gets its first. Waking all components
// and then enabling them all would fail here.
TEST_F(Lifecycle, ActivationAwakesThenEnablesEachComponentInTurn) {
    GameObject* o = InactivePair(world());
    EXPECT_EQ(Take(), Events{}) << "nothing runs while the object is inactive";
    // Three frames make 0.05 s, enough for two fixed steps, so the silence covers FixedUpdate as
    // well.
    Frames(3);
    EXPECT_EQ(Take(), Events{});

    o->SetActive(true);
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators. A list with one entry does without them.
    EXPECT_EQ(Take(), (Events{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
}

TEST_F(Lifecycle, AddingToAnActiveObjectAwakesAtOnce) {
    GameObject* o = world().CreateGameObject("Live");
    AddProbe(o, "a");
    // Both ran inside AddComponent, before the label was set.
    EXPECT_EQ(Take(), (Events{"p.Awake", "p.OnEnable"}));
}

// Each phase visits both components before the next phase begins, and all Starts come before the
// first FixedUpdate. The second tick shows that Start is not repeated.
TEST_F(Lifecycle, FrameRunsStartOnceThenFixedUpdateUpdateLateUpdate) {
    GameObject* o = InactivePair(world());
    o->SetActive(true);
    Take();

    world().Tick(0.02f);   // exactly one fixed step
    EXPECT_EQ(Take(), (Events{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                              "a.LateUpdate", "b.LateUpdate"}));
    world().Tick(0.02f);
    EXPECT_EQ(Take(), (Events{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate",
                              "b.LateUpdate"}));
}

TEST_F(Lifecycle, StartComesBeforeTheFirstUpdateEvenWithoutAFixedStep) {
    AddProbe(world().CreateGameObject("Live"), "a");
    Take();
    // 0.005 s is below the 0.02 s step, so no FixedUpdate is due, yet Start must still precede
    // Update.
    world().Tick(0.005f);   // too short for a fixed step
    EXPECT_EQ(Take(), (Events{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, ReactivationEnablesAgainWithoutASecondAwakeOrStart) {
    GameObject* o = InactivePair(world());
    o->SetActive(true);
    // Uses up the pending Start, so a later one would show as an error.
    world().Tick(0.005f);
    Take();

    o->SetActive(false);
    EXPECT_EQ(Take(), (Events{"a.OnDisable", "b.OnDisable"}));
    world().Tick(0.02f);
    EXPECT_EQ(Take(), Events{}) << "an inactive object gets no steps";

    o->SetActive(true);
    EXPECT_EQ(Take(), (Events{"a.OnEnable", "b.OnEnable"}));
    // Unused time carries over between ticks: 0.005 + 0.02 gave one step and left 0.005, and this
    // tick brings it to 0.01, so no FixedUpdate is expected.
    world().Tick(0.005f);
    EXPECT_EQ(Take(), (Events{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

// Awake follows the object's activation, while OnEnable and Start wait for the component's own
// switch. Start is still owed on the first frame after enabling, even though earlier frames have
// passed.
TEST_F(Lifecycle, DisabledComponentIsAwakenedButNotEnabledOrStepped) {
    GameObject* o = world().CreateGameObject("Obj");
    o->SetActive(false);
    LifeProbe* p = AddProbe(o, "a");
    p->SetEnabled(false);

    o->SetActive(true);
    EXPECT_EQ(Take(), Events{"a.Awake"});
    EXPECT_FALSE(p->isActiveAndEnabled());
    world().Tick(0.02f);
    EXPECT_EQ(Take(), Events{});

    p->SetEnabled(true);
    EXPECT_EQ(Take(), Events{"a.OnEnable"});
    world().Tick(0.02f);
    EXPECT_EQ(Take(), (Events{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));

    p->SetEnabled(false);
    EXPECT_EQ(Take(), Events{"a.OnDisable"});
}

TEST_F(Lifecycle, DestroyDisablesThenDestroysAtTheEndOfTheFrame) {
    GameObject* o = world().CreateGameObject("Doomed");
    AddProbe(o, "a");
    // Gets Start out of the way, so the last frame below holds only the steps and the goodbyes.
    world().Tick(0.005f);
    Take();

    eng::Destroy(o);
    EXPECT_EQ(Take(), Events{}) << "destruction waits for the end of the frame";
    world().Tick(0.005f);
    // A doomed object still gets its whole frame; OnDisable and OnDestroy follow after LateUpdate.
    EXPECT_EQ(Take(), (Events{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

// OnDisable and OnDestroy are owed only to a component that had its Awake. This one was added to
// an inactive object and destroyed before it could wake.
TEST_F(Lifecycle, ComponentThatNeverWokeGetsNoGoodbyes) {
    GameObject* o = world().CreateGameObject("Sleeper");
    o->SetActive(false);
    AddProbe(o, "a");
    eng::Destroy(o);
    world().Tick(0.005f);
    EXPECT_EQ(Take(), Events{});
}

// Hooks run from parent to child in both directions. A child's own flag is left alone when its
// parent is switched, which is how "child" comes back with the parent while "hidden" stays off.
TEST_F(Lifecycle, ParentDeactivationReachesChildrenButNotInactiveOnes) {
    GameObject* parent = world().CreateGameObject("Parent");
    GameObject* child = world().CreateGameObject("Child", parent);
    GameObject* hidden = world().CreateGameObject("Hidden", parent);
    hidden->SetActive(false);
    AddProbe(parent, "parent");
    AddProbe(child, "child");
    AddProbe(hidden, "hidden");
    Take();

    parent->SetActive(false);
    EXPECT_EQ(Take(), (Events{"parent.OnDisable", "child.OnDisable"}));
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    EXPECT_EQ(Take(), (Events{"parent.OnEnable", "child.OnEnable"}));
    EXPECT_FALSE(hidden->activeInHierarchy());

    // The first time this probe is active in the hierarchy, so it gets Awake here, long after its
    // siblings.
    hidden->SetActive(true);
    EXPECT_EQ(Take(), (Events{"hidden.Awake", "hidden.OnEnable"}));
}

TEST_F(Lifecycle, ObjectThatHidesItselfWhenEnabledLeavesItsChildrenAsleep) {
    GameObject* panel = world().CreateGameObject("Panel");
    panel->SetActive(false);
    // The flag has to be set while the panel is inactive; on an active one OnEnable would already
    // have run.
    AddProbe(panel, "panel")->hideOnEnable = true;
    GameObject* label = world().CreateGameObject("Label", panel);
    AddProbe(label, "label");

    // Activation has to look at the state again after running the panel's hooks. Going on to the
    // children with the state from before would wake "label" under a parent that is already off.
    panel->SetActive(true);
    EXPECT_EQ(Take(), (Events{"panel.Awake", "panel.OnEnable", "panel.OnDisable"}));
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(label->activeInHierarchy()) << "a child must never run under an inactive parent";
    world().Tick(0.02f);
    EXPECT_EQ(Take(), Events{});
}

// ---- Ref and Destroy -------------------------------------------------------------------

using Refs = WorldTest;

TEST_F(Refs, StayValidThroughTheFrameAndEmptyAfterIt) {
    GameObject* parent = world().CreateGameObject("Parent");
    GameObject* child = world().CreateGameObject("Child", parent);
    Ref<GameObject> parentRef = parent, childRef = child;
    Ref<LifeProbe> probeRef = AddProbe(child, "child");
    // A reference converted to the base type follows the same component and has to empty along
    // with the original.
    Ref<eng::Component> asBase = probeRef;

    // Destroy only marks the tree, so the references still hold until the tick ends. After that
    // get() gives null, not a stale pointer.
    eng::Destroy(parent);
    EXPECT_TRUE(parentRef);
    EXPECT_TRUE(probeRef);
    world().Tick(0.005f);

    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(asBase);
    EXPECT_EQ(probeRef.get(), nullptr);
    EXPECT_TRUE(probeRef == nullptr);
    EXPECT_TRUE(world().roots().empty());
}

TEST_F(Refs, DestroyingAComponentKeepsItsObject) {
    GameObject* o = world().CreateGameObject("Obj");
    Ref<LifeProbe> a = AddProbe(o, "a");
    Ref<LifeProbe> b = AddProbe(o, "b");
    Take();

    // The marked component stays in the frame with "b": it gets Start, Update and LateUpdate, and
    // leaves only at the end.
    eng::Destroy(a.get());
    world().Tick(0.005f);
    EXPECT_FALSE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(o->components().size(), 1u);
    EXPECT_EQ(o->GetComponent<LifeProbe>(), b.get());
    EXPECT_EQ(Take(), (Events{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                              "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(Refs, DelayedDestroyFollowsGameTime) {
    Ref<GameObject> o = world().CreateGameObject("Timed");
    eng::Destroy(o.get(), 0.5f);

    // Four ticks reach 0.4 s of the 0.5 s delay. The 50 paused ticks add nothing to game time, and
    // the single tick after the pause brings it to 0.5 s.
    Frames(4, 0.1f);   // 0.4 s
    EXPECT_TRUE(o);
    Time::timeScale = 0;
    Frames(50, 0.1f);   // five real seconds of pause
    EXPECT_TRUE(o) << "a delay counts game time, which stands at time scale 0";
    Time::timeScale = 1;
    Frames(1, 0.1f);
    EXPECT_FALSE(o);
}

// Unlike Destroy, this needs no tick: the goodbyes have run and the reference is empty when the
// call returns.
TEST_F(Refs, DestroyImmediateEmptiesAtOnce) {
    GameObject* o = world().CreateGameObject("Now");
    Ref<GameObject> r = o;
    AddProbe(o, "a");
    Take();
    world().DestroyImmediate(o);
    EXPECT_FALSE(r);
    EXPECT_EQ(Take(), (Events{"a.OnDisable", "a.OnDestroy"}));
}

// Children go before their parent, and each component gets OnDisable and OnDestroy as a pair.
// Probe "a" destroys the parent again while "b" is still waiting, so the nested call must neither
// skip the goodbyes of "b" nor send them twice.
TEST_F(Refs, GoodbyeThatDestroysAgainSendsEachGoodbyeOnce) {
    GameObject* parent = world().CreateGameObject("Parent");
    GameObject* child = world().CreateGameObject("Child", parent);
    AddProbe(parent, "a")->destroyAgain = true;
    AddProbe(parent, "b");
    AddProbe(child, "c")->destroyAgain = true;
    Ref<GameObject> ref = parent;
    Take();

    eng::Destroy(parent);
    world().Tick(0.005f);
    Events goodbyes;
    // The tick also runs a normal frame first. Matching "Update" drops LateUpdate too, which
    // leaves just the goodbyes.
    for (std::string& e : Take())
        if (e.find("Update") == std::string::npos && e.find("Start") == std::string::npos) goodbyes.push_back(e);
    EXPECT_EQ(goodbyes, (Events{"c.OnDisable", "c.OnDestroy", "a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_TRUE(world().roots().empty());
}

// The crate creates a new root while the world is being emptied, so one pass over the roots that
// existed at the start is not enough. The component count shows that the debris probe is gone as
// well.
TEST_F(Refs, ClearAlsoTakesWhatGoodbyesLeaveBehind) {
    AddProbe(world().CreateGameObject("Crate"), "crate")->spawnOnDestroy = true;
    world().Clear();
    EXPECT_TRUE(world().roots().empty());
    EXPECT_EQ(world().activeComponentCount(), 0u);
}

TEST_F(Refs, CopiesAreNewObjects) {
    GameObject* o = world().CreateGameObject("Original");
    Ref<GameObject> original = o;
    GameObject* copy = world().Instantiate(*o);
    EXPECT_NE(copy->GetInstanceID(), o->GetInstanceID());
    world().DestroyImmediate(copy);
    EXPECT_TRUE(original) << "destroying a copy leaves the original";
}

// ---- Instantiate --------------------------------------------------------------------

class InstantiateTest : public WorldTest {
protected:
    // Template "Crate" (Linker) with child "Lid" (LifeProbe "lid") and an
    // inactive child "Spare" (LifeProbe "spare"); the Linker points at the
    // lid, the lid's probe, itself and an object outside the template.
    void SetUp() override {
        // Has to come first, because it empties the world that the rest of this method fills.
        WorldTest::SetUp();
        outside = world().CreateGameObject("Outside");
        crate = world().CreateTemplate("Crate");
        crate->tag = "Crate";
        crate->layer = 3;
        crate->localPosition = {1, 2, 3};
        // The lid is active by its own flag and sleeps only because it hangs under a template. The
        // spare is off by its own flag as well, which is what tells the two apart in a copy.
        lid = world().CreateGameObject("Lid", crate);
        lid->localPosition = {0, 1, 0};
        lidProbe = AddProbe(lid, "lid");
        spare = world().CreateGameObject("Spare", crate);
        spare->SetActive(false);
        AddProbe(spare, "spare");
        linker = crate->AddComponent<Linker>();
        linker->target = lid;
        linker->probe = lidProbe;
        // One entry for each case: the template's root, a child inside it, and an object outside
        // that a copy must go on sharing.
        linker->list = {crate, lid, outside};
        linker->number = 7;
    }

    // Plain pointers are enough, since no test in this group destroys these objects or components.
    GameObject* outside = nullptr;
    GameObject* crate = nullptr;
    GameObject* lid = nullptr;
    GameObject* spare = nullptr;
    LifeProbe* lidProbe = nullptr;
    Linker* linker = nullptr;
};

TEST_F(InstantiateTest, TemplatesNeverWakeOrStep) {
    // Each frame is a full 0.02 s, so fixed steps are due too and must pass the template by.
    Frames(3, 0.02f);
    EXPECT_EQ(Take(), Events{});
    EXPECT_FALSE(crate->activeInHierarchy());
    EXPECT_FALSE(lid->activeInHierarchy());
    ASSERT_EQ(world().roots().size(), 1u) << "a template is not part of the scene";
    EXPECT_EQ(world().roots()[0]->name, "Outside");
}

TEST_F(InstantiateTest, CopiesTheTreeWithNamesStateAndComponents) {
    GameObject* copy = world().Instantiate(*crate);

    EXPECT_EQ(copy->name, "Crate(Clone)");
    EXPECT_EQ(copy->tag, "Crate");
    EXPECT_EQ(copy->layer, 3);
    EXPECT_EQ(copy->localPosition, (eng::Vec3{1, 2, 3}));
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_TRUE(copy->activeInHierarchy());
    ASSERT_EQ(copy->childCount(), 2);
    EXPECT_EQ(copy->GetChild(0)->name, "Lid") << "only the root is marked as a clone";
    EXPECT_EQ(copy->GetChild(1)->name, "Spare");
    EXPECT_EQ(copy->GetChild(0)->localPosition, (eng::Vec3{0, 1, 0}));
    EXPECT_FALSE(copy->GetChild(1)->activeSelf()) << "an inactive child stays inactive in the copy";

    auto* copyLinker = copy->GetComponent<Linker>();
    ASSERT_NE(copyLinker, nullptr);
    EXPECT_NE(copyLinker, linker);
    EXPECT_EQ(copyLinker->number, 7);
    // Instantiate has woken the copy by the time it returns, with no tick needed. The copied
    // Linker woke as well but records no event.
    EXPECT_EQ(Take(), (Events{"lid.Awake", "lid.OnEnable"})) << "the inactive spare does not wake";
    EXPECT_FALSE(crate->activeInHierarchy()) << "the template itself stays asleep";
}

// A reference to something inside the template becomes one to its counterpart in the copy, for
// objects, components and list entries alike. Anything else keeps its target, and the template is
// left as it was.
TEST_F(InstantiateTest, RepointsReferencesInsideTheCopyAndKeepsOutsideOnes) {
    GameObject* copy = world().Instantiate(*crate);
    GameObject* copyLid = copy->Find("Lid");
    ASSERT_NE(copyLid, nullptr);
    auto* copyLinker = copy->GetComponent<Linker>();

    EXPECT_EQ(copyLinker->target.get(), copyLid);
    EXPECT_EQ(copyLinker->probe.get(), copyLid->GetComponent<LifeProbe>());
    ASSERT_EQ(copyLinker->list.size(), 3u);
    EXPECT_EQ(copyLinker->list[0].get(), copy);
    EXPECT_EQ(copyLinker->list[1].get(), copyLid);
    EXPECT_EQ(copyLinker->list[2].get(), outside) << "a reference out of the template is kept";

    EXPECT_EQ(linker->target.get(), lid) << "the template keeps its own references";
    EXPECT_EQ(linker->probe.get(), lidProbe);
}

// The Linker sits on the root and its probe on a child, so the whole tree must be built and its
// references re-pointed before the first Awake runs.
TEST_F(InstantiateTest, AwakeRunsOnceTheWholeCopyExists) {
    GameObject* copy = world().Instantiate(*crate);
    EXPECT_EQ(copy->GetComponent<Linker>()->probeRootAtAwake, copy);
    EXPECT_EQ(linker->probeRootAtAwake, nullptr) << "the template never awoke";
}

TEST_F(InstantiateTest, AwakeAlreadySeesTheRequestedPosition) {
    // Replaces the template's {1, 2, 3}. Moving the copy after waking it would leave that old
    // value in positionAtAwake.
    GameObject* copy = world().Instantiate(*crate, eng::Vec3{10, 0, 5});
    EXPECT_EQ(copy->position(), (eng::Vec3{10, 0, 5}));
    EXPECT_EQ(copy->GetComponent<Linker>()->positionAtAwake, (eng::Vec3{10, 0, 5}));
}

TEST_F(InstantiateTest, DeadReferenceStaysDeadInTheCopy) {
    GameObject* gone = world().CreateGameObject("Gone");
    // Fills index 3. The copy must keep the slot as an empty reference, so that the entries of
    // both lists still line up.
    linker->list.push_back(gone);
    world().DestroyImmediate(gone);
    GameObject* copy = world().Instantiate(*crate);
    auto* copyLinker = copy->GetComponent<Linker>();
    ASSERT_EQ(copyLinker->list.size(), 4u);
    EXPECT_FALSE(copyLinker->list[3]);
}

// The parent is part of the request, so the copy is judged active or not in its final place and
// never wakes for a moment at the root.
TEST_F(InstantiateTest, UnderAnInactiveParentWaitsForActivation) {
    GameObject* shelf = world().CreateGameObject("Shelf");
    shelf->SetActive(false);
    GameObject* copy = world().Instantiate(*crate, shelf);
    EXPECT_EQ(copy->parent(), shelf);
    EXPECT_EQ(Take(), Events{});
    shelf->SetActive(true);
    EXPECT_EQ(Take(), (Events{"lid.Awake", "lid.OnEnable"}));
}

TEST_F(InstantiateTest, CopyOfASceneObjectIsFreshAndAwake) {
    GameObject* first = world().Instantiate(*crate);
    // Changed after the first copy was made, so a 9 in the second shows that it was taken from the
    // live object and not from the template.
    first->GetComponent<Linker>()->number = 9;
    world().Tick(0.02f);
    Take();

    GameObject* second = world().Instantiate(*first);
    EXPECT_EQ(second->name, "Crate(Clone)(Clone)");
    EXPECT_EQ(second->GetComponent<Linker>()->number, 9);
    EXPECT_EQ(second->GetComponent<Linker>()->target.get(), second->Find("Lid"));
    EXPECT_EQ(Take(), (Events{"lid.Awake", "lid.OnEnable"}));
    world().Tick(0.005f);
    // The only Start belongs to the second copy, as the first had its own in the earlier tick.
    // Both lids then update, which gives the doubled entries.
    EXPECT_EQ(Take(), (Events{"lid.Start", "lid.Update", "lid.Update", "lid.LateUpdate", "lid.LateUpdate"}));
}

// The new copy is placed inside the tree being copied. If it were attached while the original's
// children were still being walked, the walk would reach the copy and copy it too.
TEST_F(InstantiateTest, CopyPlacedInsideItsOwnOriginalIsCopiedOnce) {
    GameObject* first = world().Instantiate(*crate);
    GameObject* nested = world().Instantiate(*first, first->Find("Lid"));
    EXPECT_EQ(nested->parent(), first->Find("Lid"));
    EXPECT_EQ(nested->childCount(), 2);
    EXPECT_EQ(nested->Find("Lid")->childCount(), 0) << "the copy must not contain itself";
}

// The enabled switch is not among the fields in the probe's table, yet it has to carry over. The
// copy wakes, but OnEnable is held back.
TEST_F(InstantiateTest, DisabledComponentStaysDisabledInTheCopy) {
    lidProbe->SetEnabled(false);
    GameObject* copy = world().Instantiate(*crate);
    EXPECT_FALSE(copy->Find("Lid")->GetComponent<LifeProbe>()->enabled());
    EXPECT_EQ(Take(), Events{"lid.Awake"});
}

TEST_F(InstantiateTest, ComponentWithoutATableIsReportedNotCopied) {
    lid->AddComponent<Unlisted>();
    GameObject* copy = world().Instantiate(*crate);
    EXPECT_EQ(copy->Find("Lid")->GetComponent<Unlisted>(), nullptr);
    EXPECT_NE(copy->Find("Lid")->GetComponent<LifeProbe>(), nullptr);
    // The path is that of the original: the copy's would read "Crate(Clone)/Lid", which this text
    // does not match.
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "Crate/Lid")) << "the message names the object";
}

// ---- Time and fixed steps -------------------------------------------------------------

using TimeSteps = WorldTest;

// Steps follow from game time divided by 0.02: 60 frames of 1/60 s at scale 2 make 2.0 s and so
// 100 steps. The 1 s hitch counts as a third of a second, which holds 16 whole steps (0.32 s) and
// leaves the rest over. Unscaled time is not cut and still gets the full second.
TEST_F(TimeSteps, FixedStepsFollowScaledTime) {
    struct Row {
        float timeScale;
        float dt;
        int frames;
        int fixedSteps;
        double gameTime;
        double unscaledTime;
    };
    const Row rows[] = {
        {1, 1.0f / 60, 60, 50, 1.0, 1.0},
        {0, 1.0f / 60, 60, 0, 0.0, 1.0},       // paused: no steps, game time stands
        {2, 1.0f / 60, 60, 100, 2.0, 1.0},
        {0.5f, 1.0f / 60, 60, 25, 0.5, 1.0},
        {1, 1.0f, 1, 16, 1.0 / 3, 1.0},        // a long hitch is cut to a third of a second
    };
    for (const Row& r : rows) {
        // Puts the clocks and the frame count back to zero for the row. The time scale has to be
        // set after it, because Clear returns that to 1.
        world().Clear();
        Time::timeScale = r.timeScale;
        auto* s = world().CreateGameObject("Clock")->AddComponent<Stepper>();
        int physicsSteps = 0;
        // This hook belongs to the world and must run once per fixed step, level with the
        // component's own count.
        world().afterFixedUpdate = [&] { ++physicsSteps; };
        Frames(r.frames, r.dt);

        SCOPED_TRACE(::testing::Message() << "scale " << r.timeScale << ", " << r.frames << " frames of " << r.dt);
        EXPECT_EQ(s->fixedSteps, r.fixedSteps);
        EXPECT_EQ(physicsSteps, r.fixedSteps);
        EXPECT_EQ(s->updates, r.frames);
        EXPECT_EQ(Time::frameCount, r.frames);
        EXPECT_NEAR(Time::time, r.gameTime, 1e-5);
        EXPECT_NEAR(Time::unscaledTime, r.unscaledTime, 1e-5);
        EXPECT_NEAR(Time::realtimeSinceStartup, r.unscaledTime, 1e-5);
        EXPECT_NEAR(Time::deltaTime, std::min(r.dt, 1.0f / 3) * r.timeScale, 1e-6);
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, r.dt);
        // In the paused row FixedUpdate never runs, and fixedDelta keeps its initial 0.
        if (r.fixedSteps > 0) {
            EXPECT_FLOAT_EQ(s->fixedDelta, 0.02f) << "FixedUpdate sees the fixed step";
        }
        // Fixed time moves in whole steps, so it can trail game time: after the hitch it is 0.32
        // against about 0.333.
        EXPECT_NEAR(Time::fixedTime, r.fixedSteps * 0.02, 1e-5);
    }
}

TEST_F(TimeSteps, ClearResetsTheClocks) {
    // An unusual scale and a few frames move the values away from their defaults, so that the
    // reset has something to undo.
    Time::timeScale = 3;
    Frames(5);
    world().Clear();
    EXPECT_EQ(Time::frameCount, 0);
    EXPECT_EQ(Time::time, 0);
    EXPECT_EQ(Time::unscaledTime, 0);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.02f);
}

// ---- scenes -------------------------------------------------------------------------------

class Scenes : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Stands in for real scene content: it notes the name and leaves one object that can be
        // found under it.
        world().SetSceneLoader([this](eng::World& w, const std::string& name) {
            loads.push_back(name);
            w.CreateGameObject("Scene:" + name);
        });
    }
    void TearDown() override {
        // The loader captures this fixture, so it is taken off before the fixture goes away.
        world().SetSceneLoader(nullptr);
        WorldTest::TearDown();
    }
    std::vector<std::string> loads;
};

TEST_F(Scenes, LoadKeepsOnlyObjectsMarkedToSurvive) {
    GameObject* keep = world().CreateGameObject("Keep");
    GameObject* keepChild = world().CreateGameObject("Music", keep);
    eng::DontDestroyOnLoad(keepChild);   // marks the whole root
    Ref<GameObject> keepRef = keep, childRef = keepChild;
    Ref<GameObject> temp = world().CreateGameObject("Temp");
    GameObject* prefab = world().CreateTemplate("Prefab");
    Ref<GameObject> prefabRef = prefab;

    // Acts at once, without a tick. The object made by the loader survives its own load, so old
    // objects are removed before the loader runs.
    world().LoadSceneNow("Menu");
    EXPECT_TRUE(keepRef);
    EXPECT_TRUE(childRef);
    EXPECT_FALSE(temp);
    EXPECT_TRUE(prefabRef) << "templates outlive scenes";
    EXPECT_NE(world().Find("Scene:Menu"), nullptr);
    EXPECT_EQ(world().activeScene(), "Menu");

    world().LoadSceneNow("Game");
    EXPECT_TRUE(keepRef);
    // What a loader creates is not marked to survive, so the next load removes it like any other
    // scene object.
    EXPECT_EQ(world().Find("Scene:Menu"), nullptr);
    EXPECT_NE(world().Find("Scene:Game"), nullptr);
    EXPECT_EQ(loads, (std::vector<std::string>{"Menu", "Game"}));
}

TEST_F(Scenes, LoadSceneWaitsForTheEndOfTheFrame) {
    GameObject* old = world().CreateGameObject("Old");
    AddProbe(old, "old");
    auto* s = old->AddComponent<Stepper>();
    // The request is made in the middle of a frame by an object that the load will destroy.
    // LateUpdate still runs for it, and the new scene is there when Tick returns.
    s->loadOnUpdate = "Game";
    Ref<GameObject> oldRef = old;
    Take();

    world().Tick(0.005f);
    EXPECT_EQ(Take(), (Events{"old.Start", "old.Update", "old.LateUpdate", "old.OnDisable", "old.OnDestroy"}))
        << "the old scene finishes its frame first";
    EXPECT_FALSE(oldRef);
    EXPECT_NE(world().Find("Scene:Game"), nullptr);
    EXPECT_EQ(loads, std::vector<std::string>{"Game"});
    EXPECT_EQ(world().activeScene(), "Game");
}

TEST_F(Scenes, LoadWithoutALoaderIsReported) {
    world().SetSceneLoader(nullptr);
    // With no loader set, the call must return normally and name the scene in an error line.
    world().LoadSceneNow("Nowhere");
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "Nowhere"));
}

// ---- hierarchy --------------------------------------------------------------------------

using Hierarchy = WorldTest;

TEST_F(Hierarchy, FindsByPath) {
    GameObject* root = world().CreateGameObject("Root");
    GameObject* road = world().CreateGameObject("Road", root);
    GameObject* light = world().CreateGameObject("Light", road);
    struct Row {
        const char* path;
        GameObject* expected;
    };
    // An object's Find starts at its children and follows the path one level at a time. "Light"
    // alone finds nothing because it is a grandchild, and "." is the object itself.
    const Row rows[] = {{"Road", road}, {"Road/Light", light}, {".", root}, {"Light", nullptr}, {"Road/Nope", nullptr}};
    for (const Row& r : rows) EXPECT_EQ(root->Find(r.path), r.expected) << r.path;
    // The world's Find starts at the roots, so the path begins with the root's name, in the same
    // form that Path() returns.
    EXPECT_EQ(world().Find("Root/Road/Light"), light);
    EXPECT_EQ(world().Find("Root"), root);
    EXPECT_EQ(world().Find("Road"), nullptr);
    EXPECT_EQ(light->Path(), "Root/Road/Light");
    EXPECT_EQ(light->root(), root);
}

TEST_F(Hierarchy, ReparentingIntoAnInactiveBranchDisablesAndBack) {
    GameObject* shelf = world().CreateGameObject("Shelf");
    shelf->SetActive(false);
    GameObject* box = world().CreateGameObject("Box");
    AddProbe(box, "box");
    Take();

    // Moving counts as a change of activity: the box's own flag stays on, but its new parent is
    // off. Moving back enables it again without a second Awake.
    box->SetParent(shelf);
    EXPECT_EQ(Take(), Events{"box.OnDisable"});
    EXPECT_EQ(box->GetSiblingIndex(), 0);
    box->SetParent(nullptr);
    EXPECT_EQ(Take(), Events{"box.OnEnable"});

    shelf->SetParent(box);
    GameObject* before = shelf->parent();
    // The shelf is now a child of the box, so the move is refused with an error and both parent
    // links stay as they were.
    box->SetParent(shelf);   // would make a loop
    EXPECT_EQ(shelf->parent(), before);
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "descendant"));
}

TEST_F(Hierarchy, TemplateSubtreeMovedIntoTheSceneWakesWhole) {
    GameObject* prefab = world().CreateTemplate("Prefab");
    GameObject* part = world().CreateGameObject("Part", prefab);
    GameObject* bolt = world().CreateGameObject("Bolt", part);
    AddProbe(part, "part");
    AddProbe(bolt, "bolt");
    EXPECT_EQ(Take(), Events{});

    part->SetParent(nullptr);   // out of the template tree, still a template
    EXPECT_EQ(Take(), Events{});
    GameObject* scene = world().CreateGameObject("Scene");
    // Being a template belongs to the moved objects themselves and ends only when they join a
    // scene object. The change has to reach the whole subtree: if only "part" were converted,
    // "bolt" would stay asleep beneath it.
    part->SetParent(scene);
    EXPECT_TRUE(bolt->activeInHierarchy());
    EXPECT_EQ(Take(), (Events{"part.Awake", "part.OnEnable", "bolt.Awake", "bolt.OnEnable"}));
}
