/*
 * Runs a controller's state machine on a game object. Each LateUpdate advances the current state,
 * writes its clip's pose, fires the events passed and then takes at most one transition. The
 * setters, Play and CrossFade first call Sync, which rebuilds values, bindings and start state
 * when the controller has changed; the const getters cannot rebuild and answer from defaults
 * instead. Event methods may call back into this object or destroy it, so code that fires events
 * holds a Ref to itself and compares serial_, which Rebind and EnterState raise, before it goes
 * on.
 */
#include "engine/anim/Animator.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

namespace {
// currentStateName returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNoState;

const char* TypeWord(AnimatorParameterType t) { return EnumName(t); }
}  // namespace

// Copies the settings only. Bindings point at the original's objects, so values, bindings and
// current state are left for the copy's own Sync to build.
Animator::Animator(const Animator& o)
    : Component(o),
      controller(o.controller),
      speed(o.speed),
      updateMode(o.updateMode),
      keepStateOnDisable(o.keepStateOnDisable) {}

// ---- binding ----------------------------------------------------------------

const AnimatorController* Animator::Sync() {
    // The result is null when there is no controller, so callers test it before using values_ or
    // bindings_.
    if (!Synced()) Rebind();
    return bound_;
}

// Drops all run state and starts over on the present controller. current_ stays -1 when there is
// no controller or it has no states, and LateUpdate then does nothing.
void Animator::Rebind() {
    const AnimatorController* c = controller.get();
    bound_ = c;
    current_ = -1;
    stateTime_ = steppedTime_ = 0;
    fresh_ = true;
    fadeLength_ = 0;
    // Tells an event loop further up the call stack that its state is gone.
    ++serial_;
    values_.clear();
    bindings_.clear();
    stateBound_.clear();
    if (!c) return;
    values_.resize(c->parameters.size());
    for (size_t i = 0; i < c->parameters.size(); ++i) {
        const AnimatorParameter& p = c->parameters[i];
        // A trigger starts unset, whatever default the controller gives it.
        values_[i] = {p.defaultFloat, p.defaultInt, p.type == AnimatorParameterType::Trigger ? false : p.defaultBool};
    }
    bindings_.resize(c->states.size());
    stateBound_.assign(c->states.size(), 0);
    // An out-of-range default is pulled in: 5 with three states becomes 2. The test for empty
    // matters, because std::clamp is undefined when the upper bound (-1) is below the lower.
    if (!c->states.empty()) current_ = std::clamp(c->defaultState, 0, static_cast<int>(c->states.size()) - 1);
    // Every state is bound now, so entering one later (in the middle of a
    // run) finds its bindings ready and allocates nothing.
    for (size_t i = 0; i < c->states.size(); ++i) BindState(static_cast<int>(i));
}

void Animator::BindState(int index) {
    const AnimatorState& st = bound_->states[static_cast<size_t>(index)];
    // Rebinding on each entry picks up parts attached since; only the first
    // binding reports paths that name nothing.
    if (AnimationClip* clip = st.clip.get())
        detail::BindClip(gameObject(), *clip, bindings_[static_cast<size_t>(index)], !stateBound_[static_cast<size_t>(index)]);
    // Also marked for a state without clip, so the flag means the binding was tried, not that it
    // found objects.
    stateBound_[static_cast<size_t>(index)] = 1;
}

// 0 stands for both an empty clip and none; Step treats either as already at its end.
float Animator::LengthOf(int state) const {
    const AnimationClip* clip = bound_->states[static_cast<size_t>(state)].clip.get();
    return clip ? clip->length : 0;
}

// ---- parameters -------------------------------------------------------------

