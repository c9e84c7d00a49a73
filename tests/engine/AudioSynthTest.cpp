// Sound synthesis from recipes: the numbers that come out, the errors a
// broken file gets, and every sound the game ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "engine/core/Content.h"

namespace {

namespace fs = std::filesystem;
using eng::Json;
using eng::synth::Pcm;
// A double, so dividing a frame count by it gives fractional seconds. The tests below hold it to
// 44100: a 0.1 s tone must have 4410 frames.
constexpr double kRate = eng::synth::kSampleRate;

// The literal is parsed here, so a malformed one throws the JSON library's own exception instead
// of the ContentError that the error tests look for. The last argument is the file name that error
// messages begin with.
Pcm Render(const std::string& recipe, const char* params) {
    return eng::synth::Render(recipe, Json::parse(params), "sounds/test.json");
}

// Catches ContentError only, so another kind of exception escapes and fails the test. The text for
// "no error" matches none of the expected messages, so a broken recipe that gets accepted fails
// with a readable result.
std::string ErrorOf(const std::string& recipe, const char* params) {
    try {
        eng::synth::Render(recipe, Json::parse(params), "sounds/test.json");
    } catch (const eng::ContentError& e) {
        return e.what();
    }
    return "(no error)";
}

// Channel `ch` of frames [from, to) seconds.
std::vector<float> Slice(const Pcm& p, double from, double to, int ch = 0) {
    std::vector<float> out;
    // Both ends are truncated to whole frames, and the end is clamped to the length of the sound.
    // A window that begins past the end therefore gives an empty list, not a read out of bounds.
    const size_t a = size_t(from * kRate), b = std::min(p.frames(), size_t(to * kRate));
    // Samples are interleaved by frame: in a stereo clip, channel 1 of frame 3 is sample 3 * 2 + 1
    // = 7.
    for (size_t i = a; i < b; ++i) out.push_back(p.samples[i * p.channels + ch]);
    return out;
}

// The largest absolute sample, so troughs count as much as crests. An empty list gives 0, the same
// as silence.
float Peak(const std::vector<float>& x) {
    float m = 0;
    for (float s : x) m = std::max(m, std::fabs(s));
    return m;
}

// The frequency of a periodic signal from its sign changes (two a cycle).
double ZeroCrossingHz(const std::vector<float>& x) {
    int changes = 0;
    // A sample of exactly 0 counts as positive, so a fall through +, 0, - is one change and not
    // two.
    for (size_t i = 1; i < x.size(); ++i) changes += (x[i - 1] < 0) != (x[i] < 0);
    // In a window of 0.5 s, one change is worth 1 / 2 / 0.5 = 1 Hz; in 0.1 s it is worth 5 Hz. The
    // tolerances of the callers have to leave room for that step.
    return changes / 2.0 / (double(x.size()) / kRate);
}

TEST(AudioSynth, ToneSamplesFollowTheFormula) {
    // 441 Hz is exactly 100 samples a cycle; attack 0 and sustain 1 hold the level.
    Pcm p = Render("tone", R"({"wave": "sine", "frequency": 441, "sustain": 1, "hold": 0.1, "volume": 0.5})");
    ASSERT_EQ(p.channels, 1);
    // 0.1 s of hold and nothing else: an attack, decay or release that the recipe leaves out adds
    // no frames.
    ASSERT_EQ(p.frames(), 4410u);
    EXPECT_NEAR(p.samples[0], 0.0f, 1e-6);
    // Sample n is 0.5 * sin(2 * pi * n / 100), so samples 25, 50 and 75 are the crest, the middle
    // crossing and the trough.
    EXPECT_NEAR(p.samples[25], 0.5f, 1e-5);
    EXPECT_NEAR(p.samples[50], 0.0f, 1e-5);
    EXPECT_NEAR(p.samples[75], -0.5f, 1e-5);
    // 4012 is 40 whole cycles of 100 samples plus 12, which leaves a phase of 0.12 of a cycle. A
    // small error in the step per sample would have added up by here.
    EXPECT_NEAR(p.samples[4012], 0.5 * std::sin(2 * M_PI * 0.12), 1e-4);   // still in phase after 40 cycles
}

TEST(AudioSynth, TheSameRecipeGivesTheSameSamples) {
    const char* noise = R"({"filter": "bandpass", "frequency": 500, "frequencyEnd": 4000, "decay": 0.2, "seed": 4})";
    // The samples are compared exactly, with no tolerance. Random state that carried over from the
    // first call into the second would make them differ.
    EXPECT_EQ(Render("noise", noise).samples, Render("noise", noise).samples);
    // The seed is the only source of change: another seed, other noise.
    Pcm other = Render("noise", R"({"filter": "bandpass", "frequency": 500, "frequencyEnd": 4000, "decay": 0.2, "seed": 5})");
    EXPECT_NE(Render("noise", noise).samples, other.samples);

    // Sends the filter, the echo and a drum track through the same comparison. The drum's noise
    // gives no seed, so the default seed must not change from call to call either.
    const char* music = R"({"bpm": 120, "bars": 1, "tracks": [
        {"wave": "saw", "lowpass": 1200, "echo": 0.25, "stepsPerBeat": 1, "notes": "A3 - C4 E4 |"},
        {"hits": "x . o .", "stepsPerBeat": 1, "sound": {"recipe": "noise", "params": {"decay": 0.05}}}]})";
    EXPECT_EQ(Render("music", music).samples, Render("music", music).samples);
}

