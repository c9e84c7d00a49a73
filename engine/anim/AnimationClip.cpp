/*
 * Loads animation clips from JSON and evaluates them for the players. Read checks the JSON, builds
 * curves through ReadCurve and AddKey, sorts the events and settles the length. For playback,
 * BindClip resolves curve paths to objects, WrapClipTime turns a running time into a clip time,
 * and ApplyPose or ApplyBlend samples the curves at it and writes the results; CapturePose
 * supplies the pose a blend starts from. Bindings point straight into the clip's curve list, so
 * that list must outlive them and must not grow while they are in use.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/anim/ClipPlayback.h"
#include "engine/core/Content.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

Quat Normalized(Quat q) {
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A zero quaternion has no direction to keep, so the default Quat is returned rather than
    // dividing by zero.
    if (len <= 0) return {};
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// Spherical blend along the shorter arc.
Quat Slerp(const Quat& a, Quat b, float t) {
    float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so negating b changes only the route. Keys 270 degrees apart
    // about one axis give a dot of cos(135) = -0.707; after the flip it is 0.707, a 90 degree turn
    // the other way.
    if (cosom < 0) {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float s0, s1;
    // Near 1 the sine below approaches 0 and the division breaks down. This branch also catches a
    // dot that rounding pushed above 1, for which acos has no result.
    if (cosom > 0.9995f) {   // nearly equal: a straight blend is exact enough
        s0 = 1 - t;
        s1 = t;
    } else {
        float omega = std::acos(cosom);
        float sinom = std::sin(omega);
        s0 = std::sin((1 - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    }
    // Straight-blend weights shorten the quaternion slightly, so the result is brought back to
    // unit length.
    return Normalized({a.x * s0 + b.x * s1, a.y * s0 + b.y * s1, a.z * s0 + b.z * s1, a.w * s0 + b.w * s1});
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

}  // namespace

// ---- curves -------------------------------------------------------------

void AnimationCurve::AddKey(float time, const Vec3& value) {
    // The three lists stay parallel, since Locate finds an index in times and the samplers use it
    // in values or rotations. Rotations are filled for every channel for that reason. The order of
    // times is not checked here; callers add keys in ascending order.
    times.push_back(time);
    values.push_back(value);
    rotations.push_back(Quat::Euler(value));
}

// Guarantees that f is nonzero only when key i + 1 exists, which the samplers rely on. With no
// keys it gives index 0, so callers test for an empty list first.
void AnimationCurve::Locate(float t, size_t& i, float& f) const {
    f = 0;
    if (times.empty() || t <= times.front()) {
        i = 0;
        return;
    }
    if (t >= times.back()) {
        i = times.size() - 1;
        return;
    }
    // First key after t; clips have a handful of keys per curve.
    size_t hiIndex = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    // The returns above leave only times strictly between the first and last key, so both
    // neighbours exist. With keys at 0, 0.3 and 0.6 and t = 0.45, hiIndex is 2, i is 1 and f is
    // 0.15 / 0.3 = 0.5.
    i = hiIndex - 1;
    float span = times[hiIndex] - times[i];
    f = span > 0 ? (t - times[i]) / span : 0;
    // A zero fraction makes the samplers return key i unblended, which holds it until the next
    // key's time.
    if (step) f = 0;
}

Vec3 AnimationCurve::SampleVec3(float t) const {
    if (values.empty()) return {};
    size_t i;
    float f;
    Locate(t, i, f);
    // The test for 0 is needed, not just a shortcut: at or past the last key, i + 1 would lie
    // outside the list.
    return f == 0 ? values[i] : Lerp(values[i], values[i + 1], f);
}

Quat AnimationCurve::SampleRotation(float t) const {
    if (rotations.empty()) return {};
    size_t i;
    float f;
    Locate(t, i, f);
    return f == 0 ? rotations[i] : Slerp(rotations[i], rotations[i + 1], f);
}

// A curve without keys counts as active. The fraction is ignored, so the value steps whatever the
// curve's step flag says.
bool AnimationCurve::SampleActive(float t) const {
    if (values.empty()) return true;
    size_t i;
    float f;
    Locate(t, i, f);
    return values[i].x != 0;
}

// ---- clip -----------------------------------------------------------------

AnimationCurve& AnimationClip::AddCurve(std::string path, AnimChannel channel, bool step) {
    AnimationCurve c;
    c.path = std::move(path);
    c.channel = channel;
    c.step = step || channel == AnimChannel::Active;
    curves.push_back(std::move(c));
    return curves.back();
}

// The null Json marks an event without argument, which SendEvent passes on as a null pointer.
void AnimationClip::AddEvent(float time, std::string function) { AddEvent(time, std::move(function), Json()); }

void AnimationClip::AddEvent(float time, std::string function, const Json& argument) {
    events.push_back({time, std::move(function), argument});
}

// Takes the time as a double so that a loop that has run for long keeps its fraction. A clip
// without length has only time 0.
float WrapClipTime(double time, float length, WrapMode mode) {
    if (length <= 0) return 0;
    const double len = length;
    switch (mode) {
        case WrapMode::Loop: {
            double r = std::fmod(time, len);
            // fmod keeps the sign of the time, so backward play needs the shift: -0.1 in a 0.6 s
            // clip becomes 0.5. A time equal to the length gives 0, the start of the next pass.
            if (r < 0) r += len;
            return static_cast<float>(r);
        }
        case WrapMode::PingPong: {
            double r = std::fmod(time, 2 * len);
            if (r < 0) r += 2 * len;
            // One period is there and back, two lengths. In a 2 s clip, time 3 lies on the way
            // back and gives 4 - 3 = 1; time 5 gives 1 again, going forwards.
            return static_cast<float>(r <= len ? r : 2 * len - r);
        }
        // Default, Once and ClampForever all hold the ends here; stopping a Once clip is left to
        // the player.
        default:
            return static_cast<float>(std::clamp(time, 0.0, len));
    }
}

namespace {

float ReadTime(const Json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a time in seconds, got " + j.dump());
    float t = j.get<float>();
    // Written as !(t >= 0) so that NaN, which fails every comparison, is refused along with
    // negative times.
    if (!(t >= 0) || !std::isfinite(t)) ctx.Fail("a time cannot be negative, got " + j.dump());
    return t;
}

void ReadCurve(AnimationClip& clip, const Json& cj, LoadContext& ctx, const std::string& base) {
    // ctx.field is set before each check so that a failure names the exact spot, such as
    // curves[2].keys[5]. The code relies on ctx.Fail not returning: the lines after a check use
    // the value it tested.
    ctx.field = base;
    if (!cj.is_object()) ctx.Fail("expected {\"path\", \"channel\", \"keys\"}, got " + cj.dump());
    CheckKeys(cj, {"path", "channel", "interpolation", "keys"}, ctx, base, "a curve");

    std::string path;
    if (auto it = cj.find("path"); it != cj.end()) {
        ctx.field = base + ".path";
        if (!it->is_string()) ctx.Fail("expected an object path such as \"Body/ArmL\", got " + it->dump());
        path = it->get<std::string>();
    }
    ctx.field = base + ".channel";
    auto ch = cj.find("channel");
    if (ch == cj.end()) ctx.Fail("a curve needs a channel (position, rotation, scale or active)");
    AnimChannel channel{};
    if (!ch->is_string() || !EnumFromName(ch->get<std::string>(), channel))
        ctx.Fail("expected position, rotation, scale or active, got " + ch->dump());

    bool step = false;
    if (auto it = cj.find("interpolation"); it != cj.end()) {
        ctx.field = base + ".interpolation";
        // A value that is not text equals neither word, so it fails here too.
        if (*it == "step") step = true;
        else if (*it != "linear") ctx.Fail("expected linear or step, got " + it->dump());
    }
    AnimationCurve& curve = clip.AddCurve(path, channel, step);

    ctx.field = base + ".keys";
    auto keys = cj.find("keys");
    if (keys == cj.end()) ctx.Fail("a curve needs keys: [[time, value], ...]");
    // Read takes the last key time of every curve without testing, so an empty list has to be
    // refused here.
    if (!keys->is_array() || keys->empty()) ctx.Fail("expected a non-empty list of [time, value], got " + keys->dump());
    for (size_t i = 0; i < keys->size(); ++i) {
        const Json& k = (*keys)[i];
        ctx.field = base + ".keys[" + std::to_string(i) + "]";
        if (!k.is_array() || k.size() != 2) ctx.Fail("expected [time, value], got " + k.dump());
        float t = ReadTime(k[0], ctx);
        // Equal times are refused too, which gives every segment a positive span to divide by.
        if (!curve.times.empty() && t <= curve.times.back())
            ctx.Fail("key times must increase (" + std::to_string(t) + " after " + std::to_string(curve.times.back()) + ")");
        Vec3 v;
        if (channel == AnimChannel::Active) {
            if (!k[1].is_boolean()) ctx.Fail("an active key is true or false, got " + k[1].dump());
            // SampleActive tests x against 0, so the flag travels as 1 or 0 in the first
            // component.
            v.x = k[1].get<bool>() ? 1.0f : 0.0f;
        } else {
            FieldTraits<Vec3>::Read(k[1], v, ctx);
        }
        curve.AddKey(t, v);
    }
}

}  // namespace

std::unique_ptr<AnimationClip> AnimationClip::Read(const Json& j, LoadContext& ctx, const std::string& stem) {
    auto clip = std::make_unique<AnimationClip>();
    clip->name = stem;
    ctx.field.clear();
    if (!j.is_object()) ctx.Fail("expected an object of AnimationClip fields");
    CheckKeys(j, {"name", "length", "wrapMode", "curves", "events"}, ctx, "", "a clip");

    if (auto it = j.find("name"); it != j.end()) {
        ctx.field = "name";
        if (!it->is_string() || it->get<std::string>().empty()) ctx.Fail("expected a clip name, got " + it->dump());
        clip->name = it->get<std::string>();
    }
    if (auto it = j.find("wrapMode"); it != j.end()) {
        ctx.field = "wrapMode";
        FieldTraits<WrapMode>::Read(*it, clip->wrapMode, ctx);
    }
    float lastTime = 0;
    if (auto it = j.find("curves"); it != j.end()) {
        ctx.field = "curves";
        if (!it->is_array()) ctx.Fail("expected a list of curves, got " + it->dump());
        for (size_t i = 0; i < it->size(); ++i) {
            ReadCurve(*clip, (*it)[i], ctx, "curves[" + std::to_string(i) + "]");
            // Key times strictly increase, so the last one is the curve's latest.
            lastTime = std::max(lastTime, clip->curves.back().times.back());
        }
    }
    if (auto it = j.find("events"); it != j.end()) {
        ctx.field = "events";
        if (!it->is_array()) ctx.Fail("expected a list of events, got " + it->dump());
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& ej = (*it)[i];
            const std::string base = "events[" + std::to_string(i) + "]";
            ctx.field = base;
            if (!ej.is_object()) ctx.Fail("expected {\"time\", \"function\"}, got " + ej.dump());
            CheckKeys(ej, {"time", "function", "argument"}, ctx, base, "an event");
            AnimationEvent e;
            ctx.field = base + ".time";
            if (!ej.contains("time")) ctx.Fail("an event needs a time");
            e.time = ReadTime(ej["time"], ctx);
            ctx.field = base + ".function";
            if (!ej.contains("function") || !ej["function"].is_string() || ej["function"].get<std::string>().empty())
                ctx.Fail("an event needs the name of the method it calls");
            e.function = ej["function"].get<std::string>();
            if (auto a = ej.find("argument"); a != ej.end()) {
                ctx.field = base + ".argument";
                if (!a->is_number() && !a->is_string() && !a->is_boolean())
                    ctx.Fail("expected an int, a float, a text or a bool, got " + a->dump());
                e.argument = *a;
            }
            lastTime = std::max(lastTime, e.time);
            clip->events.push_back(std::move(e));
        }
        // A stable sort keeps events that share a time in the order the content lists them.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    // The latest key or event sets the default length. With the last key at 0.6 and an event at
    // 0.8 the clip is 0.8 s long; an explicit 1.0 is accepted and holds the final pose for the
    // rest, while 0.7 fails because the event could not be reached.
    clip->length = lastTime;
    if (auto it = j.find("length"); it != j.end()) {
        ctx.field = "length";
        clip->length = ReadTime(*it, ctx);
        if (clip->length < lastTime)
            ctx.Fail("the clip is " + std::to_string(clip->length) + " s long but has a key or event at " +
                     std::to_string(lastTime) + " s");
    }
    ctx.field.clear();
    return clip;
}

// ---- playback helpers -------------------------------------------------------

namespace detail {

// Curves whose path finds no object are skipped, so out can be shorter than clip.curves; captured
// poses therefore line up with the bindings, not with the curves. A null root leaves out empty.
void BindClip(GameObject* root, const AnimationClip& clip, std::vector<ClipBinding>& out, bool warn) {
    out.clear();
    if (!root) return;
    for (const AnimationCurve& c : clip.curves) {
        GameObject* target = root->Find(c.path);
        if (!target) {
            if (warn)
                Log::Warning("animation: clip \"", clip.name, "\" animates \"", c.path, "\", which ", root->Path(),
                         " does not have");
            continue;
        }
        out.push_back({Ref<GameObject>(target), &c});
    }
}

// t is a clip time, already wrapped by the caller. A binding whose target has become null is
// skipped and the others are still written.
void ApplyPose(const std::vector<ClipBinding>& bindings, float t) {
    for (const ClipBinding& b : bindings) {
        GameObject* g = b.target.get();
        if (!g) continue;
        const AnimationCurve& c = *b.curve;
        switch (c.channel) {
            case AnimChannel::Position: g->localPosition = c.SampleVec3(t); break;
            case AnimChannel::Rotation: g->localRotation = c.SampleRotation(t); break;
            case AnimChannel::Scale: g->localScale = c.SampleVec3(t); break;
            case AnimChannel::Active: {
                bool a = c.SampleActive(t);
                // Compares first so that SetActive runs on a change and not on every frame.
                if (g->activeSelf() != a) g->SetActive(a);
                break;
            }
        }
    }
}

// Entry i belongs to binding i, and only the member matching its channel is written. ApplyBlend
// must be given the same bindings to read it back correctly.
void CapturePose(const std::vector<ClipBinding>& bindings, std::vector<PoseValue>& out) {
    out.resize(bindings.size());
    for (size_t i = 0; i < bindings.size(); ++i) {
        PoseValue& p = out[i];
        GameObject* g = bindings[i].target.get();
        if (!g) continue;
        switch (bindings[i].curve->channel) {
            case AnimChannel::Position: p.v = g->localPosition; break;
            case AnimChannel::Rotation: p.q = g->localRotation; break;
            case AnimChannel::Scale: p.v = g->localScale; break;
            case AnimChannel::Active: p.active = g->activeSelf(); break;
        }
    }
}

void ApplyBlend(const std::vector<ClipBinding>& bindings, float t, const std::vector<PoseValue>& from, float weight) {
    // Weight 0 is the captured pose and 1 the clip's. A captured pose of another size belongs to
    // other bindings, so the clip is applied unblended.
    if (weight >= 1 || from.size() != bindings.size()) {
        ApplyPose(bindings, t);
        return;
    }
    for (size_t i = 0; i < bindings.size(); ++i) {
        GameObject* g = bindings[i].target.get();
        if (!g) continue;
        const AnimationCurve& c = *bindings[i].curve;
        const PoseValue& p = from[i];
        switch (c.channel) {
            case AnimChannel::Position: g->localPosition = Lerp(p.v, c.SampleVec3(t), weight); break;
            case AnimChannel::Rotation: g->localRotation = Slerp(p.q, c.SampleRotation(t), weight); break;
            case AnimChannel::Scale: g->localScale = Lerp(p.v, c.SampleVec3(t), weight); break;
            case AnimChannel::Active: {
                // On and off cannot be mixed, so the captured state holds for the first half: in a
                // 0.3 s fade the clip's value takes over at 0.15 s.
                bool a = weight >= 0.5f ? c.SampleActive(t) : p.active;
                if (g->activeSelf() != a) g->SetActive(a);
                break;
            }
        }
    }
}

void SendEvent(GameObject* receiver, const AnimationClip& clip, const AnimationEvent& e) {
    if (!receiver) return;
    const Json* arg = e.argument.is_null() ? nullptr : &*e.argument;
    bool found = false;
    // Index, not iterator: a receiver may add components.
    for (size_t i = 0; i < receiver->components().size(); ++i) {
        // The component list is fetched anew on each pass, since the called method may have made
        // it reallocate. Components added meanwhile are reached as well.
        Component* c = receiver->components()[i].get();
        if (!c->Type().FindMethod(e.function)) continue;
        found = true;
        CallMethod(c, e.function, arg);
    }
    if (!found) {
        // The set is shared by all receivers, so each pair of clip name and method is reported
        // once per run, whichever object lacked it first.
        static std::set<std::pair<std::string, std::string>> warned;
        if (warned.insert({clip.name, e.function}).second)
            Log::Warning("animation event \"", e.function, "\" of clip \"", clip.name, "\": no component of ",
                         receiver->Path(), " has that method");
    }
}

}  // namespace detail

// Clips are content assets: content/anim/clips/<name>.json.
namespace {
// Cuts the suffix, then the folders: "anim/clips/Run.json" becomes "Run".
std::string StemOf(const std::string& file) {
    std::string s = file;
    if (s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0) s.resize(s.size() - 5);
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

// The initialiser runs for its side effect, registering the clip kind during static
// initialisation. The lambda adds the file's stem as the default name Read expects.
const bool clipKindRegistered = [] {
    Content::RegisterAssetKind(std::type_index(typeid(AnimationClip)), "AnimationClip", "anim/clips",
                               [](const Json& j, LoadContext& ctx) -> std::unique_ptr<Asset> {
                                   return AnimationClip::Read(j, ctx, StemOf(ctx.file));
                               });
    return true;
}();
}  // namespace

}  // namespace eng