int Animator::Param(const AnimatorController& c, const std::string& name, AnimatorParameterType a,
                    AnimatorParameterType b, const char* what) const {
    // Looks a parameter up and accepts either of two types; -1 tells the caller to leave values_
    // alone. Warnings are kept per name, so after one complaint about a name later ones stay
    // silent, even if the reason differs.
    int i = c.FindParameter(name);
    auto warnOnce = [&](const std::string& text) {
        if (std::find(warned_.begin(), warned_.end(), name) != warned_.end()) return;
        warned_.push_back(name);
        Log::Warning("animator: ", gameObject() ? gameObject()->Path() : std::string("?"), ": ", text);
    };
    if (i < 0) {
        warnOnce("no parameter named \"" + name + "\"");
        return -1;
    }
    AnimatorParameterType t = c.parameters[static_cast<size_t>(i)].type;
    if (t != a && t != b) {
        warnOnce("parameter \"" + name + "\" is a " + TypeWord(t) + ", not a " + what);
        return -1;
    }
    return i;
}

// The trigger stays set across frames until a transition that names it is taken, ResetTrigger is
// called or a rebind clears the values.
void Animator::SetTrigger(const std::string& name) {
    if (const AnimatorController* c = Sync())
        if (int i = ParamOf(*c, name, AnimatorParameterType::Trigger, "trigger"); i >= 0) values_[static_cast<size_t>(i)].b = true;
}

void Animator::ResetTrigger(const std::string& name) {
    if (const AnimatorController* c = Sync())
        if (int i = ParamOf(*c, name, AnimatorParameterType::Trigger, "trigger"); i >= 0) values_[static_cast<size_t>(i)].b = false;
}

bool Animator::IsTriggerSet(const std::string& name) const {
    const AnimatorController* c = controller.get();
    // After a controller swap values_ still belongs to the old one, so an index found in the new
    // controller must not be used on it.
    if (!c || !Synced()) return false;
    int i = ParamOf(*c, name, AnimatorParameterType::Trigger, "trigger");
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (const AnimatorController* c = Sync())
        if (int i = ParamOf(*c, name, AnimatorParameterType::Bool, "bool"); i >= 0) values_[static_cast<size_t>(i)].b = value;
}

bool Animator::GetBool(const std::string& name) const {
    const AnimatorController* c = controller.get();
    if (!c) return false;
    int i = ParamOf(*c, name, AnimatorParameterType::Bool, "bool");
    if (i < 0) return false;
    // Before a rebind the controller's default is what Rebind would store, so the answer does not
    // change when Sync runs. GetFloat and GetInteger work the same way.
    return Synced() ? values_[static_cast<size_t>(i)].b : c->parameters[static_cast<size_t>(i)].defaultBool;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (const AnimatorController* c = Sync())
        if (int i = ParamOf(*c, name, AnimatorParameterType::Float, "float"); i >= 0) values_[static_cast<size_t>(i)].f = value;
}

float Animator::GetFloat(const std::string& name) const {
    const AnimatorController* c = controller.get();
    if (!c) return 0;
    int i = ParamOf(*c, name, AnimatorParameterType::Float, "float");
    if (i < 0) return 0;
    return Synced() ? values_[static_cast<size_t>(i)].f : c->parameters[static_cast<size_t>(i)].defaultFloat;
}

void Animator::SetInteger(const std::string& name, int value) {
    if (const AnimatorController* c = Sync())
        if (int i = ParamOf(*c, name, AnimatorParameterType::Int, "int"); i >= 0) values_[static_cast<size_t>(i)].i = value;
}

int Animator::GetInteger(const std::string& name) const {
    const AnimatorController* c = controller.get();
    if (!c) return 0;
    int i = ParamOf(*c, name, AnimatorParameterType::Int, "int");
    if (i < 0) return 0;
    return Synced() ? values_[static_cast<size_t>(i)].i : c->parameters[static_cast<size_t>(i)].defaultInt;
}

bool Animator::HasParameter(const std::string& name) const {
    const AnimatorController* c = controller.get();
    return c && c->FindParameter(name) >= 0;
}

