#pragma once
// The run camera. Before a run the camera rig's animator drives it through
// the menu pose and the intro; once the animator stands in "CameraMenuRun"
// the camera takes over and follows the hero with critically damped
// smoothing, an offset, a height rule and a follow time that the hero
// changes during jumps, flights, gates and the bonus road.
#include "engine/anim/Animator.h"
#include "engine/core/Reflect.h"

class CameraController : public eng::Component {
public:
    static inline eng::Ref<CameraController> instance;   // the last one created

    float timeFollow = 0.25f;          // smooth time of the follow, seconds
    float originTimeFollow = 0.25f;    // taken from timeFollow when the camera first wakes
    eng::Vec3 originPoint{};           // menu pose (world position); also the run's follow offset
    eng::Vec3 originAngle{};           // menu pose (Euler degrees); also the run's angle offset
    eng::Vec3 originDeltaPoint{};
    eng::Vec3 deltaPoint{};
    eng::Vec3 deltaAngle{};
    bool mesStartFollow = false;       // set at the first take-over, never cleared
    eng::Vec3 velocityPoint{};
    eng::Vec3 velocityRotate{};
    eng::Ref<eng::GameObject> objectFollow;
    float heightBasic = -1.0f;
    float heightUnder = -20.7f;
    float numConver = 2.5f;
    float heightMaxAllow = 15.0f;
    bool allowFollow = true;

    // How often the take-over looks at the rig's animator.
    static constexpr float kCheckInterval = 0.1f;

    // Back to the menu pose; waits for the intro again. Before every run.
    void CallStart();
    // Takes over once the rig's animator is in "CameraMenuRun", else looks again shortly.
    void CheckDoneAnimation();
    // Called by the rig's play animation: the run starts.
    void StartMainGame();
    void ResetTimeFollow();
    void ResetDeltaPoint();
    void UpdateDeltaPoint(const eng::Vec3& addMore);
    // Puts the camera somewhere and holds it there for timeStay seconds.
    void SetPointAngle(const eng::Vec3& newPoint, const eng::Vec3& newAngle, float timeStay, float newTimeFollow);
    void StartAllowFollow();
    void ResetPointAngle();
    void SetObjectFollow(eng::GameObject* newObject);

    // How far the height rule lowers the follow offset for a target at
    // height y (negative: raises it).
    float HeightDrop(float y) const;
    // Whether the height rule applies now to the followed object.
    bool HeightRuleApplies() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // After every Update, so the camera sees where the hero ended this frame.
    void LateUpdate() override;
};
