#pragma once
// A tile of the bonus road: when the hero steps on it, it sinks, comes back
// up, and a moment later drops away for the rest of this laying of its
// piece; laid again, it is back in its place.
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

class BonusRoadDown : public eng::Component {
public:
    eng::Ref<eng::GameObject> parentTran;
    eng::Vec2 timeFall{0.1f, 0.5f};
    float timeDownStart = 0.2f;
    float timeDownEnd = 0.4f;
    float timeDownTrap = 2.0f;
    float speedDownStart = 16.0f;
    float speedDownEnd = 8.0f;
    float speedDownTrap = 70.0f;
    bool statusRun = false;
    float runStart = 0;
    float runEnd = 0;
    float runTrap = 0;
    bool startRunStart = false;
    bool startRunEnd = false;
    bool startRunTrap = false;
    int percentPlay = 100;

    // The drop phase (scheduled by name).
    void StartTrap();

    void OnEnable() override;
    void Update() override;
    void OnCollisionEnter(const eng::Collision& collision) override;

private:
    // Moves parentTran along y for one frame of a phase; the last frame is
    // cut to the phase's remaining time so each phase covers exactly
    // speed x duration whatever the frame rate.
    void Step(float& run, float duration, float velocity);

    // Where parentTran stands in the piece as built, taken the first time
    // the tile is shown.
    eng::Vec3 designPoint_{};
    bool hasDesignPoint_ = false;
};
