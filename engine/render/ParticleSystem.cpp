#include "engine/render/ParticleSystem.h"

namespace eng {

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    playing_ = true;
    elapsed_ = 0;
}

void ParticleSystem::Stop() {
    playing_ = false;
    elapsed_ = 0;
}

void ParticleSystem::Update() {
    if (!playing_) return;
    elapsed_ += Time::deltaTime * playbackSpeed;
    if (!loop && elapsed_ >= duration) playing_ = false;
}

}  // namespace eng