TEST(AudioSynth, EveryWaveSoundsAtItsFrequency) {
    struct Row {
        const char* wave;
        double hz;
    };
    const Row rows[] = {{"sine", 441}, {"sine", 1000}, {"square", 220}, {"square", 1318.5},
                        {"saw", 330}, {"saw", 2000}, {"triangle", 110}, {"triangle", 880}};
    for (const Row& r : rows) {
        // No volume is given, so the peak checks below also hold the default volume to about 1.
        Json params = {{"wave", r.wave}, {"frequency", r.hz}, {"sustain", 1}, {"hold", 0.5}};
        Pcm p = eng::synth::Render("tone", params, "sounds/test.json");
        const std::vector<float> x = Slice(p, 0, 0.5);
        // The fixed 2 Hz covers the counting step of 1 Hz in a 0.5 s window, which matters most
        // for low notes: at 110 Hz, 1% alone would allow only 1.1 Hz.
        EXPECT_NEAR(ZeroCrossingHz(x), r.hz, r.hz * 0.01 + 2) << r.wave << " " << r.hz;
        EXPECT_GT(Peak(x), 0.9f) << r.wave << " " << r.hz;
        EXPECT_LT(Peak(x), 1.1f) << r.wave << " " << r.hz;
    }
}

TEST(AudioSynth, FrequencySweepsFromStartToEnd) {
    struct Row {
        const char* params;
        double from, to, expected;   // a window in seconds and its mean frequency
    };
    // The linear sweep is 200 + 600t, so its mean over a window is its value in the middle: 230 at
    // t = 0.05 and 770 at t = 0.95. The exponential one lies lower in both windows.
    const Row rows[] = {
        // exponential: 200 * 4^t, mean over the window
        {R"({"frequency": 200, "frequencyEnd": 800, "sustain": 1, "hold": 1})", 0.0, 0.1, 214.6},
        {R"({"frequency": 200, "frequencyEnd": 800, "sustain": 1, "hold": 1})", 0.9, 1.0, 746.8},
        {R"({"frequency": 200, "frequencyEnd": 800, "sweep": "linear", "sustain": 1, "hold": 1})", 0.0, 0.1, 230},
        {R"({"frequency": 200, "frequencyEnd": 800, "sweep": "linear", "sustain": 1, "hold": 1})", 0.9, 1.0, 770},
        // the sweep is over after sweepTime and the end frequency holds
        {R"({"frequency": 200, "frequencyEnd": 800, "sweepTime": 0.5, "sustain": 1, "hold": 1})", 0.6, 1.0, 800},
        // note names work wherever a frequency does
        {R"({"frequency": "A5", "sustain": 1, "hold": 0.5})", 0.0, 0.5, 880},
    };
    for (const Row& r : rows) {
        Pcm p = Render("tone", r.params);
        // Counting cycles over a window gives the mean frequency in it, whatever the sweep does
        // inside. 3% of the lowest expected value is 6.4 Hz, just above the 5 Hz step of a 0.1 s
        // window.
        EXPECT_NEAR(ZeroCrossingHz(Slice(p, r.from, r.to)), r.expected, r.expected * 0.03)
            << r.params << " [" << r.from << ", " << r.to << "]";
    }
}

