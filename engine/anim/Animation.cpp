/*
 * Plays clips by name on an object and its children, with one AnimationState for each clip name.
 * Play and CrossFade choose a state and bind it; LateUpdate then moves the enabled states forward
 * through Step, which poses the object and sends the clip's events. An event handler may call back
 * into the player, so starting or stopping a clip raises serial_, and the stepping code gives up
 * its pass when it sees the number change.
 */
#include "engine/anim/Animation.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

// Only the settings are copied. States and bindings belong to the source's own objects, so the
// copy builds its own from the clips.
Animation::Animation(const Animation& o)
    : Component(o),
      clip(o.clip),
      clips(o.clips),
      playAutomatically(o.playAutomatically),
      wrapMode(o.wrapMode),
      updateMode(o.updateMode) {}

void Animation::SyncClips() {
    const size_t want = clips.size() + (clip ? 1 : 0);
    // Only a changed count leads to a rescan, which keeps the call cheap enough for each frame. A
    // default clip and two listed ones give 3.
    if (want == syncedCount_) return;
    syncedCount_ = want;
    auto add = [this](AnimationClip* c) {
        if (!c) return;
        if (AnimationState* s = Find(c->name)) {
            if (s->clip_.get() != c)
                Log::Warning("animation: ", gameObject() ? gameObject()->Path() : std::string("?"),
                             " has two clips named \"", c->name, "\"; the first one is used");
            return;
        }
        AddClip(c, c->name);
    };
    add(clip.get());
    for (const auto& c : clips) add(c.get());
}

