// The software mixer on hand-made buffers: sums, volume, pitch, loops,
// fades, and following the game's position.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/Mixer.h"

namespace {

using eng::Mixer;

std::vector<float> Constant(size_t frames, float value) { return std::vector<float>(frames, value); }

std::vector<float> Ramp(size_t frames) {
    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i) x[i] = float(i) / float(frames);
    return x;
}

Mixer::Voice VoiceOf(const std::vector<float>& x, int channels = 1) {
    Mixer::Voice v;
    v.samples = x.data();
    v.frames = x.size() / size_t(channels);
    v.channels = channels;
    v.generation = 1;
    return v;
}

// Mixes `frames` frames; returns the left channel, checking the right one
// matches for mono input when asked.
std::vector<float> MixLeft(Mixer& m, size_t frames, std::vector<float>* right = nullptr) {
    std::vector<float> out(frames * 2);
    m.Mix(out.data(), frames);
    std::vector<float> left(frames);
    for (size_t i = 0; i < frames; ++i) left[i] = out[2 * i];
    if (right) {
        right->resize(frames);
        for (size_t i = 0; i < frames; ++i) (*right)[i] = out[2 * i + 1];
    }
    return left;
}

TEST(AudioMixer, SumsVoicesThenClamps) {
    struct Row {
        float a, b, master, expected;
    };
    const Row rows[] = {
        {0.3f, 0.4f, 1, 0.7f},
        {0.7f, 0.6f, 1, 1.0f},      // 1.3 clamps
        {-0.8f, -0.5f, 1, -1.0f},   // and so does -1.3
        {0.7f, 0.6f, 0.5f, 0.65f},  // the master volume applies before the clamp
        {0.5f, -0.5f, 1, 0.0f},
    };
    for (const Row& r : rows) {
        Mixer m;
        const std::vector<float> a = Constant(512, r.a), b = Constant(512, r.b);
        m.Set(m.Acquire(), VoiceOf(a));
        m.Set(m.Acquire(), VoiceOf(b));
        m.SetMasterVolume(r.master);
        std::vector<float> right;
        const std::vector<float> left = MixLeft(m, 256, &right);
        EXPECT_NEAR(left[100], r.expected, 1e-6) << r.a << " + " << r.b << " x " << r.master;
        EXPECT_NEAR(right[100], r.expected, 1e-6) << "mono reaches both sides";
    }
}

TEST(AudioMixer, VolumeScalesEachVoice) {
    Mixer m;
    const std::vector<float> x = Ramp(1000);
    Mixer::Voice v = VoiceOf(x);
    v.volume = 0.25f;
    const int id = m.Acquire();
    m.Set(id, v);
    std::vector<float> out = MixLeft(m, 500);
    for (size_t i : {0u, 1u, 123u, 499u}) EXPECT_FLOAT_EQ(out[i], 0.25f * x[i]) << i;

    // A change glides over a few ms instead of jumping, then holds.
    v.volume = 1.0f;
    m.Set(id, v);
    out = MixLeft(m, 500);
    EXPECT_LT(out[0], x[500] * 0.3f);
    EXPECT_FLOAT_EQ(out[400], x[900]);
    for (size_t i = 1; i < 400; ++i) ASSERT_GE(out[i], out[i - 1]) << "the rise has a dip at " << i;
}

