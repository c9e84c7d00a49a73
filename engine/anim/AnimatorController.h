#pragma once
// The state machine an Animator runs: parameters, states (each a clip with
// a speed and a loop flag) and transitions between them. One layer.
//
// Content form (content/anim/controllers/<name>.json):
//
//   { "layer": "Base Layer",                       // optional; for "Layer.State" names
//     "parameters": [ { "name": "TriOpen", "type": "trigger" },
//                     { "name": "isMainMenu", "type": "bool", "default": true },
//                     { "name": "Blend", "type": "float" }, { "name": "Pick", "type": "int" } ],
//     "defaultState": "Idle",                      // optional; default: the first state
//     "states": [ { "name": "Idle", "clip": "anim/clips/ui/panel_idle", "speed": 1, "loop": true },
//                 { "name": "Open", "clip": "anim/clips/ui/panel_open" },
//                 { "name": "Wait" } ],            // no clip: an empty state
//     "transitions": [
//       { "from": "Any State", "to": "Open", "conditions": [ { "parameter": "TriOpen" } ] },
//       { "from": "Open", "to": "Idle", "hasExitTime": true, "exitTime": 1.0 },
//       { "from": "Idle", "to": "Wait", "duration": 0.2,
//         "conditions": [ { "parameter": "Blend", "mode": "greater", "value": 0.5 } ] } ] }
//
// Condition modes: "if" / "ifNot" (triggers and bools; "if" is the default),
// "equals" / "notEqual" (bools with a true/false value, ints), "greater" /
// "less" (floats, ints). A transition needs conditions, an exit time, or
// both. "duration" blends the pose over that many seconds (0: a plain
// switch). Transitions from "Any State" are tried first, then those of the
// current state, each list in file order; "canTransitionToSelf" (default
// true) lets an any-state transition re-enter the state it leads to.
// "loop" defaults to whether the clip's wrap mode is loop; a state that
// does not loop holds its last pose while its normalized time runs past 1.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace eng {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    int parameter = -1;   // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;   // a state index, or AnimatorController::kAnyState
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;   // normalized time of the state being left
    float duration = 0;   // seconds of pose blend
    bool canTransitionToSelf = true;
};

struct AnimatorState {
    std::string name;
    Ref<AnimationClip> clip;
    float speed = 1;
    bool loop = false;
};

class AnimatorController : public Asset {
public:
    static constexpr int kAnyState = -1;

    std::string layerName = "Base Layer";
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    // -1 when there is none.
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;

    // Building in code (tests, tools).
    int AddParameter(std::string name, AnimatorParameterType type);
    int AddState(std::string name, AnimationClip* clip, bool loop, float speed = 1);
    AnimatorTransition& AddTransition(int from, int to);
    // A condition on a parameter by name; the parameter must exist.
    AnimatorCondition Condition(std::string_view parameter, AnimatorConditionMode mode = AnimatorConditionMode::If,
                                float threshold = 0) const;

    // Reads the content form; clips are looked up through ctx.findAsset.
    static std::unique_ptr<AnimatorController> Read(const Json& j, LoadContext& ctx);
};

}  // namespace eng

ENG_ENUM(eng::AnimatorParameterType, "float", "int", "bool", "trigger")
ENG_ENUM(eng::AnimatorConditionMode, "if", "ifNot", "greater", "less", "equals", "notEqual")
