// Audio sources in a running world: how long they play, pitch, loops, clip
// replacement, volume in the mix, and clips made from content files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Content.h"
#include "tests/engine/CoreFixture.h"

namespace {

namespace fs = std::filesystem;
using eng::AudioClip;
using eng::AudioSource;
using eng::Mixer;

constexpr float kDt = 1.0f / 60;

// A clip of `seconds` of a constant level, made in code.
std::unique_ptr<AudioClip> Flat(double seconds, float level) {
    auto clip = std::make_unique<AudioClip>();
    clip->SetSamples(std::vector<float>(size_t(std::llround(seconds * AudioClip::kSampleRate)), level), 1);
    return clip;
}

std::unique_ptr<AudioClip> FromRecipe(const char* recipe, const char* params) {
    auto clip = std::make_unique<AudioClip>();
    clip->recipe = recipe;
    clip->params = eng::Json::parse(params);
    return clip;
}

class AudioSourceTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Drain();
        ASSERT_EQ(Mixer::Get().busyVoices(), 0) << "a voice was left over by an earlier test";
    }
    void TearDown() override {
        eng::Audio::SetMasterVolume(1);
        WorldTest::TearDown();
        Drain();
    }
    // Lets fading voices of earlier tests finish.
    static void Drain() {
        std::vector<float> out(4096 * 2);
        Mixer::Get().Mix(out.data(), 4096);
    }
    AudioSource* Source(AudioClip* clip, const char* name = "Speaker") {
        auto* s = world().CreateGameObject(name)->AddComponent<AudioSource>();
        s->clip = clip;
        return s;
    }
    // Frames until the source stops (at most `limit`).
    static int FramesUntilStopped(AudioSource* s, int limit) {
        for (int n = 1; n <= limit; ++n) {
            world().Tick(kDt);
            if (!s->IsPlaying()) return n;
        }
        return limit + 1;
    }
    // The left channel of the next `frames` frames of the shared mix.
    static std::vector<float> Mixed(size_t frames) {
        std::vector<float> out(frames * 2), left(frames);
        Mixer::Get().Mix(out.data(), frames);
        for (size_t i = 0; i < frames; ++i) left[i] = out[2 * i];
        return left;
    }
};

TEST_F(AudioSourceTest, PlaysForTheClipsLengthInRealTime) {
    auto clip = FromRecipe("tone", R"({"decay": 0.5})");
    AudioSource* s = Source(clip.get());
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    EXPECT_TRUE(clip->prepared());
    EXPECT_FLOAT_EQ(clip->length, 0.5f);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    Frames(12);
    EXPECT_NEAR(s->time(), 12 * kDt, 1e-5);
    eng::Time::timeScale = 0;   // a paused game still hears its sounds end
    Frames(17);
    EXPECT_TRUE(s->IsPlaying());
    Frames(2);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_EQ(Mixer::Get().busyVoices(), 0);

    s->Play();   // plays again from the start
    EXPECT_TRUE(s->IsPlaying());
    Frames(3);
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, PitchChangesHowLongItPlays) {
    struct Row {
        float pitch;
        int frames;   // until IsPlaying turns false: length / pitch / frame time
    };
    const Row rows[] = {{1, 30}, {2, 15}, {0.5f, 60}, {3, 10}};
    auto clip = Flat(0.5, 0.1f);
    for (const Row& r : rows) {
        AudioSource* s = Source(clip.get());
        s->pitch = r.pitch;
        s->Play();
        EXPECT_NEAR(FramesUntilStopped(s, 200), r.frames, 1) << "pitch " << r.pitch;
    }
    // Pitch 0 holds the sound where it is.
    AudioSource* s = Source(clip.get());
    s->pitch = 0;
    s->Play();
    Frames(100);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, WhatIsHeardEndsWhenIsPlayingTurnsFalse) {
    // The shared mixer pulled one frame's worth at a time, as a device would:
    // at pitch 2 the sound is heard for half its length, and IsPlaying agrees.
    auto clip = Flat(0.5, 0.5f);
    AudioSource* s = Source(clip.get());
    s->pitch = 2;
    s->Play();
    int lastHeard = -1, stopped = -1;
    for (int frame = 0; frame < 40; ++frame) {
        const std::vector<float> out = Mixed(735);
        if (out[0] != 0.0f) lastHeard = frame;
        world().Tick(kDt);
        if (stopped < 0 && !s->IsPlaying()) stopped = frame;
    }
    EXPECT_NEAR(lastHeard, 14, 1);   // 0.25 s of 1/60 s frames
    EXPECT_NEAR(stopped, 14, 1);
}

TEST_F(AudioSourceTest, LoopKeepsPlaying) {
    auto clip = Flat(0.5, 0.1f);
    AudioSource* s = Source(clip.get());
    s->loop = true;
    s->Play();
    Frames(100);   // 1.67 s: three rounds and a bit
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->time(), 100 * kDt - 1.5, 1e-4);
    s->loop = false;   // ends at the end of this round
    EXPECT_NEAR(FramesUntilStopped(s, 100), 20, 1);
}

TEST_F(AudioSourceTest, ReplacingTheClipStopsThePlayback) {
    auto a = Flat(1.0, 0.2f), b = Flat(0.25, 0.3f);
    AudioSource* s = Source(a.get());
    s->Play();
    Frames(5);
    s->clip = b.get();
    EXPECT_FALSE(s->IsPlaying());
    Frames(1);
    EXPECT_EQ(Mixer::Get().busyVoices(), 0);
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(Mixed(64)[10], 0.3f, 1e-6);   // the new clip is what is heard
    EXPECT_NEAR(FramesUntilStopped(s, 100), 15, 1);
    Drain();

    s->Play();
    s->SetClip(a.get());
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->clip.get(), a.get());
    EXPECT_EQ(Mixer::Get().busyVoices(), 0);

    // A clip destroyed while it plays ends the playback, silently.
    s->Play();
    Frames(1);
    a.reset();
    EXPECT_FALSE(s->IsPlaying());
    for (float x : Mixed(512)) ASSERT_EQ(x, 0.0f);
    Frames(1);
    EXPECT_EQ(Mixer::Get().busyVoices(), 0);
}