TEST(AudioSynth, EnvelopeShapesTheLevel) {
    // 882 Hz: a cycle every 50 samples, so a 1.2 ms window sees one full peak.
    struct Row {
        double curve, t, level;
    };
    // The stages are attack 0 to 0.1 s, decay to 0.2, hold to 0.3 and release to 0.4. A falling
    // stage scales its drop by (1 - progress)^curve: halfway down the decay with curve 2 that is
    // 0.5 + 0.5 * 0.5^2 = 0.625, and halfway through the release 0.5 * 0.5^2 = 0.125.
    const Row rows[] = {
        {1, 0.05, 0.5},     // halfway up the attack
        {1, 0.15, 0.75},    // halfway down the decay to the sustain of 0.5
        {1, 0.25, 0.5},     // held
        {1, 0.35, 0.25},    // halfway through the release
        {2, 0.15, 0.625},   // a steeper curve falls faster at first
        {2, 0.35, 0.125},
        {1, 0.399, 0.0},
    };
    for (const Row& r : rows) {
        Json params = {{"frequency", 882}, {"attack", 0.1}, {"decay", 0.1}, {"sustain", 0.5},
                       {"hold", 0.1},      {"release", 0.1}, {"curve", r.curve}};
        Pcm p = eng::synth::Render("tone", params, "sounds/test.json");
        EXPECT_EQ(p.frames(), 17640u);   // attack + decay + hold + release
        // The level also moves inside the window: the attack rises by 10 a second, which is 0.006
        // in 0.6 ms. The tolerance of 0.02 has to cover that.
        EXPECT_NEAR(Peak(Slice(p, r.t - 0.0006, r.t + 0.0006)), r.level, 0.02) << "curve " << r.curve << " t " << r.t;
    }
}

TEST(AudioSynth, LengthComesFromTheRecipe) {
    struct Row {
        const char* recipe;
        const char* params;
        double seconds;
    };
    // The arpeggio row lasts 3 * 0.05 + 0.25 = 0.4 s, as the fourth note starts after three gaps.
    // The late layer ends at 0.3 + 0.2 = 0.5 s, past the 0.1 s of its parent. In the last row the
    // 2 s decay of the drum adds nothing to the 16 bars.
    const Row rows[] = {
        {"tone", R"({"attack": 0.01, "decay": 0.2})", 0.21},
        {"tone", R"({"attack": 0.01, "sustain": 0.5, "hold": 0.3, "release": 0.1})", 0.41},
        {"noise", R"({"filter": "lowpass", "frequency": 800, "decay": 0.7})", 0.7},
        // each note of an arpeggio starts 0.05 s after the last and has the whole envelope
        {"chord", R"({"notes": ["C5", "E5", "G5", "C6"], "arpeggio": 0.05, "decay": 0.25})", 0.4},
        {"chord", R"({"notes": [220, 277.18, 329.63], "sustain": 1, "hold": 0.8, "release": 0.35})", 1.15},
        // a layer that starts late makes the sound longer
        {"tone", R"({"decay": 0.1, "layers": [{"recipe": "tone", "delay": 0.3, "params": {"decay": 0.2}}]})", 0.5},
        {"tone", R"({"decay": 0.4, "layers": [{"recipe": "noise", "params": {"decay": 0.1}}]})", 0.4},
        // music: whole bars at the tempo, tails included in the loop
        {"music", R"({"bpm": 120, "bars": 2, "tracks": [{"notes": "A4 - - - . . . . . . . . . . . ."}]})", 4.0},
        {"music", R"({"bpm": 124, "bars": 16, "beatsPerBar": 3, "tracks": [{"hits": "x . .", "stepsPerBeat": 1,
                     "sound": {"recipe": "tone", "params": {"decay": 2}}}]})", 16 * 3 * 60 / 124.0},
    };
    for (const Row& r : rows) {
        Pcm p = Render(r.recipe, r.params);
        // Rounded, not truncated: a product of decimal seconds and the rate can land just below a
        // whole number and lose a frame. The last row is no whole number at all, about 1024258.06
        // frames.
        EXPECT_EQ(p.frames(), size_t(std::llround(r.seconds * kRate))) << r.recipe << " " << r.params;
        // Wrapped in a std::string because == on two char pointers would compare addresses. Music
        // is stereo, the other recipes mono.
        EXPECT_EQ(p.channels, std::string(r.recipe) == "music" ? 2 : 1) << r.params;
    }
}