AnimationState* Animation::Find(const std::string& name) const {
    for (const auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

void Animation::AddClip(AnimationClip* c) {
    if (c) AddClip(c, c->name);
}

// A name already in use keeps its state object, so pointers to it stay valid; the clip, wrap mode
// and time are replaced, while speed is left alone.
void Animation::AddClip(AnimationClip* c, const std::string& newName) {
    if (!c) return;
    AnimationState* s = Find(newName);
    if (!s) {
        states_.push_back(std::make_unique<AnimationState>());
        s = states_.back().get();
        s->name_ = newName;
    } else if (s->enabled) {
        s->enabled = false;   // replacing a playing clip stops it
        ++serial_;
    }
    s->clip_ = c;
    s->wrapMode = c->wrapMode;
    s->time = 0;
    s->bound_ = false;
    s->fresh_ = true;
}

AnimationState* Animation::GetState(const std::string& name) {
    AnimationState* s = Find(name);
    if (!s) {
        // No real count equals this value, so the rescan is forced. It finds a clip that was
        // swapped in without changing the count.
        syncedCount_ = static_cast<size_t>(-1);
        SyncClips();
        s = Find(name);
    }
    return s;
}

AnimationState* Animation::current() { return current_ && current_->enabled ? current_ : nullptr; }

int Animation::GetClipCount() {
    SyncClips();
    return static_cast<int>(states_.size());
}

void Animation::Bind(AnimationState& s) {
    // Rebinding at each start picks up parts attached since; only the
    // first binding reports paths that name nothing.
    if (AnimationClip* c = s.clip_.get()) detail::BindClip(gameObject(), *c, s.bindings_, !s.bound_);
    s.bound_ = true;
}

// The state's mode wins over the component's; Default in both means Once.
WrapMode Animation::EffectiveWrap(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (wrapMode != WrapMode::Default) return wrapMode;
    return WrapMode::Once;
}

void Animation::StopAllBut(AnimationState* keep) {
    for (const auto& s : states_)
        if (s.get() != keep && s->enabled) {
            s->enabled = false;
            s->time = 0;
        }
}

bool Animation::Play() {
    if (!clip) {
        Log::Warning("animation: ", gameObject() ? gameObject()->Path() : std::string("?"), " has no default clip");
        return false;
    }
    return Play(clip->name);
}

bool Animation::Play(const std::string& name) {
    AnimationState* s = GetState(name);
    if (!s || !s->clip_) {
        Log::Warning("animation: ", gameObject() ? gameObject()->Path() : std::string("?"), " has no clip named \"",
                     name, "\"");
        return false;
    }
    const bool wasPlaying = s->enabled;
    StopAllBut(s);
    // A playing clip restarts from 0, while a stopped one starts at the time it holds, so a time
    // set by hand before Play counts.
    if (wasPlaying) s->time = 0;
    s->enabled = true;
    s->fresh_ = true;
    s->steppedTime_ = s->time;
    current_ = s;
    fadeLength_ = 0;
    ++serial_;
    Bind(*s);
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength) {
    if (fadeLength <= 0) {
        Play(name);
        return;
    }
    AnimationState* s = GetState(name);
    if (!s || !s->clip_) {
        Log::Warning("animation: ", gameObject() ? gameObject()->Path() : std::string("?"), " has no clip named \"",
                     name, "\"");
        return;
    }
    if (s->enabled && current_ == s) {   // already the one playing: it goes on
        StopAllBut(s);
        return;
    }
    // Binding comes first because the capture reads the current pose through the new clip's
    // bindings. Step blends from that pose, so the outgoing clip need not keep running.
    Bind(*s);
    detail::CapturePose(s->bindings_, fadeFrom_);
    StopAllBut(s);
    s->enabled = true;
    s->fresh_ = true;
    s->steppedTime_ = s->time;
    current_ = s;
    fadeLength_ = fadeLength;
    fadeElapsed_ = 0;
    ++serial_;
}

void Animation::Stop() {
    for (const auto& s : states_) {
        s->enabled = false;
        s->time = 0;
    }
    fadeLength_ = 0;
    ++serial_;
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* s = Find(name)) {
        s->enabled = false;
        s->time = 0;
        if (s == current_) fadeLength_ = 0;
        ++serial_;
    }
}

// Playing clips stay enabled and go on from 0.
void Animation::Rewind() {
    for (const auto& s : states_) {
        s->time = 0;
        s->fresh_ = true;
    }
}

bool Animation::IsPlaying(const std::string& name) const {
    AnimationState* s = Find(name);
    return s && s->enabled;
}

bool Animation::isPlaying() const {
    for (const auto& s : states_)
        if (s->enabled) return true;
    return false;
}

// Poses the object at the states' present times, without moving them on or sending events.
void Animation::Sample() {
    for (const auto& s : states_) {
        if (!s->enabled || !s->clip_) continue;
        if (!s->bound_) Bind(*s);
        detail::ApplyPose(s->bindings_, WrapClipTime(s->time, s->clip_->length, EffectiveWrap(*s)));
    }
}

void Animation::Awake() {
    SyncClips();
    // Bound once at the start, so the first play of a clip in the middle of
    // a run allocates nothing.
    for (const auto& s : states_)
        if (!s->bound_) Bind(*s);
}

void Animation::OnEnable() {
    if (playAutomatically && clip) Play(clip->name);
}

void Animation::LateUpdate() {
    const float dt = updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
    SyncClips();
    if (fadeLength_ > 0) fadeElapsed_ += std::fabs(dt);
    Ref<Animation> self(this);
    const unsigned serial = serial_;
    // Normally one state plays; states switched on by hand all step, the
    // later ones win where they animate the same channel.
    for (size_t i = 0; i < states_.size(); ++i) {
        // An event may add a clip and make states_ reallocate, so the loop goes by index; the
        // states themselves do not move.
        if (!states_[i]->enabled) continue;
        Step(*states_[i], dt);
        if (!self || serial_ != serial) return;
    }
    // Cleared after the steps, so the last frame of a fade is still applied at full weight.
    if (fadeLength_ > 0 && fadeElapsed_ >= fadeLength_) fadeLength_ = 0;
}

void Animation::Step(AnimationState& s, float dt) {
    AnimationClip* c = s.clip_.get();
    if (!c) {   // its asset was unloaded
        s.enabled = false;
        return;
    }
    if (!s.bound_) Bind(s);
    // A start, or a time changed from outside since the last step, means `from` does not continue
    // the previous step; the event search is told so.
    const bool fresh = s.fresh_ || s.time != s.steppedTime_;
    const double from = s.time;
    const double to = from + static_cast<double>(dt) * s.speed;
    const WrapMode mode = EffectiveWrap(s);
    const float length = c->length;
    // With length 2, time 1.98, speed 1 and dt 0.05, `to` is 2.03 and the clip ends. At negative
    // speed it ends on reaching 0.
    const bool ends = mode == WrapMode::Once && (s.speed >= 0 ? to >= length : to <= 0);
    const float at = WrapClipTime(to, length, mode);   // a Once clip clamps to its last pose
    // The time is stored unwrapped, so a looping clip's time runs past its length; the pose and
    // event calls get the wrap mode to fold it.
    s.time = static_cast<float>(to);

    // Only the current state fades: 0.1 seconds into a fade of 0.4 its weight is 0.25.
    if (&s == current_ && fadeLength_ > 0)
        detail::ApplyBlend(s.bindings_, at, fadeFrom_, std::min(1.0f, fadeElapsed_ / fadeLength_));
    else
        detail::ApplyPose(s.bindings_, at);

    // An event may stop or replace this clip, or destroy this player.
    Ref<Animation> self(this);
    const unsigned serial = serial_;
    GameObject* receiver = gameObject();
    detail::ForEachEvent(*c, mode, from, to, fresh, [&](const AnimationEvent& e) {
        detail::SendEvent(receiver, *c, e);
        return self && serial_ == serial;
    });
    // After such an event the state may be gone or newly started, and the lines below would switch
    // off or overwrite the new playback.
    if (!self || serial_ != serial) return;

    if (ends) {
        s.enabled = false;
        s.time = 0;
    }
    // Taken after the reset above, so the next step sees a difference only if someone else has set
    // the time.
    s.steppedTime_ = s.time;
    s.fresh_ = false;
}

ENG_REFLECT(Animation, ENG_FIELD(clip), ENG_FIELD(clips), ENG_FIELD(playAutomatically), ENG_FIELD(wrapMode),
            ENG_FIELD(updateMode), ENG_METHOD(Rewind))
}  // namespace eng
