/*
 * Builds state machine data in two ways: directly through the Add methods, or from JSON through
 * Read, which is registered as the asset reader at static initialization. Names are resolved to
 * indices into the controller's vectors, so the JSON path reads parameters, then states, then the
 * default state, then transitions, each step looking up what the earlier ones stored. The read
 * helpers share one LoadContext and set its field path before a check, so that a failure points at
 * the JSON element at fault. They rely on Fail not returning, since the code after a failed check
 * goes on to use the value. The Add methods do none of these checks.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/JsonFile.h"

namespace eng {

// Linear search by exact name, returning the first match. The layer is not stripped here, so "Base
// Layer.Idle" does not find a state named "Idle".
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Returns the new parameter's index, which stays valid as long as entries are only appended.
// Duplicate names are not rejected, and FindParameter would then see only the first.
int AnimatorController::AddParameter(std::string name, AnimatorParameterType type) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = type;
    parameters.push_back(std::move(p));
    return static_cast<int>(parameters.size()) - 1;
}

// Unlike the JSON reader, this takes the loop flag as given and does not look at the clip's wrap
// mode.
int AnimatorController::AddState(std::string name, AnimationClip* clip, bool loop, float speed) {
    AnimatorState s;
    s.name = std::move(name);
    s.clip = clip;
    s.loop = loop;
    s.speed = speed;
    states.push_back(std::move(s));
    return static_cast<int>(states.size()) - 1;
}

// The reference points into the transitions vector, so finish filling in conditions and timing
// before adding another transition, which may reallocate the storage. The indices are stored
// unchecked.
AnimatorTransition& AnimatorController::AddTransition(int from, int to) {
    AnimatorTransition t;
    t.from = from;
    t.to = to;
    transitions.push_back(std::move(t));
    return transitions.back();
}

// A name that is not found leaves parameter at -1 in the result, so add the parameter before
// building conditions on it.
AnimatorCondition AnimatorController::Condition(std::string_view parameter, AnimatorConditionMode mode,
                                                float threshold) const {
    AnimatorCondition c;
    c.parameter = FindParameter(parameter);
    c.mode = mode;
    c.threshold = threshold;
    return c;
}

namespace {

constexpr const char* kAnyStateName = "Any State";

// Reads a required, non-empty string. The field path is extended first, so both a missing key and
// a wrong type are reported at base.key.
std::string ReadName(const Json& j, const char* key, LoadContext& ctx, const std::string& base) {
    ctx.field = base + "." + key;
    auto it = j.find(key);
    if (it == j.end()) ctx.Fail(std::string("missing \"") + key + "\"");
    if (!it->is_string() || it->get<std::string>().empty()) ctx.Fail("expected a name, got " + it->dump());
    return it->get<std::string>();
}

// Leaves both out and ctx.field untouched when the key is absent. Callers use this by putting the
// default in out beforehand, and they set the field again before their own checks.
template <class T> void ReadOptional(const Json& j, const char* key, T& out, LoadContext& ctx, const std::string& base) {
    if (auto it = j.find(key); it != j.end()) {
        ctx.field = base + "." + key;
        FieldTraits<T>::Read(*it, out, ctx);
    }
}

void ReadParameter(AnimatorController& c, const Json& pj, LoadContext& ctx, const std::string& base) {
    ctx.field = base;
    if (!pj.is_object()) ctx.Fail("expected {\"name\", \"type\"}, got " + pj.dump());
    CheckKeys(pj, {"name", "type", "default"}, ctx, base, "a parameter");
    AnimatorParameter p;
    p.name = ReadName(pj, "name", ctx, base);
    // Conditions refer to parameters by name and the lookup stops at the first match, so a second
    // one of the same name could not be reached.
    if (c.FindParameter(p.name) >= 0) ctx.Fail("a second parameter named \"" + p.name + "\"");
    ctx.field = base + ".type";
    auto type = pj.find("type");
    if (type == pj.end()) ctx.Fail("a parameter needs a type: trigger, bool, float or int");
    FieldTraits<AnimatorParameterType>::Read(*type, p.type, ctx);
    if (auto d = pj.find("default"); d != pj.end()) {
        ctx.field = base + ".default";
        // The type decides which default member is filled, so it has to be read before this point.
        // The members for the other types keep their initial values.
        switch (p.type) {
            case AnimatorParameterType::Float: FieldTraits<float>::Read(*d, p.defaultFloat, ctx); break;
            case AnimatorParameterType::Int: FieldTraits<int>::Read(*d, p.defaultInt, ctx); break;
            case AnimatorParameterType::Bool: FieldTraits<bool>::Read(*d, p.defaultBool, ctx); break;
            case AnimatorParameterType::Trigger: ctx.Fail("a trigger has no default (it starts unset)");
        }
    }
    c.parameters.push_back(std::move(p));
}

void ReadState(AnimatorController& c, const Json& sj, LoadContext& ctx, const std::string& base) {
    ctx.field = base;
    if (!sj.is_object()) ctx.Fail("expected {\"name\", \"clip\"}, got " + sj.dump());
    CheckKeys(sj, {"name", "clip", "speed", "loop"}, ctx, base, "a state");
    AnimatorState s;
    s.name = ReadName(sj, "name", ctx, base);
    // ReadTransition compares "from" with this name before searching the states, so a state called
    // this could not be the source of a transition.
    if (s.name == kAnyStateName) ctx.Fail("\"Any State\" names the source of any-state transitions, not a state");
    if (s.name.find('.') != std::string::npos) ctx.Fail("a state name cannot contain '.' (it separates the layer)");
    if (c.FindState(s.name) >= 0) ctx.Fail("a second state named \"" + s.name + "\"");
    ReadOptional(sj, "clip", s.clip, ctx, base);
    // Sets the fallback before "loop" is read: a looping clip with "loop": false ends up not
    // looping, and a state without a clip defaults to false. The clip must therefore be read
    // first.
    s.loop = s.clip && s.clip->wrapMode == WrapMode::Loop;
    ReadOptional(sj, "speed", s.speed, ctx, base);
    ReadOptional(sj, "loop", s.loop, ctx, base);
    c.states.push_back(std::move(s));
}

// Turns one JSON condition into a parameter index, a mode and a float threshold, accepting only
// the modes that suit the parameter's type. Bool comparisons are reduced to If or IfNot, so a bool
// condition never leaves here as Equals or NotEqual.
AnimatorCondition ReadCondition(const AnimatorController& c, const Json& cj, LoadContext& ctx, const std::string& base) {
    using Mode = AnimatorConditionMode;
    using Type = AnimatorParameterType;
    ctx.field = base;
    if (!cj.is_object()) ctx.Fail("expected {\"parameter\", \"mode\", \"value\"}, got " + cj.dump());
    CheckKeys(cj, {"parameter", "mode", "value"}, ctx, base, "a condition");
    AnimatorCondition cond;
    const std::string name = ReadName(cj, "parameter", ctx, base);
    cond.parameter = c.FindParameter(name);
    if (cond.parameter < 0) ctx.Fail("no parameter named \"" + name + "\"");
    const Type type = c.parameters[static_cast<size_t>(cond.parameter)].type;
    const bool hasMode = cj.contains("mode");
    // Without a mode the condition keeps the struct's default, If. That suits triggers and bools,
    // but a number has to name its comparison.
    if (hasMode) {
        ctx.field = base + ".mode";
        FieldTraits<Mode>::Read(cj["mode"], cond.mode, ctx);
    } else if (type == Type::Float || type == Type::Int) {
        ctx.field = base + ".mode";
        ctx.Fail("a condition on the number \"" + name + "\" needs a mode (greater, less, equals...)");
    }
    const Json* value = cj.contains("value") ? &cj["value"] : nullptr;
    ctx.field = base + ".mode";
    // Shared by the two numeric types. An int parameter insists on a JSON integer, so 2.5 is
    // refused there but accepted for a float. The threshold is stored as a float in both cases.
    auto needValue = [&](bool integer) {
        ctx.field = base + ".value";
        if (!value || !value->is_number() || (integer && !value->is_number_integer()))
            ctx.Fail(std::string("expected ") + (integer ? "an integer" : "a number") + " to compare \"" + name +
                     "\" with");
        cond.threshold = value->get<float>();
    };
    switch (type) {
        case Type::Trigger:
            if (cond.mode != Mode::If) ctx.Fail("a trigger condition only tests that it is set (mode \"if\")");
            if (value) ctx.Fail("a trigger condition takes no value");
            break;
        case Type::Bool:
            if (cond.mode == Mode::Equals || cond.mode == Mode::NotEqual) {
                ctx.field = base + ".value";
                if (!value || !value->is_boolean()) ctx.Fail("expected true or false to compare \"" + name + "\" with");
                // Folds mode and value into one wanted state. For example, equals false gives
                // (false == true), so IfNot; notEqual false gives (false == false), so If.
                bool want = value->get<bool>() == (cond.mode == Mode::Equals);
                cond.mode = want ? Mode::If : Mode::IfNot;
            } else if (cond.mode != Mode::If && cond.mode != Mode::IfNot) {
                ctx.Fail("a bool condition is if, ifNot, equals or notEqual");
            } else if (value) {
                ctx.Fail("\"if\" and \"ifNot\" take no value");
            }
            break;
        case Type::Float:
            if (cond.mode != Mode::Greater && cond.mode != Mode::Less) ctx.Fail("a float condition is greater or less");
            needValue(false);
            break;
        case Type::Int:
            if (cond.mode == Mode::If || cond.mode == Mode::IfNot)
                ctx.Fail("an int condition is greater, less, equals or notEqual");
            needValue(true);
            break;
    }
    return cond;
}

// Needs the controller's parameters and states to be complete, because it resolves names to
// indices as it goes. The transition is appended only after its checks pass, which keeps the list
// in file order.
void ReadTransition(AnimatorController& c, const Json& tj, LoadContext& ctx, const std::string& base) {
    ctx.field = base;
    if (!tj.is_object()) ctx.Fail("expected {\"from\", \"to\", \"conditions\"}, got " + tj.dump());
    CheckKeys(tj, {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "canTransitionToSelf"}, ctx, base,
              "a transition");
    AnimatorTransition t;
    const std::string from = ReadName(tj, "from", ctx, base);
    if (from == kAnyStateName) {
        // kAnyState has the same value, -1, that FindState returns for a miss. The name is
        // therefore compared first, and the negative check applies only in the other branch.
        t.from = AnimatorController::kAnyState;
    } else {
        t.from = c.FindState(from);
        if (t.from < 0) ctx.Fail("no state named \"" + from + "\"");
    }
    const std::string to = ReadName(tj, "to", ctx, base);
    t.to = c.FindState(to);
    if (t.to < 0) ctx.Fail("no state named \"" + to + "\"");

    if (auto it = tj.find("conditions"); it != tj.end()) {
        ctx.field = base + ".conditions";
        if (!it->is_array()) ctx.Fail("expected a list of conditions, got " + it->dump());
        for (size_t i = 0; i < it->size(); ++i)
            t.conditions.push_back(ReadCondition(c, (*it)[i], ctx, base + ".conditions[" + std::to_string(i) + "]"));
    }
    const bool exitGiven = tj.contains("exitTime");
    // Giving "exitTime" alone turns the exit time on. An explicit "hasExitTime" then overrides
    // this: true without a time keeps the default of 1, while false together with a time is
    // refused below.
    t.hasExitTime = exitGiven;
    ReadOptional(tj, "hasExitTime", t.hasExitTime, ctx, base);
    ReadOptional(tj, "exitTime", t.exitTime, ctx, base);
    ctx.field = base + ".exitTime";
    if (exitGiven && !t.hasExitTime) ctx.Fail("an exit time needs \"hasExitTime\": true");
    // Written as a negated comparison so that NaN fails too; exitTime < 0 would let it through.
    // The duration check does the same.
    if (!(t.exitTime >= 0)) ctx.Fail("an exit time cannot be negative");
    ReadOptional(tj, "duration", t.duration, ctx, base);
    ctx.field = base + ".duration";
    if (!(t.duration >= 0)) ctx.Fail("a duration cannot be negative");
    ReadOptional(tj, "canTransitionToSelf", t.canTransitionToSelf, ctx, base);

    ctx.field = base;
    if (t.from == AnimatorController::kAnyState && t.hasExitTime)
        ctx.Fail("an any-state transition has no state to take an exit time from");
    // Catches an empty "conditions" list as well as a missing one, since both leave the vector
    // empty.
    if (t.conditions.empty() && !t.hasExitTime) ctx.Fail("a transition needs conditions, an exit time, or both");
    c.transitions.push_back(std::move(t));
}

// Calls fn with each element and its path, such as "states[2]", in file order. A missing key
// counts as an empty list, so a caller that needs entries must check for them afterwards.
template <class Fn> void ReadList(const Json& j, const char* key, LoadContext& ctx, Fn&& fn) {
    auto it = j.find(key);
    if (it == j.end()) return;
    ctx.field = key;
    if (!it->is_array()) ctx.Fail("expected a list, got " + it->dump());
    for (size_t i = 0; i < it->size(); ++i) fn((*it)[i], std::string(key) + "[" + std::to_string(i) + "]");
}

}  // namespace

// Returns a new controller owned by the caller. The order of the lists in the JSON object does not
// matter, because they are fetched by key in the order the lookups need.
std::unique_ptr<AnimatorController> AnimatorController::Read(const Json& j, LoadContext& ctx) {
    auto c = std::make_unique<AnimatorController>();
    ctx.field.clear();
    if (!j.is_object()) ctx.Fail("expected an object of AnimatorController fields");
    CheckKeys(j, {"layer", "parameters", "defaultState", "states", "transitions"}, ctx, "", "a controller");
    if (auto it = j.find("layer"); it != j.end()) {
        ctx.field = "layer";
        // The dot separates layer from state in names like "Base Layer.Idle", so neither part may
        // contain one.
        if (!it->is_string() || it->get<std::string>().empty() || it->get<std::string>().find('.') != std::string::npos)
            ctx.Fail("expected a layer name without '.', got " + it->dump());
        c->layerName = it->get<std::string>();
    }
    ReadList(j, "parameters", ctx, [&](const Json& e, const std::string& base) { ReadParameter(*c, e, ctx, base); });
    ReadList(j, "states", ctx, [&](const Json& e, const std::string& base) { ReadState(*c, e, ctx, base); });
    // Checked before the default state because that index stays 0 when "defaultState" is absent,
    // which is only valid with at least one state.
    ctx.field = "states";
    if (c->states.empty()) ctx.Fail("a controller needs at least one state");
    if (j.contains("defaultState")) {
        ctx.field = "defaultState";
        const Json& d = j["defaultState"];
        if (!d.is_string()) ctx.Fail("expected a state name, got " + d.dump());
        c->defaultState = c->FindState(d.get<std::string>());
        if (c->defaultState < 0) ctx.Fail("no state named " + d.dump());
    }
    ReadList(j, "transitions", ctx, [&](const Json& e, const std::string& base) { ReadTransition(*c, e, ctx, base); });
    // Clears the path left by the last element read, so that the context does not go on pointing
    // into this controller.
    ctx.field.clear();
    return c;
}

// Controllers are content assets: content/anim/controllers/<name>.json.
namespace {
// The bool exists only so that its initializer runs the registration during static initialization;
// its value carries no information.
const bool controllerKindRegistered = [] {
    // The lambda names its return type so that the unique_ptr to the controller converts to one
    // holding the Asset base.
    Content::RegisterAssetKind(std::type_index(typeid(AnimatorController)), "AnimatorController", "anim/controllers",
                               [](const Json& j, LoadContext& ctx) -> std::unique_ptr<Asset> {
                                   return AnimatorController::Read(j, ctx);
                               });
    return true;
}();
}  // namespace

}  // namespace eng