TEST(AudioSynth, ChordNotesSoundTogetherOrInTurn) {
    // Two sines a fifth apart: alone, each has its own zero-crossing rate;
    // an arpeggio of 0.5 s lets the first sound alone first.
    Pcm p = Render("chord", R"({"notes": ["A4", "E5"], "arpeggio": 0.5, "sustain": 1, "hold": 1})");
    EXPECT_NEAR(ZeroCrossingHz(Slice(p, 0.05, 0.45)), 440, 5);
    // One sine at full level peaks at 1, so passing 1.5 takes both, added without being scaled
    // down.
    EXPECT_GT(Peak(Slice(p, 0.6, 1.0)), 1.5f);   // both at full level
    EXPECT_NEAR(ZeroCrossingHz(Slice(p, 1.05, 1.45)), 659.26, 7);   // the first has ended
}

TEST(AudioSynth, MusicLoopsWithoutASeam) {
    // One note on the last beat: its release runs past the end of the loop
    // and must come round at the start.
    Pcm p = Render("music", R"({"bpm": 120, "bars": 1, "stepsPerBeat": 1,
        "tracks": [{"wave": "sine", "sustain": 1, "release": 0.5, "gate": 1, "notes": ". . . A4"}]})");
    ASSERT_EQ(p.frames(), size_t(2 * kRate));
    EXPECT_GT(Peak(Slice(p, 0.0, 0.1)), 0.4f);
    EXPECT_GT(Peak(Slice(p, 1.9, 2.0)), 0.6f);
    // Between the wrapped release and the note itself nothing is mixed in, so the samples are
    // exactly zero.
    EXPECT_EQ(Peak(Slice(p, 0.55, 1.45)), 0.0f);
    for (int ch = 0; ch < 2; ++ch) {
        float biggestStep = 0;
        for (size_t i = 1; i < p.frames(); ++i)
            biggestStep = std::max(biggestStep, std::fabs(p.samples[i * 2 + ch] - p.samples[(i - 1) * 2 + ch]));
        // The jump a listener would hear as a click, from the last frame back to the first. It may
        // be no larger than the largest step between neighbours inside the loop, plus 1% for
        // rounding.
        const float seam = std::fabs(p.samples[ch] - p.samples[(p.frames() - 1) * 2 + ch]);
        EXPECT_LE(seam, biggestStep * 1.01f) << "channel " << ch;
    }
}

TEST(AudioSynth, DrumHitsAndPanning) {
    Pcm p = Render("music", R"({"bpm": 60, "bars": 1, "stepsPerBeat": 1, "tracks": [
        {"hits": "x . o .", "pan": -1, "sound": {"recipe": "tone", "params": {"frequency": 441, "decay": 0.5}}}]})");
    // At 60 bpm each step is one second, so the "x" falls at 0 s and the "o" at 2 s. An "o" is the
    // same hit at half the level.
    const float loud = Peak(Slice(p, 0.0, 0.5, 0)), soft = Peak(Slice(p, 2.0, 2.5, 0));
    EXPECT_GT(loud, 0.9f);
    EXPECT_NEAR(soft, loud / 2, 0.01);
    EXPECT_EQ(Peak(Slice(p, 0.6, 1.9, 0)), 0.0f);   // a rest is silent
    EXPECT_LT(Peak(Slice(p, 0.0, 4.0, 1)), 1e-6f);  // hard left
}

