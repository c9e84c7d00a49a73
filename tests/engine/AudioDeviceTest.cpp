// The output backends: headless touches no device, a missing device falls
// back to the null backend with one log line, and SDL's disk driver records
// exactly the clip while IsPlaying keeps the same time as without a device.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/Mixer.h"
#include "tests/engine/CoreFixture.h"

namespace {

namespace fs = std::filesystem;
using eng::Audio;
using eng::AudioClip;
using eng::AudioSource;
using eng::Mixer;

// One tick at 60 frames a second, so a 0.3 s clip spans 18 ticks.
constexpr float kDt = 1.0f / 60;

// Environment variables belong to the whole process, so the fixture saves the SDL ones before each
// test and puts them back afterwards. Otherwise a driver chosen by one test would carry over into
// the next.
class AudioDeviceTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        for (const char* name : kVariables) {
            const char* v = std::getenv(name);
            // The value is copied because a later setenv can invalidate the pointer from getenv.
            // nullopt keeps an unset variable apart from an empty one.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        // Also covers tests that leave early through a fatal assertion or a skip. After a full
        // disk run this is the second Shutdown in a row.
        Audio::Shutdown();
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) setenv(kVariables[i], saved_[i]->c_str(), 1);
            else unsetenv(kVariables[i]);
        }
        WorldTest::TearDown();
    }
    // Attack and decay add up to 0.3 s. The caller owns the clip and has to keep it alive while a
    // source plays it.
    static std::unique_ptr<AudioClip> Blip() {
        auto clip = std::make_unique<AudioClip>();
        clip->recipe = "tone";
        clip->params = eng::Json::parse(R"({"frequency": 660, "attack": 0.01, "decay": 0.29, "volume": 0.8})");
        clip->Synthesise();
        return clip;
    }
    AudioSource* Source(AudioClip* clip) {
        auto* s = world().CreateGameObject("Speaker")->AddComponent<AudioSource>();
        s->clip = clip;
        return s;
    }

    // saved_ is filled in this order, and TearDown pairs the two by index.
    static constexpr const char* kVariables[] = {"SDL_AUDIODRIVER", "SDL_DISKAUDIODELAY", "SDL_DISKAUDIOFILE"};
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(AudioDeviceTest, HeadlessTouchesNoDevice) {
    Audio::Init(true);
    EXPECT_STREQ(Audio::backend(), "null");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_TRUE(logged.empty());
}

TEST_F(AudioDeviceTest, NoDeviceIsOneLineAndTheNullBackend) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    Audio::Init(false);
    EXPECT_STREQ(Audio::backend(), "null");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, eng::LogLevel::Warning);
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(logged[0].text.rfind("audio: no device (", 0), 0u) << logged[0].text;
    EXPECT_NE(logged[0].text.find("), sound is off"), std::string::npos) << logged[0].text;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    auto clip = Blip();
    AudioSource* s = Source(clip.get());
    s->Play();
    // 10 ticks are 0.167 s, inside the 0.3 s clip; 20 ticks are 0.333 s, just past its end.
    Frames(10);
    EXPECT_TRUE(s->IsPlaying());
    Frames(10);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioDeviceTest, DiskDriverRecordsTheClipOnTheNullBackendsClock) {
    auto clip = Blip();
    // Counts the ticks until a fresh source stops. The cap of 100 turns a sound that never ends
    // into a failed comparison instead of a hang.
    auto framesPlaying = [&](const std::function<void(int)>& afterFrame) {
        AudioSource* s = Source(clip.get());
        s->Play();
        int n = 0;
        while (s->IsPlaying() && n < 100) {
            world().Tick(kDt);
            afterFrame(++n);
        }
        return n;
    };

    Audio::Init(true);
    const int nullFrames = framesPlaying([](int) {});

    // The process id keeps test processes running at the same time from writing to one file.
    const fs::path file = fs::temp_directory_path() / ("quorvex_disk_audio_" + std::to_string(getpid()) + ".raw");
    // SDL reads these when audio is opened, so they have to be set before Init.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    Audio::Init(false);
    if (std::string(Audio::backend()) != "sdl")
        GTEST_SKIP() << "SDL could not open its disk audio driver: " << (logged.empty() ? "?" : logged.back().text);

    // The disk driver writes as fast as it can. After each frame, wait until
    // it has mixed at least as far as the game has played, as a real device
    // keeps pace, so the game never ends a voice the device has not played.
    const Mixer& mixer = Mixer::Get();
    uint64_t start = 0;
    bool stalled = false;
    const int sdlFrames = framesPlaying([&](int n) {
        if (n == 1) start = mixer.framesMixed();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // At 44100 Hz the first tick asks for about 735 frames past start, plus a margin of 2048.
        const uint64_t needed = start + uint64_t(n * kDt * mixer.sampleRate()) + 2048;
        while (mixer.framesMixed() < needed && !stalled) {
            // stalled stays set, so later ticks skip the wait and a dead device costs about 5 s in
            // total, not 5 s per tick.
            if (std::chrono::steady_clock::now() > deadline) stalled = true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Closes the device before the file is measured and read.
    Audio::Shutdown();
    ASSERT_FALSE(stalled) << "the audio thread stopped mixing";
    EXPECT_EQ(sdlFrames, nullFrames);
    EXPECT_NEAR(nullFrames, 18, 1);   // 0.3 s

    // The recording is raw interleaved stereo floats: frame f sits at out[2 * f] and out[2 * f +
    // 1].
    std::vector<float> out(fs::file_size(file) / sizeof(float));
    {
        std::ifstream in(file, std::ios::binary);
        in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size() * sizeof(float)));
    }
    // With an error code, a failed removal does not throw.
    std::error_code ec;
    fs::remove(file, ec);

    // The clip, sample for sample on both sides, from its first sound on.
    const std::vector<float>& x = clip->samples();
    // The recording may open with silence of unknown length, so both sides are lined up at their
    // first non-zero sample. With first = 1 and heard = 5000, x[2] is compared with frame 5001.
    size_t first = 0;
    while (first < x.size() && x[first] == 0.0f) ++first;
    size_t heard = 0;
    while (2 * heard < out.size() && out[2 * heard] == 0.0f) ++heard;
    ASSERT_LT(2 * heard, out.size()) << "the recording is silent (" << out.size() << " samples)";
    // Keeps the comparison loop below within the bounds of out.
    ASSERT_GE(out.size() / 2, heard + x.size() - first) << "the recording stops inside the clip";
    // Counted and checked once, so a wrong recording gives one failure instead of thousands.
    size_t mismatches = 0;
    for (size_t i = first; i < x.size(); ++i) {
        const size_t f = heard + i - first;
        mismatches += std::fabs(out[2 * f] - x[i]) > 1e-6f || std::fabs(out[2 * f + 1] - x[i]) > 1e-6f;
    }
    EXPECT_EQ(mismatches, 0u);
    // Scans to the end of the recording, so zeros inside the tone do not cut it short and any
    // sound after the clip makes it too long. The tolerance of 2 leaves room for zero samples at
    // the clip's end.
    size_t last = heard;
    for (size_t f = heard; f < out.size() / 2; ++f)
        if (out[2 * f] != 0.0f) last = f;
    EXPECT_NEAR(double(last - heard + 1), double(x.size() - first), 2) << "the sound lasts as long as the clip";
}

}  // namespace
