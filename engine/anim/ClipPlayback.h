#pragma once
// What the clip player and the animator share: binding a clip's curves to
// the objects under the animated one, writing a pose (optionally blended
// from a captured one), and walking the events met between two playing
// times. Engine-internal; game code uses Animation and Animator.
#include <cmath>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace eng::detail {

struct ClipBinding {
    Ref<GameObject> target;
    const AnimationCurve* curve = nullptr;
};

// One channel's value at the moment a blend starts.
struct PoseValue {
    Vec3 v{};
    Quat q{};
    bool active = true;
};

// Resolves each curve of `clip` under `root` into `out` (cleared first). A
// path that names nothing is left out (and warned about when `warn`).
void BindClip(GameObject* root, const AnimationClip& clip, std::vector<ClipBinding>& out, bool warn);
// Writes the pose at clip time t.
void ApplyPose(const std::vector<ClipBinding>& bindings, float t);
// Reads the current values of the bound channels (same order).
void CapturePose(const std::vector<ClipBinding>& bindings, std::vector<PoseValue>& out);
// Writes from + (pose(t) - from) * weight, channel by channel; "active"
// switches when the weight reaches one half.
void ApplyBlend(const std::vector<ClipBinding>& bindings, float t, const std::vector<PoseValue>& from, float weight);

// Sends one event to every component of `receiver` that has the method
// (the way SendMessage does). A method no component has is warned about
// once per clip and name.
void SendEvent(GameObject* receiver, const AnimationClip& clip, const AnimationEvent& e);

// Calls fn(event) for every event met while the playing time moves from
// `from` to `to` (either direction), once per pass of the clip: a loop
// that wraps three times in one step meets its events three times. An
// event exactly at `from` counts only when includeFrom (a fresh start).
// fn returns false to stop the walk (the event changed what plays).
template <class Fn>
void ForEachEvent(const AnimationClip& clip, WrapMode mode, double from, double to, bool includeFrom, Fn&& fn) {
    const std::vector<AnimationEvent>& ev = clip.events;
    if (ev.empty() || (to == from && !includeFrom)) return;
    const bool forward = to >= from;
    const double length = clip.length;
    const bool periodic = length > 0 && (mode == WrapMode::Loop || mode == WrapMode::PingPong);
    const bool pingPong = mode == WrapMode::PingPong;
    const double period = pingPong ? 2 * length : length;
    const long long kFrom = periodic ? static_cast<long long>(std::floor(from / period)) : 0;

    auto hit = [&](double u, long long k) {
        bool atStart = includeFrom && u == from && k == kFrom;
        return forward ? ((u > from || atStart) && u <= to) : ((u < from || atStart) && u >= to);
    };

    if (!periodic) {
        if (forward) {
            for (size_t i = 0; i < ev.size(); ++i)
                if (hit(ev[i].time, 0) && !fn(ev[i])) return;
        } else {
            for (size_t i = ev.size(); i-- > 0;)
                if (hit(ev[i].time, 0) && !fn(ev[i])) return;
        }
        return;
    }

    const double lo = forward ? from : to, hi = forward ? to : from;
    const long long k0 = static_cast<long long>(std::floor(lo / period)) - 1;
    const long long k1 = static_cast<long long>(std::floor(hi / period));
    // Within one period: the events forwards, then (ping-pong) backwards,
    // skipping the turning points that the first half or the next period
    // already meets.
    auto secondHalf = [&](const AnimationEvent& e) { return e.time != length && e.time != 0; };
    if (forward) {
        for (long long k = k0; k <= k1; ++k) {
            const double base = static_cast<double>(k) * period;
            for (size_t i = 0; i < ev.size(); ++i)
                if (hit(base + ev[i].time, k) && !fn(ev[i])) return;
            if (pingPong)
                for (size_t i = ev.size(); i-- > 0;)
                    if (secondHalf(ev[i]) && hit(base + period - ev[i].time, k) && !fn(ev[i])) return;
        }
    } else {
        for (long long k = k1; k >= k0; --k) {
            const double base = static_cast<double>(k) * period;
            if (pingPong)
                for (size_t i = 0; i < ev.size(); ++i)
                    if (secondHalf(ev[i]) && hit(base + period - ev[i].time, k) && !fn(ev[i])) return;
            for (size_t i = ev.size(); i-- > 0;)
                if (hit(base + ev[i].time, k) && !fn(ev[i])) return;
        }
    }
}

}  // namespace eng::detail