TEST(AudioSynth, NoteNames) {
    struct Row {
        const char* name;
        double hz;   // 0: not a note
    };
    // Equal temperament from A4 = 440: C4 is nine semitones lower, 440 * 2^(-9/12) = 261.6256. Bb3
    // and A#3 are the same key. Octaves take one digit, note letters are capitals and a name has
    // at most one accidental.
    const Row rows[] = {{"A4", 440},       {"C4", 261.6256}, {"F#5", 739.9888}, {"Bb3", 233.0819},
                        {"A#3", 233.0819}, {"C0", 16.3516},  {"B9", 15804.27}, {"H4", 0},
                        {"A", 0},          {"a4", 0},        {"A10", 0},       {"C##4", 0}};
    for (const Row& r : rows) {
        double hz = 0;
        // The frequency is compared only after a success, so the test asks nothing of hz when a
        // name is refused.
        const bool ok = eng::synth::NoteFrequency(r.name, &hz);
        EXPECT_EQ(ok, r.hz > 0) << r.name;
        if (ok) {
            EXPECT_NEAR(hz, r.hz, 0.01) << r.name;
        }
    }
}

TEST(AudioSynth, BrokenRecipesSayWhereAndWhy) {
    struct Row {
        const char* recipe;
        const char* params;
        const char* message;
    };
    // Paths into the JSON count from 0, as in notes[1] and layers[0], while bars and steps inside
    // a pattern count from 1. The pattern of 3 steps is set against 4 bars * 4 beats * 1 step =
    // 16, and the overlong loop is 200 * 4 * 60 / 30 = 1600 s.
    const Row rows[] = {
        {"beep", "{}", "sounds/test.json: AudioClip.recipe: unknown recipe \"beep\" (known: tone, noise, chord, music)"},
        {"", "{}", "sounds/test.json: AudioClip.recipe: missing"},
        {"tone", R"({"decay": 0.1, "freq": 440})", "sounds/test.json: AudioClip.params.freq: unknown parameter for a tone"},
        {"tone", R"({"decai": 0.3})", "AudioClip.params.decai: unknown parameter for a tone"},   // not "no length"
        {"tone", R"({"decay": 0.1, "wave": "sawtooth"})",
         "AudioClip.params.wave: expected one of sine, square, saw, triangle, got \"sawtooth\""},
        {"tone", R"({"decay": "long"})", "AudioClip.params.decay: expected a number, got \"long\""},
        {"tone", R"({"decay": 0.1, "frequency": "H4"})", "AudioClip.params.frequency: expected a frequency in Hz or a note"},
        {"tone", R"({"decay": 0.1, "frequency": 30000})", "AudioClip.params.frequency: 30000 Hz is out of range"},
        {"tone", R"({"attack": 0.1, "release": 0.2})", "AudioClip.params.sustain: is 0, so hold and release would be silent"},
        {"tone", R"({"volume": 0.5})", "AudioClip.params: the envelope has no length"},
        {"tone", R"({"decay": 25})", "AudioClip.params.decay: 25 is out of range [0, 10]"},
        {"tone", R"({"decay": 0.1, "duty": 0.3})", "AudioClip.params.duty: unknown parameter for a tone"},   // sine has none
        {"noise", R"({"decay": 0.1, "frequency": 300})", "AudioClip.params.frequency: has no effect without a filter"},
        {"chord", R"({"decay": 0.1})", "AudioClip.params.notes: missing (a chord needs it)"},
        {"chord", R"({"decay": 0.1, "notes": ["C4", "X4"]})", "AudioClip.params.notes[1]: expected a frequency"},
        {"tone", R"({"decay": 0.1, "layers": [{"recipe": "music", "params": {}}]})",
         "AudioClip.params.layers[0].recipe: expected one of tone, noise, chord"},
        {"tone", R"({"decay": 0.1, "layers": [{"recipe": "tone", "params": {"decay": 0.1, "wave": 3}}]})",
         "AudioClip.params.layers[0].params.wave: expected one of"},
        {"music", R"({"bpm": 120})", "AudioClip.params.tracks: missing (music needs it)"},
        {"music", R"({"tracks": [{"notes": "A4 B4 C5 | D5 E5 F5 G5"}]})",
         "AudioClip.params.tracks[0].notes: bar 1 has 3 steps, expected 16"},
        {"music", R"({"stepsPerBeat": 1, "tracks": [{"notes": "A4 Q4 . ."}]})",
         "AudioClip.params.tracks[0].notes: step 2: \"Q4\" is not a note"},
        {"music", R"({"stepsPerBeat": 1, "tracks": [{"notes": "- A4 . ."}]})",
         "AudioClip.params.tracks[0].notes: step 1: \"-\" holds a note, but no note is sounding"},
        {"music", R"({"stepsPerBeat": 1, "tracks": [{"notes": "A4 . ."}]})",
         "AudioClip.params.tracks[0].notes: the pattern has 3 steps; the loop's 16 steps are not a whole number"},
        {"music", R"({"stepsPerBeat": 1, "tracks": [{"hits": "x . X .", "sound": {"recipe": "noise", "params": {"decay": 0.1}}}]})",
         "AudioClip.params.tracks[0].hits: step 3: \"X\" is not a hit"},
        {"music", R"({"stepsPerBeat": 1, "tracks": [{"hits": "x . . ."}]})",
         "AudioClip.params.tracks[0].sound: missing (a drum track needs the sound of one hit)"},
        {"music", R"({"tracks": [{"wave": "sine"}]})", "AudioClip.params.tracks[0]: give a track either \"notes\" or \"hits\""},
        {"music", R"({"stepsPerBeat": 1, "tracks": [{"hits": "x . . .", "wave": "saw",
                      "sound": {"recipe": "noise", "params": {"decay": 0.1}}}]})",
         "AudioClip.params.tracks[0].wave: unknown parameter for a music track"},
        {"music", R"({"bpm": 30, "bars": 200, "tracks": [{"notes": "A4"}]})", "AudioClip.params.bars: the loop lasts 1600 s"},
        {"tone", "[1, 2]", "sounds/test.json: AudioClip.params: expected an object"},
    };
    for (const Row& r : rows) {
        const std::string got = ErrorOf(r.recipe, r.params);
        EXPECT_NE(got.find(r.message), std::string::npos) << r.params << "\n  got: " << got;
        // rfind from position 0 can match only at the start. This holds the file name to the front
        // of the message even for rows whose expected text leaves it out.
        EXPECT_EQ(got.rfind("sounds/test.json: ", 0), 0u) << got;
    }
}