// ---- states -----------------------------------------------------------------

int Animator::StateIndex(const AnimatorController& c, const std::string& name) const {
    const std::string& layer = c.layerName;
    // Accepts the state name with its layer in front: with a layer called Base, "Base.Run" finds
    // "Run". The length test guarantees a character after the layer name, so reading the dot stays
    // in range.
    if (name.size() > layer.size() + 1 && name.compare(0, layer.size(), layer) == 0 && name[layer.size()] == '.')
        return c.FindState(std::string_view(name).substr(layer.size() + 1));
    return c.FindState(name);
}

void Animator::Play(const std::string& state) { Play(state, 0); }

void Animator::Play(const std::string& state, float normalizedTime) {
    const AnimatorController* c = Sync();
    if (!c) return;
    int i = StateIndex(*c, state);
    if (i < 0) {
        Log::Warning("animator: ", gameObject() ? gameObject()->Path() : std::string("?"), ": no state named \"", state,
                     "\"");
        return;
    }
    // The fraction becomes seconds: 0.25 of a 2 s clip starts at 0.5. Enter events are held back;
    // fresh_ remains true, so the next Step fires those at the start time.
    EnterState(i, static_cast<double>(normalizedTime) * LengthOf(i), 0, false);
}

void Animator::CrossFade(const std::string& state, float seconds) {
    const AnimatorController* c = Sync();
    if (!c) return;
    int i = StateIndex(*c, state);
    if (i < 0) {
        Log::Warning("animator: ", gameObject() ? gameObject()->Path() : std::string("?"), ": no state named \"", state,
                     "\"");
        return;
    }
    // With seconds at 0 or less EnterState does not blend, which makes this the same as Play from
    // the start.
    EnterState(i, 0, seconds, false);
}

bool Animator::IsInState(const std::string& name) const {
    const AnimatorController* c = controller.get();
    if (!c || c->states.empty()) return false;
    // Until Sync has run, the controller's default state stands in for the current one.
    int cur = Synced() ? current_ : c->defaultState;
    if (cur < 0) return false;
    return StateIndex(*c, name) == cur;
}

const std::string& Animator::currentStateName() const {
    const AnimatorController* c = controller.get();
    if (!c || c->states.empty()) return kNoState;
    int cur = Synced() ? current_ : c->defaultState;
    return cur < 0 ? kNoState : c->states[static_cast<size_t>(cur)].name;
}

float Animator::currentNormalizedTime() const {
    if (!Synced() || current_ < 0) return 0;
    float length = LengthOf(current_);
    // Time keeps counting across loops, so 1.5 s into a 0.6 s loop gives 2.5. Without a length the
    // answer is 0 until the first step and 1 after it.
    if (length > 0) return static_cast<float>(stateTime_ / length);
    return fresh_ ? 0.0f : 1.0f;
}

// Makes index the current state. The pose must be captured before anything of the new state is
// written, and it covers the objects the new state animates, not those of the old. Without a blend
// the first pose is written at once; with one, the next Step writes it.
void Animator::EnterState(int index, double time, float blendSeconds, bool fireEnterEvents) {
    BindState(index);
    std::vector<detail::ClipBinding>& bindings = bindings_[static_cast<size_t>(index)];
    if (blendSeconds > 0) {
        detail::CapturePose(bindings, fadeFrom_);
        fadeLength_ = blendSeconds;
        fadeElapsed_ = 0;
    } else {
        fadeLength_ = 0;
    }
    current_ = index;
    stateTime_ = steppedTime_ = time;
    fresh_ = true;
    // Raised before any event fires, so that an event loop that led here stops and the one below
    // can compare with the new value.
    ++serial_;

    const AnimatorState& st = bound_->states[static_cast<size_t>(index)];
    AnimationClip* clip = st.clip.get();
    if (!clip) return;
    // The state's loop flag decides, and the clip's own wrapMode is not consulted.
    const WrapMode mode = st.loop ? WrapMode::Loop : WrapMode::ClampForever;
    if (blendSeconds <= 0) detail::ApplyPose(bindings, WrapClipTime(time, clip->length, mode));
    if (!fireEnterEvents) return;
    Ref<Animator> self(this);
    const unsigned serial = serial_;
    GameObject* receiver = gameObject();
    // From and to are equal, so only events exactly at the entry time are met.
    detail::ForEachEvent(*clip, mode, time, time, true, [&](const AnimationEvent& e) {
        detail::SendEvent(receiver, *clip, e);
        return self && serial_ == serial;
    });
    if (!self || serial_ != serial) return;
    // Those events have been fired, so the next Step must not meet them again.
    fresh_ = false;
}

