#pragma once
// A keyframed clip: curves on the animated object and its children (by
// path relative to it, "Body/ArmL"), clip events that call a method by name
// on the animated object's components, a length and a wrap mode.
//
// Content form (content/anim/clips/<name>.json):
//
//   { "name": "Free-Run",                 // optional; default: the file's stem
//     "length": 0.6,                      // optional; default: the last key or event
//     "wrapMode": "loop",                 // default | once | loop | pingPong | clampForever
//     "curves": [
//       { "path": "Body/ArmL", "channel": "rotation",    // position | rotation | scale | active
//         "interpolation": "linear",                     // linear (default) | step
//         "keys": [[0, [40, 0, 0]], [0.3, [-40, 0, 0]], [0.6, [40, 0, 0]]] } ],
//     "events": [ { "time": 0.3, "function": "Footstep", "argument": 1 } ] }
//
// Rotation keys are Euler degrees, blended as quaternions along the shorter
// arc: keys more than 180 degrees apart need a key in between. "active"
// keys are true/false and always step. An event's argument is optional and
// is an int, a float, a text or a bool, matching the method's parameter.
#include <string>
#include <vector>

#include "engine/core/JsonBox.h"
#include "engine/core/Reflect.h"

namespace eng {

// What happens when a clip's time passes its length.
//   Default       the player's own setting decides (Once when it has none)
//   Once          stops at the end, holding the last pose
//   Loop          starts over
//   PingPong      plays backwards to the start, then forwards again
//   ClampForever  holds the last pose and keeps "playing"
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

enum class AnimChannel { Position, Rotation, Scale, Active };

struct AnimationCurve {
    std::string path;   // "" or "." is the animated object itself
    AnimChannel channel = AnimChannel::Position;
    bool step = false;  // hold each key until the next instead of blending
    std::vector<float> times;      // ascending
    std::vector<Vec3> values;      // position and scale; Euler degrees for rotation; x != 0 for active
    std::vector<Quat> rotations;   // rotation keys as quaternions (filled by AddKey)

    void AddKey(float time, const Vec3& value);
    // The value at clip time t: clamped to the first and last key outside
    // them, linear (or stepped) between.
    Vec3 SampleVec3(float t) const;
    Quat SampleRotation(float t) const;
    bool SampleActive(float t) const;

private:
    // Index i of the segment [times[i], times[i+1]] holding t and the
    // fraction within it; t outside the keys gives the end key and 0.
    void Locate(float t, size_t& i, float& f) const;
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    JsonBox argument;  // null: the method takes no argument
};

class AnimationClip : public Asset {
public:
    std::string name;                 // what players look clips up by
    float length = 0;                 // seconds
    WrapMode wrapMode = WrapMode::Default;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;   // ascending by time

    // Building in code (tests, tools). Keep events in time order.
    AnimationCurve& AddCurve(std::string path, AnimChannel channel, bool step = false);
    void AddEvent(float time, std::string function);
    void AddEvent(float time, std::string function, const Json& argument);

    // Reads the content form. `stem` is the default name. Problems go
    // through ctx.Fail (file, field).
    static std::unique_ptr<AnimationClip> Read(const Json& j, LoadContext& ctx, const std::string& stem);
};

// Clip time for a playing time under a wrap mode (Default counts as Once).
float WrapClipTime(double time, float length, WrapMode mode);

}  // namespace eng

ENG_ENUM(eng::WrapMode, "default", "once", "loop", "pingPong", "clampForever")
ENG_ENUM(eng::AnimChannel, "position", "rotation", "scale", "active")
