/*
 * Wraps the raw clip in a Ref for the state store's player.
 */
#include "game/runner/RunnerSound.h"

#include "game/state/Modules.h"

namespace RunnerSound {

void Play(eng::AudioClip* clip) { Modules::PlayAudioClipFree(eng::Ref<eng::AudioClip>(clip), false); }

}  // namespace RunnerSound