// All conditions must hold. An empty list holds, which lets a transition depend on exit time
// alone; a parameter index out of range never does.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        if (c.parameter < 0 || static_cast<size_t>(c.parameter) >= values_.size()) return false;
        const Value& v = values_[static_cast<size_t>(c.parameter)];
        const bool isInt = bound_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Int;
        const double x = isInt ? static_cast<double>(v.i) : static_cast<double>(v.f);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v.b; break;
            case AnimatorConditionMode::IfNot: ok = !v.b; break;
            case AnimatorConditionMode::Greater: ok = x > c.threshold; break;
            case AnimatorConditionMode::Less: ok = x < c.threshold; break;
            // For an int the threshold is cut to a whole number, so 2.7 equals the value 2.
            // Greater and Less compare with 2.7 itself.
            case AnimatorConditionMode::Equals: ok = isInt ? v.i == static_cast<int>(c.threshold) : x == c.threshold; break;
            case AnimatorConditionMode::NotEqual: ok = isInt ? v.i != static_cast<int>(c.threshold) : x != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Transitions from any state are tried before those of the current state, and within each pass the
// first match in the controller's order wins.
const AnimatorTransition* Animator::FindTransition(double prevNorm, double curNorm, bool fresh) const {
    const bool loop = bound_->states[static_cast<size_t>(current_)].loop;
    auto exitReached = [&](double e) {
        // k is the first pass whose exit point lies after prevNorm. With e = 0.75, going from 1.5
        // to 1.8 gives k = 1 and 1.75 is reached; the next step from 1.8 gives k = 2 and waits for
        // 2.75. A fresh step also counts a point exactly at its start, hence ceil.
        if (loop && e < 1) {
            // Checked once a loop: the pass in which the fraction e is crossed.
            double k = fresh ? std::ceil(prevNorm - e) : std::floor(prevNorm - e) + 1;
            // A time before the start would give a negative pass, which does not count.
            k = std::max(k, 0.0);
            return k + e <= curNorm;
        }
        // Once reached this stays true on later steps, so a transition can still wait for its
        // conditions. In a loop with e below 1 there is one chance per pass.
        return curNorm >= e;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : bound_->transitions) {
            if (pass == 0) {
                if (t.from != AnimatorController::kAnyState) continue;
                // Otherwise a condition that stays true would restart the state on each step.
                if (t.to == current_ && !t.canTransitionToSelf) continue;
            } else if (t.from != current_) {
                continue;
            }
            if (t.hasExitTime && !exitReached(t.exitTime)) continue;
            if (!ConditionsHold(t)) continue;
            return &t;
        }
    }
    return nullptr;
}

