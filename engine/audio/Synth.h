#pragma once
// Sound synthesis: turns the recipe of a content/sounds file into PCM.
//
// Recipes ("recipe" in the file, the numbers in "params"):
//   tone   one oscillator (sine, square, saw, triangle) with a frequency
//          sweep, vibrato, an ADSR envelope and optional filters
//   noise  white noise through a swept low/high/band-pass filter, enveloped
//   chord  several tones sharing one envelope, together or as an arpeggio
//   music  a loop of note and drum tracks on a step grid; note tails wrap
//          round to the start, so the loop joins without a seam
// tone, noise and chord may stack further recipes as "layers".
//
// Every sound is rendered at 44100 Hz; effects are mono, music is stereo.
// The same recipe always gives the same samples (noise has its own seed).
// Does not: stream, read audio files, or change anything at run time.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflect.h"

namespace eng::synth {

constexpr int kSampleRate = 44100;

struct Pcm {
    std::vector<float> samples;   // interleaved when stereo
    int channels = 1;
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Renders one recipe. `where` is the file named in messages
// ("sounds/coin.json"); every problem is a ContentError naming the file and
// the parameter ("sounds/coin.json: AudioClip.params.wave: ...").
Pcm Render(std::string_view recipe, const Json& params, const std::string& where);

// Equal-tempered note names, A4 = 440 Hz: "C4", "F#5", "Bb3" (octaves 0-9).
// False for anything that is not a note name.
bool NoteFrequency(std::string_view name, double* hz);

}  // namespace eng::synth