// Every sound the game ships synthesises, is audible without clipping, and
// the ones the game names are there.
TEST(AudioSynth, ContentSoundsAllSynthesise) {
    eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(QUORVEX_CONTENT_DIR) / "sounds")) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = "sounds/" + entry.path().stem().string();
        names.insert(entry.path().stem().string());
        auto* clip = eng::Content::LoadAsset<eng::AudioClip>(name);
        // A recipe that fails to synthesise is recorded and skipped, so one run lists all such
        // files.
        try {
            clip->Synthesise();
        } catch (const eng::ContentError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        ASSERT_GT(clip->frames(), 0u) << name;
        EXPECT_FLOAT_EQ(clip->length, float(double(clip->frames()) / kRate)) << name;
        float peak = 0;
        for (float s : clip->samples()) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1f) << name << " is too quiet";
        EXPECT_LE(peak, 1.0f) << name << " clips";
        if (clip->recipe == "music") {
            EXPECT_EQ(clip->channels(), 2) << name;
            const Json& p = *clip->params;
            // The fallbacks of 4 bars, 4 beats and 120 bpm repeat the synthesiser's own defaults
            // and have to change with them.
            const double beats = p.value("bars", 4) * p.value("beatsPerBar", 4);
            EXPECT_NEAR(clip->length, beats * 60 / p.value("bpm", 120.0), 1.0 / kRate) << name;
            EXPECT_GE(clip->length, 8.0f) << name << ": a loop the player hears for minutes";
        } else {
            EXPECT_EQ(clip->channels(), 1) << name;
            EXPECT_LE(clip->length, 3.0f) << name;
        }
    }
    // Looked up by file stem. The loop above only sees files that exist, so a deleted sound would
    // go unnoticed without this list.
    for (const char* needed : {"coin", "swipe", "jump", "crash", "button", "tick", "music", "road_bonus", "bonus_box"})
        EXPECT_TRUE(names.count(needed)) << "content/sounds/" << needed << ".json is missing";
    eng::Content::Clear();
}

}  // namespace
