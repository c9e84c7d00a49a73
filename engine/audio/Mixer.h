#pragma once
// The software mixer: sums every playing voice into an interleaved stereo
// buffer, each voice with its own volume and pitch (linear interpolation),
// then applies the master volume and clamps to [-1, 1].
//
// Threads: the game thread describes each voice with Set (the clip's
// samples, where the playback is, volume, pitch, loop); the audio callback
// calls Mix. Both take one mutex, the game side only to copy a few numbers,
// the callback for one buffer; Mix never allocates. The callback keeps its
// own cursor per voice so the sound runs smoothly between game frames: a
// playback starts where the game says it starts, and the cursor jumps
// ahead only when it has fallen well behind the game's position. The mixer
// never moves the game's position; AudioSource::Update does, the same way
// for every backend, so IsPlaying cannot depend on the device.
//
// Does not: effects, positional sound, streaming, or resampling to another
// output rate (the device is opened at the clips' rate).
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace eng {

class Mixer {
public:
    static constexpr int kVoices = 64;
    static constexpr int kChannels = 2;   // output is interleaved stereo

    // What the game says about one playback.
    struct Voice {
        const float* samples = nullptr;   // interleaved, owned by the clip
        size_t frames = 0;
        int channels = 1;                 // 1 or 2
        int sampleRate = 44100;
        uint32_t generation = 0;          // a new value restarts the voice at `start`
        double start = 0;                 // seconds into the clip where this playback began
        double position = 0;              // seconds into the clip as of the game's last frame
        float volume = 1;
        float pitch = 1;                  // 2: twice as fast, an octave up
        bool loop = false;
    };

    explicit Mixer(int sampleRate = 44100);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The mixer the sources and the device share. Never destroyed, so clips
    // let go of it safely at exit.
    static Mixer& Get();

    // A free voice, or -1 when all are busy.
    int Acquire();
    void Set(int voice, const Voice& v);
    // Ends the voice; what is still sounding fades out within a few ms.
    void Release(int voice);
    // Silences at once every voice reading `samples`: the buffer is going away.
    void Forget(const float* samples);

    void SetMasterVolume(float volume);
    float masterVolume() const { return master_.load(std::memory_order_relaxed); }

    // Overwrites `frames` interleaved stereo frames of `out`. Audio thread.
    void Mix(float* out, size_t frames);

    int sampleRate() const { return rate_; }
    uint64_t framesMixed() const { return mixed_.load(std::memory_order_acquire); }
    int busyVoices() const;

private:
    struct Slot {             // the game's side
        Voice v;
        bool used = false;
        uint32_t occupant = 0;   // counts acquisitions, so a reused slot is a new playback
    };
    struct Cursor {           // the callback's side
        const float* samples = nullptr;
        size_t frames = 0;
        int channels = 1;
        double pos = 0;          // frames into the clip
        double step = 1;         // clip frames per output frame
        float gain = 0;
        bool loop = false;
        bool live = false;       // still has something to play or fade
        bool finished = false;   // ran off the end of a clip that does not loop
        uint32_t occupant = 0;
        uint32_t generation = 0;
    };

    void Render(Cursor& c, float target, float* out, size_t frames);

    const int rate_;
    mutable std::mutex mutex_;
    std::array<Slot, kVoices> slots_{};
    std::array<Cursor, kVoices> cursors_{};
    int nextSlot_ = 0;
    std::atomic<float> master_{1.0f};
    std::atomic<uint64_t> mixed_{0};
};

}  // namespace eng
