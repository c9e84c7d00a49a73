#pragma once
// One-shot sounds of the runner go through here, so they all take the
// shared player pool of the state store the same way.
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"

namespace RunnerSound {

// Plays a one-shot effect (not a coin). A missing clip plays nothing.
void Play(eng::AudioClip* clip);

// One clip drawn uniformly from a list of variants; an empty list plays nothing.
inline void PlayRandom(const std::vector<eng::Ref<eng::AudioClip>>& clips) {
    if (clips.empty()) return;
    Play(clips[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(clips.size())))].get());
}

}  // namespace RunnerSound
