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
// Parameters (seconds, Hz; a frequency may also be a note name like "F#5"):
//   envelope  attack, decay, sustain (level 0-1, default 0), hold (effects),
//             release, curve (1 straight, higher falls faster first)
//   tone      wave (sine), duty (square only, 0.5), frequency (440),
//             frequencyEnd, sweep (exponential|linear), sweepTime (whole
//             sound), vibratoRate (5), vibratoDepth (semitones, 0),
//             lowpass, highpass, volume (1), envelope, layers
//   noise     filter (none|lowpass|highpass|bandpass), frequency,
//             frequencyEnd, sweep, sweepTime, q, seed, volume, envelope, layers
//   chord     notes (list), arpeggio (seconds between onsets), the tone's
//             keys apart from frequency/frequencyEnd/sweep
//   layers    [{"recipe": tone|noise|chord, "params": {...}, "delay": s}]
//   music     bpm, beatsPerBar (4), bars, stepsPerBeat (4), volume, tracks:
//             each track has name, volume, pan (-1..1), stepsPerBeat,
//             lowpass, highpass, echo (delay s), echoFeedback, echoMix, and
//             either "notes" with an instrument (the tone's wave, duty,
//             vibrato, envelope without hold, sustain default 0.7, gate:
//             share of the note's steps it is held, 0.9) or "hits" with
//             "sound" (a layer-style recipe for one hit). Steps are tokens:
//             "A4", a chord "D4+F#4+A4", "-" holds, "." rests, drums "x"
//             and soft "o"; "|" marks (and checks) a bar; a list of texts
//             is one pattern with a bar between texts; a pattern shorter
//             than the loop repeats.
// An effect lasts attack + decay + hold + release (plus arpeggio and layer
// delays); music lasts its bars exactly. Unknown keys are errors.
//
// Every sound is rendered at 44100 Hz; effects are mono, music is stereo.
// A recipe gives the same samples every time: noise has its own seed, apart
// from the game's random numbers.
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