void Animator::Step(float dt) {
    const AnimatorState& st = bound_->states[static_cast<size_t>(current_)];
    AnimationClip* clip = st.clip.get();
    // A time other than the one the last step left was set from elsewhere, so events exactly at it
    // are still due.
    const bool fresh = fresh_ || stateTime_ != steppedTime_;
    const double from = stateTime_;
    const double to = from + static_cast<double>(dt) * st.speed;
    // Stored before the events fire, so a called method sees the new time, and the pose below is
    // already written when it runs.
    stateTime_ = to;
    const float length = clip ? clip->length : 0;

    if (clip) {
        const WrapMode mode = st.loop ? WrapMode::Loop : WrapMode::ClampForever;
        if (!stateBound_[static_cast<size_t>(current_)]) BindState(current_);
        const std::vector<detail::ClipBinding>& bindings = bindings_[static_cast<size_t>(current_)];
        const float at = WrapClipTime(to, length, mode);
        // LateUpdate has already added this frame to fadeElapsed_: 0.1 s into a 0.4 s fade gives
        // the clip a weight of 0.25.
        if (fadeLength_ > 0) detail::ApplyBlend(bindings, at, fadeFrom_, std::min(1.0f, fadeElapsed_ / fadeLength_));
        else detail::ApplyPose(bindings, at);

        Ref<Animator> self(this);
        const unsigned serial = serial_;
        GameObject* receiver = gameObject();
        detail::ForEachEvent(*clip, mode, from, to, fresh, [&](const AnimationEvent& e) {
            detail::SendEvent(receiver, *clip, e);
            return self && serial_ == serial;
        });
        // After a state change st, clip and bindings describe the old state, so nothing more may
        // be done with them. Synced() covers a method that swapped the controller, which by itself
        // does not raise serial_.
        if (!self || serial_ != serial || !Synced()) return;
    }
    steppedTime_ = to;
    fresh_ = false;

    // Without a length the state runs from 0 to 1 on its first step and stays at 1, so an exit
    // time up to 1 is reached at once.
    const double prevNorm = length > 0 ? from / length : (fresh ? 0.0 : 1.0);
    const double curNorm = length > 0 ? to / length : 1.0;
    // One transition per step, so a chain of states takes a frame for each. The new state starts
    // at 0 and time left over is not carried across.
    if (const AnimatorTransition* t = FindTransition(prevNorm, curNorm, fresh)) {
        // Only triggers named by the taken transition are used up; others stay pending. Clearing
        // comes before EnterState, whose events may set the same trigger again or rebind the
        // values.
        for (const AnimatorCondition& c : t->conditions)
            if (bound_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
                values_[static_cast<size_t>(c.parameter)].b = false;
        EnterState(t->to, 0, t->duration, true);
    }
}

// ---- hooks --------------------------------------------------------------------

void Animator::OnEnable() {
    if (resetOnEnable_) {
        resetOnEnable_ = false;
        // The reset waits until the component is enabled again, so the getters still report the
        // last state while it is off.
        Rebind();
    }
}

void Animator::OnDisable() {
    // Only leaving the active hierarchy forgets the state; switching the
    // component off holds it.
    if (!keepStateOnDisable && gameObject() && !gameObject()->activeInHierarchy()) resetOnEnable_ = true;
}

void Animator::LateUpdate() {
    if (!Sync() || current_ < 0) return;
    const float dt = (updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime) * speed;
    // The absolute value lets a fade finish when speed is negative; at speed 0 the fade stands
    // still with the clip.
    if (fadeLength_ > 0) fadeElapsed_ += std::fabs(dt);
    Step(dt);
    // Tested after Step so that the last frame of the fade is still drawn at full weight. A fade
    // that Step has just started has 0 elapsed and is kept.
    if (fadeLength_ > 0 && fadeElapsed_ >= fadeLength_) fadeLength_ = 0;
}

// Play is overloaded, so the cast picks the form with one string for calls by name.
ENG_REFLECT(Animator, ENG_FIELD(controller), ENG_FIELD(speed), ENG_FIELD(updateMode), ENG_FIELD(keepStateOnDisable),
            ENG_METHOD(SetTrigger), ENG_METHOD(ResetTrigger),
            ::eng::detail::MakeMethod<Self>("Play", static_cast<void (Self::*)(const std::string&)>(&Self::Play)))
}  // namespace eng
