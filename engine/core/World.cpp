/*
 * Keeps the trees of scene objects and templates alive and drives their components through each
 * frame. Tick advances the clocks, then runs pending starts, fixed steps, Update, delayed steps,
 * routines, LateUpdate, end-of-frame routines, due destructions and last a requested scene change.
 * OnComponentActivityChanged feeds active_ and pendingStart_, which those passes read. A hook may
 * change the lists being walked, so active_ slots are nulled and routine handles emptied first,
 * and CompactActive and PruneRoutines erase them once no pass is running.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

namespace eng {

World::World() {}

World::~World() { Clear(); }

World& World::Get() {
    static World world;
    return world;
}

// sceneLoader_ stays set, so scenes can be loaded again afterwards. nextRoutine_ keeps counting
// too, so a handle from before the Clear cannot match a later routine.
void World::Clear() {
    // Kill comes before the clear because the entries hold bare coroutine handles: dropping them
    // alone would leave the frames allocated.
    auto forgetSchedules = [this] {
        for (size_t i = 0; i < routines_.size(); ++i) Kill(routines_[i]);
        routines_.clear();
        invokes_.clear();
        destroys_.clear();
        pendingStart_.clear();
        pendingScene_.clear();
    };
    // Send the usual goodbyes so components can let go of what they hold.
    // Objects made by a goodbye go too; one already on its way (Clear from
    // inside its OnDestroy) is left to its own destruction.
    auto destroyAll = [this](std::vector<std::unique_ptr<GameObject>>& list) {
        for (size_t i = list.size(); i-- > 0;) {
            if (i >= list.size() || list[i]->destroyRequested_) continue;
            DestroyImmediate(list[i].get());
            // Back to the end of the list, since a goodbye may have added or removed objects.
            // Those already marked are skipped above, so the loop still ends.
            i = list.size();
        }
    };
    forgetSchedules();
    destroyAll(roots_);
    destroyAll(templates_);
    forgetSchedules();   // whatever the goodbyes scheduled
    active_.clear();
    activeDirty_ = false;
    fixedAccumulator_ = 0;
    pendingScene_.clear();
    activeScene_.clear();
    afterFixedUpdate = nullptr;
    Time::Reset();
}

// The object is put in its owner's list before its activity is worked out, so it already has its
// place in the tree by then. A child of a template becomes part of the template.
GameObject* World::CreateGameObject(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> o(new GameObject(this, std::move(name)));
    GameObject* raw = o.get();
    if (parent) {
        raw->parent_ = parent;
        raw->isTemplate_ = parent->isTemplate_;
        parent->children_.push_back(std::move(o));
        raw->UpdateActiveInHierarchy(parent->activeInHierarchy_);
    } else {
        roots_.push_back(std::move(o));
        raw->UpdateActiveInHierarchy(true);
    }
    return raw;
}

// UpdateActiveInHierarchy is not called here, unlike in CreateGameObject, so creating a template
// wakes nothing.
GameObject* World::CreateTemplate(std::string name) {
    std::unique_ptr<GameObject> o(new GameObject(this, std::move(name)));
    o->isTemplate_ = true;
    GameObject* raw = o.get();
    templates_.push_back(std::move(o));
    return raw;
}

// The copy is built apart and attached only when complete, so a copy placed
// inside its own original is never copied into itself.
std::unique_ptr<GameObject> World::CloneTree(const GameObject& src, RemapTable& map, std::vector<GameObject*>& made) {
    std::unique_ptr<GameObject> o(new GameObject(this, src.name));
    GameObject* raw = o.get();
    raw->tag = src.tag;
    raw->layer = src.layer;
    raw->localPosition = src.localPosition;
    raw->localRotation = src.localRotation;
    raw->localScale = src.localScale;
    raw->activeSelf_ = src.activeSelf_;
    // map pairs each original object and component with its copy. InstantiateAt needs the whole
    // table before it can re-point references, as a field may refer to something cloned later.
    map[&src] = raw;
    made.push_back(raw);
    for (const auto& c : src.components_) {
        const TypeInfo& type = c->Type();
        // The skipped component gets no entry in map either, so the table offers no copy for
        // references to it.
        if (!type.clone) {
            Log::Error("Instantiate: ", src.Path(), ": a component without a reflection table (ENG_REFLECT) is not copied");
            continue;
        }
        std::unique_ptr<Component> copy = type.clone(*c);
        copy->gameObject_ = raw;
        copy->type_ = &type;
        map[c.get()] = copy.get();
        raw->components_.push_back(std::move(copy));
    }
    for (const auto& ch : src.children_) {
        std::unique_ptr<GameObject> child = CloneTree(*ch, map, made);
        child->parent_ = raw;
        raw->children_.push_back(std::move(child));
    }
    return o;
}

// Works in stages: clone the whole tree, re-point the fields through map, attach, place, then
// activate. Activating any earlier would let Awake see references that still lead into the
// original.
GameObject* World::InstantiateAt(const GameObject& original, GameObject* parent, const Vec3* position) {
    RemapTable map;
    std::vector<GameObject*> made;
    std::unique_ptr<GameObject> owned = CloneTree(original, map, made);
    GameObject* copy = owned.get();
    // Only the top object is renamed: a copy of "Crate" with child "Lid" is "Crate(Clone)" with
    // child "Lid".
    copy->name += "(Clone)";
    // The flag follows the new parent, not the original: a template copied into the scene gives an
    // ordinary object, while a copy placed under a template belongs to that template.
    const bool asTemplate = parent && parent->isTemplate_;
    for (GameObject* o : made) {
        o->isTemplate_ = asTemplate;
        for (auto& c : o->components_)
            for (const auto& f : c->Type().fields) f.remap(c.get(), map);
    }
    copy->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(owned));
    // Placed before it wakes, so Awake and OnEnable see where it is.
    if (position) copy->SetPosition(*position);
    copy->UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
    return copy;
}

GameObject* World::Instantiate(const GameObject& original, GameObject* parent) {
    return InstantiateAt(original, parent, nullptr);
}

GameObject* World::Instantiate(const GameObject& original, const Vec3& position, GameObject* parent) {
    return InstantiateAt(original, parent, &position);
}

// Only schedules; RunDestroys does the work at the end of a frame. The delay is in scaled time: at
// time 3, a delay of 2 is due at 5, and it makes no progress while the time scale is 0. A negative
// delay counts as 0.
void World::Destroy(Object* object, float delay) {
    if (!object) return;
    destroys_.push_back({Ref<Object>(object), Time::time + std::max(0.0f, delay)});
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // LoadSceneNow looks at the flag on roots only, so marking a child keeps its whole tree.
    object->root()->dontDestroyOnLoad_ = true;
}

// For "Ship/Gun/Tip" the root "Ship" is asked for "Gun/Tip". Only the first root of that name is
// tried, even if a later one has the child. Templates are not searched.
GameObject* World::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const auto& r : roots_)
        if (r->name == first) return slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
    return nullptr;
}

// ---- activity -------------------------------------------------------------

void World::OnComponentActivityChanged(Component* c) {
    GameObject* o = c->gameObject_;
    bool objectActive = o && o->activeInHierarchy_;
    if (objectActive && !c->awoken_ && !c->destroyRequested_) {
        // Set before the call, so a change of activity made inside Awake does not send Awake
        // again.
        c->awoken_ = true;
        Ref<Component> alive(c);
        c->Awake();
        // Awake may have destroyed its component or deactivated its object;
        // that call has already sent what was due.
        if (!alive || !o->activeInHierarchy_) return;
    }
    bool shouldRun = objectActive && c->enabled_ && c->awoken_ && !c->destroyRequested_;
    if (shouldRun && !c->enabledNotified_) {
        c->enabledNotified_ = true;
        if (!c->inActiveList_) {
            c->inActiveList_ = true;
            active_.push_back(c);
        }
        // Start is left to RunStarts. A component switched off and on before then is listed twice,
        // which started_ sorts out there.
        if (!c->started_) pendingStart_.push_back(Ref<Component>(c));
        c->OnEnable();
    } else if (!shouldRun && c->enabledNotified_) {
        SendDisable(c);
    }
    // Tied to the object, not to enabled_: routines of a component that is merely disabled go on
    // running.
    if (!objectActive) StopRoutinesOf(c);
}

void World::SendDisable(Component* c) {
    c->enabledNotified_ = false;
    if (c->inActiveList_) {
        auto it = std::find(active_.begin(), active_.end(), c);
        // Nulled, not erased: Tick or RunFixedStep may be walking active_ by index, and erasing
        // would shift later components past the loop.
        if (it != active_.end()) *it = nullptr;
        c->inActiveList_ = false;
        activeDirty_ = true;
    }
    c->OnDisable();
}

void World::CompactActive() {
    // iterating_ is above 0 while a hook loop runs. The dirty flag then stays set, and the call
    // after the loop does the work.
    if (!activeDirty_ || iterating_ > 0) return;
    active_.erase(std::remove(active_.begin(), active_.end(), nullptr), active_.end());
    activeDirty_ = false;
}

// ---- destruction ------------------------------------------------------------

void World::DestroyComponent(Component* c) {
    if (c->destroyRequested_) return;
    c->destroyRequested_ = true;
    if (c->enabledNotified_) SendDisable(c);
    StopRoutinesOf(c);
    if (c->awoken_) c->OnDestroy();
}

void World::DestroyTree(GameObject* o) {
    // Mark the whole tree first: a goodbye that destroys part of it again,
    // starts a routine on it or asks whether it is active sees it is going.
    auto mark = [](auto& self, GameObject* g) -> void {
        g->destroyRequested_ = true;
        g->activeInHierarchy_ = false;
        for (auto& ch : g->children_) self(self, ch.get());
    };
    mark(mark, o);
    // Children go before their parent's own components, so a parent's OnDestroy runs after those
    // below it. The loops use indices because a goodbye may add to these lists.
    auto goodbyes = [this](auto& self, GameObject* g) -> void {
        for (size_t i = 0; i < g->children_.size(); ++i) self(self, g->children_[i].get());
        for (size_t i = 0; i < g->components_.size(); ++i) DestroyComponent(g->components_[i].get());
    };
    goodbyes(goodbyes, o);
}

// Takes the object out of whichever list owns it and hands that ownership to the caller, who
// destroys the tree by letting the pointer go. Gives nullptr if the object is not in the list.
std::unique_ptr<GameObject> World::Detach(GameObject* o) {
    auto& list = o->parent_ ? o->parent_->children_ : (o->isTemplate_ ? templates_ : roots_);
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == o) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            list.erase(it);
            return owned;
        }
    return nullptr;
}

// Goodbyes are sent while the tree is still attached, and only then is the memory released. By
// that point SendDisable has nulled the slots in active_, so the frame loops hold no pointer to
// what goes.
void World::DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* o = dynamic_cast<GameObject*>(object)) {
        if (o->destroyRequested_) return;   // already going, from inside its own goodbyes
        DestroyTree(o);
        std::unique_ptr<GameObject> owned = Detach(o);
        CompactActive();
        // owned goes out of scope here: every Ref to the tree reads empty.
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        GameObject* owner = c->gameObject_;
        // With the owner already going, DestroyTree is walking its component list: erasing from it
        // here would upset that loop, and the component goes with the tree anyway.
        if (c->destroyRequested_ || (owner && owner->destroyRequested_)) return;
        DestroyComponent(c);
        if (owner) {
            auto& list = owner->components_;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->get() == c) { list.erase(it); break; }
        }
        CompactActive();
    }
}

// What an OnDestroy schedules here waits for a later frame's pass, even with no delay.
void World::RunDestroys() {
    if (destroys_.empty()) return;
    // Collect the due ones first: OnDestroy may schedule more.
    std::vector<Ref<Object>> due;
    for (size_t i = 0; i < destroys_.size();) {
        if (destroys_[i].due <= Time::time + 1e-9) {
            due.push_back(destroys_[i].object);
            destroys_.erase(destroys_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Each Ref is read again just before use, since an earlier entry may have destroyed a parent
    // and this object with it.
    for (auto& r : due)
        if (Object* o = r.get()) DestroyImmediate(o);
}

// ---- delayed steps ------------------------------------------------------------

void World::ScheduleInvoke(Component* c, const MethodInfo* m, float delay, float rate) {
    invokes_.push_back({Ref<Component>(c), m, Time::time + std::max(0.0f, delay), rate, invokeSeq_++});
}

// An empty method name cancels everything of this component. Entries whose target is gone are
// dropped along the way.
void World::CancelInvoke(Component* c, std::string_view method) {
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [&](const InvokeEntry& e) {
                                      Component* t = e.target.get();
                                      return !t || (t == c && (method.empty() || e.method->name == method));
                                  }),
                   invokes_.end());
}

// An empty name asks about any method. A one-off step is taken off the list before it is called,
// so it does not count as pending inside its own call; a repeating one does.
bool World::IsInvoking(const Component* c, std::string_view method) const {
    for (const auto& e : invokes_)
        if (e.target.get() == c && (method.empty() || e.method->name == method)) return true;
    return false;
}

// Runs the due steps in order of due time, searching again after each call because a step may
// schedule or cancel others. Entries numbered from passSeq on are left alone, so a step that
// reschedules itself with no delay cannot hold up the frame.
void World::RunInvokes() {
    const long long passSeq = invokeSeq_;
    for (;;) {
        // The earliest due step scheduled before this pass began.
        size_t best = invokes_.size();
        for (size_t i = 0; i < invokes_.size(); ++i) {
            const auto& e = invokes_[i];
            if (e.seq >= passSeq || e.due > Time::time + 1e-9) continue;
            if (best == invokes_.size() || e.due < invokes_[best].due ||
                (e.due == invokes_[best].due && e.seq < invokes_[best].seq))
                best = i;
        }
        if (best == invokes_.size()) break;
        // Copied, because the call below may grow or shrink invokes_.
        InvokeEntry e = invokes_[best];
        Component* target = e.target.get();
        if (e.rate >= 0 && target) {
            // Counts from the old due time, not from now, so late frames cause no drift: a step
            // due at 1.0 with rate 0.5 that runs at 1.03 is next due at 1.5. The new sequence
            // number limits it to one call per pass, so a backlog is worked off one call a frame.
            invokes_[best].due += std::max(e.rate, 0.0001f);
            invokes_[best].seq = invokeSeq_++;
        } else {
            invokes_.erase(invokes_.begin() + static_cast<long>(best));
        }
        if (target) e.method->call(target, nullptr);
    }
}

// ---- routines -------------------------------------------------------------------

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    wait = Wait::GameTime;
    until = Time::time + w.seconds;
    sinceFrame = Time::frameCount;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitRealtime w) {
    wait = Wait::RealTime;
    until = Time::realtimeSinceStartup + w.seconds;
    sinceFrame = Time::frameCount;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::NextFrame;
    // RunRoutines compares this with the current frame, so a wait begun in Update does not end in
    // the routine pass of that same frame.
    sinceFrame = Time::frameCount;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(EndOfFrame) {
    wait = Wait::EndOfFrame;
    sinceFrame = Time::frameCount;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = Wait::Until;
    condition = std::move(w.condition);
    sinceFrame = Time::frameCount;
    return {};
}

// Release takes the coroutine frame over from the Routine object; from here Step or Kill must
// destroy it. The id is returned even if the routine finishes in its first step.
RoutineHandle World::StartRoutine(Component* c, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    if (!c || !c->gameObject_ || !c->gameObject_->activeInHierarchy_ || c->destroyRequested_) {
        Log::Warning("StartRoutine: ", c && c->gameObject_ ? c->gameObject_->Path() : std::string("?"),
                     " is not active; the routine does not run");
        h.destroy();
        return 0;
    }
    RoutineHandle id = nextRoutine_++;
    // Listed before its first step, so a step that stops it (or deactivates
    // its object) finds it.
    routines_.push_back({id, Ref<Component>(c), h});
    // False means the frame is already destroyed, so the handle must be emptied. The entry is
    // looked up by id, as the step may have changed the list.
    if (!Step(h)) {
        for (auto& r : routines_)
            if (r.id == id) r.handle = {};
        PruneRoutines();
    }
    return id;
}

// Resumes the routine up to its next wait. Returns false once the frame has been destroyed, after
// which the caller must not use the handle.
bool World::Step(Routine::Handle h) {
    auto& p = h.promise();
    p.running = true;
    h.resume();
    p.running = false;
    // A finished routine stays suspended at its end (final_suspend), so its frame is freed here
    // and not by itself.
    if (p.stopped || h.done()) {
        h.destroy();
        return false;
    }
    return true;
}

// Empties the entry but leaves it listed; PruneRoutines erases it. The handle is taken out first,
// so destructors run by destroy() find nothing left to kill.
void World::Kill(RoutineEntry& e) {
    if (!e.handle) return;
    Routine::Handle h = std::exchange(e.handle, {});
    // A routine that stops itself keeps running to its next wait; Step
    // destroys its frame then.
    if (h.promise().running) h.promise().stopped = true;
    else h.destroy();
}

void World::PruneRoutines() {
    // RunRoutines goes by index and would skip entries if they moved; it prunes when its pass is
    // over.
    if (inRoutinePass_) return;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return !e.handle; }),
                    routines_.end());
}

// Index loops: destroying a frame runs its destructors, which may start routines.
void World::StopRoutine(RoutineHandle id) {
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i].id == id) Kill(routines_[i]);
    PruneRoutines();
}

void World::StopRoutinesOf(const Component* c) {
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i].owner.unsafe_ptr() == c) Kill(routines_[i]);
    PruneRoutines();
}

// Tick calls this twice: after Update for every wait but EndOfFrame, and after LateUpdate for
// EndOfFrame alone. A routine takes at most one step per pass, so one that loops on EndOfFrame
// runs once a frame.
void World::RunRoutines(bool endOfFrame) {
    using W = Routine::promise_type::Wait;
    inRoutinePass_ = true;
    // Routines started during the pass wait for the next one.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        if (!routines_[i].handle) continue;
        if (!routines_[i].owner) {
            Kill(routines_[i]);
            continue;
        }
        auto& p = routines_[i].handle.promise();
        bool ready = false;
        if (endOfFrame) {
            ready = p.wait == W::EndOfFrame;
        } else {
            switch (p.wait) {
                case W::NextFrame: ready = p.sinceFrame < Time::frameCount; break;
                // No frame check here: a zero-second wait begun in Update ends in the same frame's
                // pass.
                case W::GameTime: ready = Time::time + 1e-9 >= p.until; break;
                case W::RealTime: ready = Time::realtimeSinceStartup + 1e-9 >= p.until; break;
                // The frame check comes first, so the condition is not tested in the frame the
                // wait began. An empty condition is never ready.
                case W::Until: ready = p.sinceFrame < Time::frameCount && p.condition && p.condition(); break;
                default: break;
            }
        }
        if (!ready) continue;
        // A step may start routines and grow the list: hold no reference across it.
        const RoutineHandle id = routines_[i].id;
        // The id is compared because the step may have changed what lies at i; another routine's
        // handle must not be emptied.
        if (!Step(routines_[i].handle) && i < routines_.size() && routines_[i].id == id) routines_[i].handle = {};
    }
    inRoutinePass_ = false;
    PruneRoutines();
}

// ---- the frame ---------------------------------------------------------------------

void World::RunStarts() {
    if (pendingStart_.empty()) return;
    std::vector<Ref<Component>> now;
    // Swapped out, so components enabled by a Start gather in pendingStart_ for the next call and
    // do not disturb this loop.
    now.swap(pendingStart_);
    for (auto& r : now) {
        Component* c = r.get();
        if (!c || c->started_) continue;
        // Not running now: OnEnable lists it again when it next runs.
        if (!c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
}

void World::RunFixedStep() {
    const float frameDelta = Time::deltaTime;
    Time::inFixedStep = true;
    // FixedUpdate code reading deltaTime gets the step length; the frame's value is put back
    // below, before Update needs it.
    Time::deltaTime = Time::fixedDeltaTime;
    Time::fixedTime += Time::fixedDeltaTime;
    ++iterating_;
    // Components enabled during the pass are added beyond n and wait for the next one.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = active_[i]; c && c->started_) c->FixedUpdate();
    --iterating_;
    // Still counted as inside the step: inFixedStep is true and deltaTime is the step length.
    if (afterFixedUpdate) afterFixedUpdate();
    Time::inFixedStep = false;
    Time::deltaTime = frameDelta;
    CompactActive();
}

void World::Tick(float frameTime) {
    if (frameTime < 0) frameTime = 0;
    ++Time::frameCount;
    Time::unscaledDeltaTime = frameTime;
    Time::unscaledTime += frameTime;
    Time::realtimeSinceStartup += frameTime;
    // A frame of 1 s moves game time by only 1/3 s at time scale 1, while the unscaled clocks move
    // the full second. This also bounds how many fixed steps one long frame causes.
    Time::deltaTime = std::min(frameTime, Time::maximumDeltaTime) * Time::timeScale;
    Time::time += Time::deltaTime;

    // Ahead of the fixed steps, because the loops skip components that have not started.
    RunStarts();
    fixedAccumulator_ += Time::deltaTime;
    // With a 0.05 s frame, steps of 0.02 and nothing left over, two steps run, 0.01 remains and
    // fixedAlpha becomes 0.5. The small tolerance lets a step run despite rounding; the remainder
    // may then fall just below 0, which the clamp lifts. A step length of 0 would never use up the
    // time, hence the first test.
    while (Time::fixedDeltaTime > 0 && fixedAccumulator_ + 1e-7 >= Time::fixedDeltaTime) {
        fixedAccumulator_ -= Time::fixedDeltaTime;
        RunFixedStep();
        RunStarts();
    }
    Time::fixedAlpha = Time::fixedDeltaTime > 0
                           ? std::clamp(static_cast<float>(fixedAccumulator_ / Time::fixedDeltaTime), 0.0f, 1.0f)
                           : 1.0f;

    RunStarts();
    ++iterating_;
    size_t n = active_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = active_[i]; c && c->started_) c->Update();
    --iterating_;
    CompactActive();

    RunInvokes();
    RunRoutines(false);

    ++iterating_;
    // Counted afresh after compaction. A component first enabled in Update is in the list but not
    // started, so it gets no LateUpdate until RunStarts has reached it next frame.
    n = active_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = active_[i]; c && c->started_) c->LateUpdate();
    --iterating_;
    CompactActive();

    RunRoutines(true);
    // After the last hooks, so an object destroyed during this frame still completes it.
    RunDestroys();

    if (!pendingScene_.empty()) {
        // Taken out before loading, so a LoadScene call made by the loader is kept for the end of
        // the next frame.
        std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        LoadSceneNow(name);
    }
}

// Only the name is kept: a second call in the same frame replaces the first, and an empty name
// leaves nothing pending.
void World::LoadScene(const std::string& name) { pendingScene_ = name; }

void World::LoadSceneNow(const std::string& name) {
    pendingScene_.clear();   // the latest request wins
    // Everything not kept across loads goes first.
    for (size_t i = roots_.size(); i-- > 0;) {
        if (i >= roots_.size()) continue;
        if (!roots_[i]->dontDestroyOnLoad_) DestroyImmediate(roots_[i].get());
    }
    // Set before the loader runs, so code woken by it already sees the new name.
    activeScene_ = name;
    if (sceneLoader_) sceneLoader_(*this, name);
    else Log::Error("LoadScene ", name, ": no scene loader is set");
}

}  // namespace eng
