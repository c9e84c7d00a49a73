#pragma once
// The state-machine animator: runs an AnimatorController on this object.
//
// Each LateUpdate (after every Update and delayed step) the current state's
// clip advances by deltaTime x speed x the state's speed (unscaled time with
// updateMode unscaledTime, so it runs at time scale 0), its pose is written
// and its events fire (once per pass, like the clip player's); then the
// first transition that holds is taken: at most one a frame. Entering a
// state writes its first pose and fires its events at time 0 at once. A
// transition taken on a trigger clears that trigger; a trigger no
// transition takes stays set until ResetTrigger.
//
// Play(state) and IsInState answer at once (not a frame later). A disabled
// animator holds the pose and keeps its parameters (SetTrigger while
// disabled is seen once it is enabled again). Deactivating the object sends
// it back to the default state with default parameters when it comes back,
// unless keepStateOnDisable.
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimatorController.h"

namespace eng {

class Animator : public Component {
public:
    Ref<AnimatorController> controller;
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    bool keepStateOnDisable = false;

    Animator() = default;
    // A copy starts in the default state with default parameters.
    Animator(const Animator& o);

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    // Jumps to a state ("Idle" or "Base Layer.Idle"), from its start or a
    // normalized time. Its events from there on fire at the next step.
    void Play(const std::string& state);
    void Play(const std::string& state, float normalizedTime);
    // The same, blending the pose over `seconds` from the one held now.
    void CrossFade(const std::string& state, float seconds);

    // Whether the current state is `name` ("Idle" or "Base Layer.Idle").
    bool IsInState(const std::string& name) const;
    const std::string& currentStateName() const;
    // Seconds in the current state over its clip's length (past 1 for a
    // state that does not loop; counts whole loops for one that does).
    float currentNormalizedTime() const;
    bool IsInTransition() const { return fadeLength_ > 0; }

    // Back to the default state and the parameters' defaults.
    void Rebind();

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;   // bools and triggers
    };

    // Rebinds when `controller` changed; the controller, or nullptr.
    const AnimatorController* Sync();
    // Whether the runtime below belongs to `controller` (the getters answer
    // from the controller's defaults until it does).
    bool Synced() const { return bound_ && bound_ == controller.get(); }
    // The parameter's index when it exists and has one of the kinds; warns
    // (once per name) otherwise.
    int Param(const AnimatorController& c, const std::string& name, AnimatorParameterType a, AnimatorParameterType b,
              const char* what) const;
    int ParamOf(const AnimatorController& c, const std::string& name, AnimatorParameterType type,
                const char* what) const {
        return Param(c, name, type, type, what);
    }
    const Value* Read(const std::string& name, AnimatorParameterType type, const char* what, Value& fallback) const;
    int StateIndex(const AnimatorController& c, const std::string& name) const;
    void BindState(int index);
    void EnterState(int index, double time, float blendSeconds, bool fireEnterEvents);
    void Step(float dt);
    const AnimatorTransition* FindTransition(double prevNorm, double curNorm, bool fresh) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    float LengthOf(int state) const;

    const AnimatorController* bound_ = nullptr;
    std::vector<Value> values_;
    std::vector<std::vector<detail::ClipBinding>> bindings_;
    std::vector<char> stateBound_;
    int current_ = -1;
    mutable std::vector<std::string> warned_;
    double stateTime_ = 0;
    double steppedTime_ = 0;
    bool fresh_ = true;
    unsigned serial_ = 0;   // bumped on every state change: an event that changes state ends the step
    bool resetOnEnable_ = false;
    std::vector<detail::PoseValue> fadeFrom_;
    float fadeLength_ = 0, fadeElapsed_ = 0;
};

}  // namespace eng

