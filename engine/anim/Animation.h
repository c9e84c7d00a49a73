#pragma once
// The legacy clip player: a list of clips played one at a time by name,
// each with its own state (speed, time, wrap mode). Used by the hero, the
// chaser and the menu characters.
//
//   Play(name)          the clip replaces whatever plays; a clip already
//                       playing restarts from 0, a stopped one starts from
//                       its state's time (0 unless the caller set it)
//   CrossFade(name, s)  the same, but the pose blends over s seconds from
//                       the pose held at the call (the old clip stops at
//                       once; its events stop too)
//   IsPlaying(name)     false once a Once clip has reached its end (it then
//                       holds its last pose and rewinds its time to 0)
//
// Clip events fire once per pass, also when a loop wraps several times in
// one frame; they call the method on every component of this object that
// has it. The player steps in LateUpdate, after every Update, by game time
// or (updateMode unscaledTime) by real time.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayback.h"

namespace eng {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animation;

class AnimationState {
public:
    float speed = 1;
    float time = 0;         // seconds since the start; loops keep counting
    WrapMode wrapMode = WrapMode::Default;   // Default: the clip's, then the player's
    bool enabled = false;   // playing

    const std::string& name() const { return name_; }
    AnimationClip* clip() const { return clip_.get(); }
    float length() const { return clip_ ? clip_->length : 0; }
    float normalizedTime() const { return length() > 0 ? time / length() : 0; }
    void SetNormalizedTime(float n) { time = n * length(); }

private:
    friend class Animation;
    Ref<AnimationClip> clip_;
    std::string name_;
    std::vector<detail::ClipBinding> bindings_;
    bool bound_ = false;
    bool fresh_ = true;       // events at the current time have not been met yet
    float steppedTime_ = 0;   // time after the last step; another value means the caller moved it
};

class Animation : public Component {
public:
    Ref<AnimationClip> clip;                 // the default clip
    std::vector<Ref<AnimationClip>> clips;   // every clip this player knows (the default one need not be listed)
    bool playAutomatically = true;           // play `clip` whenever the component is enabled
    WrapMode wrapMode = WrapMode::Default;   // for states whose clip says Default
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    Animation() = default;
    // A copy starts with fresh states (its curves bind to the copy).
    Animation(const Animation& o);

    bool Play();   // the default clip
    bool Play(const std::string& name);
    void CrossFade(const std::string& name, float fadeLength = 0.3f);
    void Stop();
    void Stop(const std::string& name);
    void Rewind();
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const;
    // Writes the pose of the playing clip at its current time, without
    // stepping or firing events.
    void Sample();

    // The state of a clip by name, nullptr when the player has no such clip.
    AnimationState* GetState(const std::string& name);
    AnimationState* operator[](const std::string& name) { return GetState(name); }
    // The state that plays (the last one started), nullptr when none does.
    AnimationState* current();
    int GetClipCount();
    // Adds a clip under its own name or another one.
    void AddClip(AnimationClip* c);
    void AddClip(AnimationClip* c, const std::string& newName);

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void SyncClips();
    AnimationState* Find(const std::string& name) const;
    void Bind(AnimationState& s);
    WrapMode EffectiveWrap(const AnimationState& s) const;
    void StopAllBut(AnimationState* keep);
    void Step(AnimationState& s, float dt);

    std::vector<std::unique_ptr<AnimationState>> states_;
    size_t syncedCount_ = static_cast<size_t>(-1);
    AnimationState* current_ = nullptr;
    unsigned serial_ = 0;   // bumped by every Play/Stop: events that change what plays end the step
    // Cross-fade from a captured pose.
    std::vector<detail::PoseValue> fadeFrom_;
    float fadeLength_ = 0, fadeElapsed_ = 0;
};

}  // namespace eng

ENG_ENUM(eng::AnimatorUpdateMode, "normal", "unscaledTime")