TEST_F(AudioSourceTest, SeekingMovesTheSoundAndTheClock) {
    auto clip = FromRecipe("tone", R"({"decay": 1.0})");   // falls from 1 to 0 over a second
    AudioSource* s = Source(clip.get());
    s->Play();
    s->SetTime(0.75f);
    EXPECT_FLOAT_EQ(s->time(), 0.75f);
    float peak = 0;
    for (float x : Mixed(512)) peak = std::max(peak, std::fabs(x));
    EXPECT_NEAR(peak, 0.25f, 0.02f);
    EXPECT_NEAR(FramesUntilStopped(s, 100), 15, 1);
}

TEST_F(AudioSourceTest, VolumeScalesTheMixedOutput) {
    auto clip = Flat(1.0, 0.5f);
    AudioSource* a = Source(clip.get(), "A");
    AudioSource* b = Source(clip.get(), "B");
    a->volume = 0.4f;
    a->Play();
    EXPECT_NEAR(Mixed(64)[32], 0.2f, 1e-6);
    b->volume = 0.5f;
    b->Play();
    EXPECT_NEAR(Mixed(64)[32], 0.45f, 1e-6);   // the two add up
    eng::Audio::SetMasterVolume(0.5f);
    EXPECT_NEAR(Mixed(64)[32], 0.225f, 1e-6);
    eng::Audio::SetMasterVolume(1);
    b->volume = 3;   // clamped to full
    Frames(1);
    const std::vector<float> out = Mixed(512);
    EXPECT_NEAR(out[511], 0.2f + 0.5f, 1e-6);
}

TEST_F(AudioSourceTest, OnlyEnabledSourcesPlay) {
    auto clip = Flat(1.0, 0.1f);
    eng::GameObject* go = world().CreateGameObject("Radio");
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = clip.get();
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(Logged(eng::LogLevel::Warning, "audio: Radio: cannot play a disabled audio source"));

    // playOnAwake plays whenever the source becomes enabled; the clip is
    // synthesised on Awake, before it is first needed.
    auto recipe = FromRecipe("tone", R"({"decay": 0.5})");
    s->clip = recipe.get();
    s->playOnAwake = true;
    go->SetActive(true);
    EXPECT_TRUE(recipe->prepared());
    EXPECT_TRUE(s->IsPlaying());
    Frames(3);
    s->SetEnabled(false);   // disabling stops it
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(Mixer::Get().busyVoices(), 0);
    s->SetEnabled(true);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->time(), 0.0f);

    // A copy has the settings, not the playback.
    s->playOnAwake = false;
    s->volume = 0.3f;
    eng::GameObject* copy = world().Instantiate(*go);
    auto* c = copy->GetComponent<AudioSource>();
    EXPECT_FALSE(c->IsPlaying());
    EXPECT_FLOAT_EQ(c->volume, 0.3f);
    EXPECT_EQ(c->clip.get(), recipe.get());
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(Mixer::Get().busyVoices(), 1);
}

class AudioContentTest : public AudioSourceTest {
protected:
    void SetUp() override {
        AudioSourceTest::SetUp();
        dir_ = fs::temp_directory_path() / ("quorvex_audio_" + std::to_string(getpid()));
        fs::create_directories(dir_ / "sounds");
        eng::Content::SetRoot(dir_.string());
    }
    void TearDown() override {
        eng::Content::Clear();
        AudioSourceTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / "sounds" / (name + ".json")) << text; }
    fs::path dir_;
};

TEST_F(AudioContentTest, LengthComesFromTheRecipe) {
    Write("blip", R"({"length": 3, "recipe": "tone", "params": {"frequency": "E6", "decay": 0.25}})");
    auto* clip = eng::Content::LoadAsset<AudioClip>("sounds/blip");
    AudioSource* s = Source(clip);
    s->Play();
    EXPECT_FLOAT_EQ(clip->length, 0.25f);
    EXPECT_NEAR(FramesUntilStopped(s, 300), 15, 1);
}

TEST_F(AudioContentTest, ABrokenRecipeIsReportedOnceAndPlaysSilence) {
    Write("bad", R"({"length": 0.2, "recipe": "tone", "params": {"decai": 0.3}})");
    auto* clip = eng::Content::LoadAsset<AudioClip>("sounds/bad");
    AudioSource* s = Source(clip);
    s->Play();
    int errors = 0;
    for (const Line& l : logged) errors += l.level == eng::LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "audio: sounds/bad.json: AudioClip.params.decai: unknown parameter for a tone"));
    EXPECT_EQ(clip->frames(), 8820u);   // 0.2 s of silence
    for (float x : Mixed(512)) ASSERT_EQ(x, 0.0f);
    // Whatever waits for it to end still sees it end, after the file's length.
    EXPECT_NEAR(FramesUntilStopped(s, 100), 12, 1);
    s->Play();
    errors = 0;
    for (const Line& l : logged) errors += l.level == eng::LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_THROW(
        {
            AudioClip copy;
            copy.assetName = "sounds/bad";
            copy.recipe = "tone";
            copy.params = clip->params;
            copy.Synthesise();
        },
        eng::ContentError);
}

}  // namespace
