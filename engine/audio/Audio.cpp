#include "engine/audio/Audio.h"

namespace eng {

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    playing_ = clip.get() != nullptr;
    time_ = 0;
}

void AudioSource::Stop() {
    playing_ = false;
    time_ = 0;
}

void AudioSource::Update() {
    if (!playing_) return;
    AudioClip* c = clip.get();
    if (!c) { playing_ = false; return; }
    // Sound plays in real time, faster or slower with the pitch.
    time_ += Time::unscaledDeltaTime * (pitch > 0 ? pitch : 0);
    if (time_ >= c->length) {
        if (loop && c->length > 0) time_ -= c->length;
        else playing_ = false;
    }
}

}  // namespace eng
