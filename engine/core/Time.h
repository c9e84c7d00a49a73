#pragma once
// Game time. One frame advances `time` by deltaTime (frame time × time
// scale) and the unscaled and real clocks by the frame time. Fixed steps
// of fixedDeltaTime run from scaled time, so none run at time scale 0.
namespace eng {

struct Time {
    static inline float deltaTime = 0;           // scaled frame time
    static inline float unscaledDeltaTime = 0;
    static inline float fixedDeltaTime = 0.02f;
    static inline float timeScale = 1.0f;
    static inline double time = 0;               // scaled game time
    static inline double fixedTime = 0;
    static inline double unscaledTime = 0;
    static inline double realtimeSinceStartup = 0;
    static inline long long frameCount = 0;
    static inline float maximumDeltaTime = 1.0f / 3.0f;  // longest frame the fixed steps catch up on
    static inline bool inFixedStep = false;
    // How far this frame lies from the last fixed step towards the next,
    // 0..1: game time not yet stepped / fixedDeltaTime. Interpolated bodies
    // are drawn this far between their last two step poses.
    static inline float fixedAlpha = 0;

    static void Reset() {
        deltaTime = unscaledDeltaTime = 0;
        fixedDeltaTime = 0.02f;
        timeScale = 1.0f;
        time = fixedTime = unscaledTime = realtimeSinceStartup = 0;
        frameCount = 0;
        maximumDeltaTime = 1.0f / 3.0f;
        inFixedStep = false;
        fixedAlpha = 0;
    }
};

}  // namespace eng
