#pragma once
// Sound: clips synthesised from the recipes in content/sounds (see
// Synth.h), sources that play them, and the output device.
//
// Provides: AudioClip (PCM at 44100 Hz, mono effects, stereo music),
// AudioSource (volume, pitch, loop, Play/Stop/IsPlaying, time, clip
// replacement), and Audio (Init/Shutdown of the backend, master volume).
// A source's playback position advances in its Update by the real frame
// time times its pitch, with every backend alike: the SDL device only reads
// it (Mixer.h), the null backend plays nothing. So IsPlaying answers the
// same headless and windowed, and matches what is heard.
// Does not: positional sound, pausing everything at once, streaming.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/JsonBox.h"
#include "engine/core/Reflect.h"

namespace eng {

class AudioClip : public Asset {
public:
    static constexpr int kSampleRate = 44100;

    // Seconds at pitch 1. Set from the synthesised sound (the recipe's own
    // duration), so a value in the file is only used by a clip that fails.
    float length = 0.5f;
    std::string recipe;       // synthesis recipe kind: tone, noise, chord, music
    JsonBox params;           // the recipe's own numbers

    AudioClip() = default;
    AudioClip(const AudioClip&) = default;
    AudioClip& operator=(const AudioClip&) = delete;   // the mixer may be reading the samples
    ~AudioClip() override;

    // Synthesises the recipe once; later calls return at once. A bad recipe
    // is logged once (file and parameter) and leaves a silent clip of the
    // current length. Returns whether the sound is the recipe's.
    bool Prepare();
    // The same, but a bad recipe throws ContentError.
    void Synthesise();
    // A sound made in code: interleaved samples at 44100 Hz, 1 or 2 channels.
    void SetSamples(std::vector<float> samples, int channels);

    bool prepared() const { return prepared_; }
    int channels() const { return channels_; }
    size_t frames() const { return samples_.size() / static_cast<size_t>(channels_); }
    const std::vector<float>& samples() const { return samples_; }

private:
    std::vector<float> samples_;
    int channels_ = 1;
    bool prepared_ = false;
};

class AudioSource : public Component {
public:
    Ref<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;       // 2 plays twice as fast and ends in half the time
    bool loop = false;
    bool playOnAwake = false; // plays whenever the source becomes enabled

    AudioSource() = default;
    // A copy has the settings, not the playback.
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    // From the start of the clip. Ignored (with a warning) while the source
    // is disabled or its object inactive.
    void Play();
    void Stop();
    // False once the clip has ended, was stopped, or `clip` was replaced.
    bool IsPlaying() const;
    // Seconds into the clip (at pitch 1).
    float time() const { return static_cast<float>(time_); }
    // Moves the playback to `seconds` into the clip.
    void SetTime(float seconds);
    // Replaces the clip; what was playing stops.
    void SetClip(AudioClip* newClip);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Push();
    void ReleaseVoice();

    bool playing_ = false;
    double time_ = 0;
    double start_ = 0;         // where the current playback began
    Ref<AudioClip> playingClip_;
    int voice_ = -1;           // the mixer's voice, -1: none
    uint32_t generation_ = 0;
};

// The output backend. Without Init (tests, tools) sources still keep time.
class Audio {
public:
    // headless: the null backend, no device is touched. Otherwise the SDL
    // device, or the null backend and one log line when none opens.
    static void Init(bool headless);
    // Closes the device; sources keep time on the null backend.
    static void Shutdown();
    // "sdl" or "null".
    static const char* backend();
    static void SetMasterVolume(float volume);
    static float masterVolume();
};

}  // namespace eng

ENG_STRUCT(eng::AudioClip)