TEST(AudioMixer, PitchResamplesByLinearInterpolation) {
    const std::vector<float> x = Ramp(1000);
    {
        Mixer m;
        Mixer::Voice v = VoiceOf(x);
        v.pitch = 2;   // every second sample, over in half the time
        m.Set(m.Acquire(), v);
        const std::vector<float> out = MixLeft(m, 800);
        EXPECT_FLOAT_EQ(out[10], x[20]);
        EXPECT_FLOAT_EQ(out[499], x[998]);
        for (size_t i = 500; i < 800; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    }
    {
        Mixer m;
        Mixer::Voice v = VoiceOf(x);
        v.pitch = 0.5f;   // half speed: every other output frame lies between two samples
        m.Set(m.Acquire(), v);
        const std::vector<float> out = MixLeft(m, 1200);
        EXPECT_FLOAT_EQ(out[20], x[10]);
        EXPECT_NEAR(out[21], (x[10] + x[11]) / 2, 1e-6);
        EXPECT_NEAR(out[1199], (x[599] + x[600]) / 2, 1e-6);
    }
    {
        // A clip at another rate than the output is stepped by the ratio.
        Mixer m(22050);
        Mixer::Voice v = VoiceOf(x);
        v.sampleRate = 44100;
        m.Set(m.Acquire(), v);
        EXPECT_FLOAT_EQ(MixLeft(m, 100)[30], x[60]);
    }
}

TEST(AudioMixer, LoopingVoicesWrapAndOthersEnd) {
    const std::vector<float> x = Ramp(100);
    Mixer m;
    Mixer::Voice v = VoiceOf(x);
    v.loop = true;
    const int looping = m.Acquire();
    m.Set(looping, v);
    std::vector<float> out = MixLeft(m, 250);
    EXPECT_FLOAT_EQ(out[0], x[0]);
    EXPECT_FLOAT_EQ(out[150], x[50]);
    EXPECT_FLOAT_EQ(out[249], x[49]);

    v.loop = false;   // turned off: runs to the end of this round and stops
    m.Set(looping, v);
    out = MixLeft(m, 100);
    EXPECT_FLOAT_EQ(out[0], x[50]);
    EXPECT_FLOAT_EQ(out[49], x[99]);
    EXPECT_EQ(out[50], 0.0f);
}

TEST(AudioMixer, StereoClipsKeepTheirSides) {
    std::vector<float> x;
    for (int i = 0; i < 100; ++i) {
        x.push_back(0.5f);
        x.push_back(-0.25f);
    }
    Mixer m;
    m.Set(m.Acquire(), VoiceOf(x, 2));
    std::vector<float> right;
    const std::vector<float> left = MixLeft(m, 50, &right);
    EXPECT_FLOAT_EQ(left[10], 0.5f);
    EXPECT_FLOAT_EQ(right[10], -0.25f);
}

TEST(AudioMixer, ReleaseFadesOutAndFreesTheVoice) {
    const std::vector<float> x = Constant(44100, 0.5f);
    Mixer m;
    const int id = m.Acquire();
    m.Set(id, VoiceOf(x));
    MixLeft(m, 100);
    EXPECT_EQ(m.busyVoices(), 1);
    m.Release(id);
    EXPECT_EQ(m.busyVoices(), 0);
    const std::vector<float> out = MixLeft(m, 400);
    EXPECT_GT(out[0], 0.4f);   // no click: it starts where it was
    for (size_t i = 1; i < out.size(); ++i) ASSERT_LE(out[i], out[i - 1]) << i;
    EXPECT_GT(out[200], 0.0f);
    EXPECT_EQ(out[300], 0.0f);   // and is gone within about 6 ms

    // Every voice can be taken, then there is none left.
    Mixer full;
    for (int i = 0; i < Mixer::kVoices; ++i) EXPECT_GE(full.Acquire(), 0);
    EXPECT_EQ(full.Acquire(), -1);
}

TEST(AudioMixer, ForgetSilencesAtOnce) {
    std::vector<float> x = Constant(44100, 0.5f);
    Mixer m;
    const int id = m.Acquire();
    m.Set(id, VoiceOf(x));
    MixLeft(m, 100);
    m.Forget(x.data());
    x.assign(x.size(), 9.0f);   // were it still read, this would show
    const std::vector<float> out = MixLeft(m, 100);
    for (float s : out) ASSERT_EQ(s, 0.0f);
    // The owner's next update (with the buffer gone) stays silent too.
    Mixer::Voice gone;
    gone.generation = 1;
    m.Set(id, gone);
    for (float s : MixLeft(m, 100)) ASSERT_EQ(s, 0.0f);
}

TEST(AudioMixer, FollowsTheGamePosition) {
    const std::vector<float> x = Ramp(44100);   // one second
    Mixer m;
    Mixer::Voice v = VoiceOf(x);
    v.start = 0.25;   // a playback that begins part-way in
    const int id = m.Acquire();
    m.Set(id, v);
    std::vector<float> out = MixLeft(m, 100);
    EXPECT_FLOAT_EQ(out[0], x[11025]);

    // The game a frame ahead: normal jitter, the cursor plays on smoothly.
    v.position = 0.25 + 0.02;
    m.Set(id, v);
    out = MixLeft(m, 100);
    EXPECT_FLOAT_EQ(out[0], x[11125]);

    // Far ahead (the device stalled): jump to where the game is.
    v.position = 0.75;
    m.Set(id, v);
    out = MixLeft(m, 100);
    EXPECT_NEAR(out[0], x[33075], 1e-6);

    // Behind is never corrected backwards: the sound is not replayed.
    v.position = 0.1;
    m.Set(id, v);
    out = MixLeft(m, 100);
    EXPECT_NEAR(out[0], x[33175], 1e-6);

    // Past the end (the game's clock rounds up at the last sample): over.
    v.position = 1.0001;
    m.Set(id, v);
    for (float s : MixLeft(m, 100)) ASSERT_EQ(s, 0.0f);

    // A new generation (Play again) restarts at its start.
    v.generation = 2;
    v.start = v.position = 0;
    m.Set(id, v);
    out = MixLeft(m, 100);
    EXPECT_EQ(out[0], x[0]);
    EXPECT_EQ(m.framesMixed(), 600u);
}

}  // namespace
