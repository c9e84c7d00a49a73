/*
 * Renders clips from recipes into sample buffers and plays them through mixer voices. An
 * AudioSource keeps its own position: Play starts it, Update advances it by real time, and Push
 * sends the mixer a full snapshot of the state. The mixer is given raw pointers into a clip's
 * samples, so a clip tells it to forget a buffer before freeing or replacing it. The end of the
 * code registers the loader for clip assets.
 */
#include "engine/audio/Audio.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <nlohmann/json.hpp>

#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace eng {

// ---- AudioClip -------------------------------------------------------------

AudioClip::~AudioClip() {
    if (!samples_.empty()) Mixer::Get().Forget(samples_.data());
}

void AudioClip::Synthesise() {
    // prepared_ is set only by SetSamples, so if Render throws, the clip stays unprepared.
    if (prepared_) return;
    const std::string where = (assetName.empty() ? std::string("AudioClip") : assetName) + ".json";
    synth::Pcm pcm = synth::Render(recipe, *params, where);
    SetSamples(std::move(pcm.samples), pcm.channels);
}

// On a bad recipe the silent buffer also marks the clip prepared, so the error is logged once. A
// length of 0.5 gives 22050 zero samples; a negative one gives an empty buffer.
bool AudioClip::Prepare() {
    if (prepared_) return true;
    try {
        Synthesise();
        return true;
    } catch (const ContentError& e) {
        Log::Error("audio: ", e.what());
        // Silent, but as long as the file says, so whatever waits for the
        // sound to end still sees it end.
        SetSamples(std::vector<float>(static_cast<size_t>(std::max(0.0f, length) * kSampleRate), 0.0f), 1);
        return false;
    }
}

void AudioClip::SetSamples(std::vector<float> samples, int channels) {
    // Must come before the move below, which frees the old buffer that voices may still point at.
    if (!samples_.empty()) Mixer::Get().Forget(samples_.data());
    channels_ = channels == 2 ? 2 : 1;
    samples_ = std::move(samples);
    // Drops a trailing partial frame: 5 stereo samples become 4, which is 2 frames. The length
    // follows from the frames, so 88200 stereo samples last 1 second.
    samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
    length = static_cast<float>(double(frames()) / kSampleRate);
    prepared_ = true;
}

// ---- AudioSource -----------------------------------------------------------

AudioSource::AudioSource(const AudioSource& o)
    : Component(o), clip(o.clip), volume(o.volume), pitch(o.pitch), loop(o.loop), playOnAwake(o.playOnAwake) {}

AudioSource::~AudioSource() { ReleaseVoice(); }

void AudioSource::Awake() {
    // Synthesise while the scene loads rather than on the first Play.
    if (AudioClip* c = clip.get()) c->Prepare();
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

bool AudioSource::IsPlaying() const {
    AudioClip* c = playingClip_.get();
    // Assigning `clip` directly makes this false at once, before the next Update stops the old
    // playback.
    return playing_ && c && clip.get() == c;
}

void AudioSource::Play() {
    AudioClip* c = clip.get();
    if (!c) {
        Stop();
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("audio: ", gameObject() ? gameObject()->name : std::string("?"),
                     ": cannot play a disabled audio source");
        return;
    }
    c->Prepare();
    // An empty clip never counts as playing, which also keeps the fmod in Update from dividing by
    // 0.
    playing_ = c->length > 0;
    if (!playing_) {
        Stop();
        return;
    }
    playingClip_ = c;
    time_ = start_ = 0;
    // Play and SetTime change the generation and Update does not, so the mixer can tell a new
    // start or a jump from ordinary progress.
    ++generation_;
    // A restart keeps the voice it already has. Without a free voice the source still keeps time,
    // unheard, and asks again only at the next Play.
    if (voice_ < 0) {
        voice_ = Mixer::Get().Acquire();
        if (voice_ < 0) {
            static bool warned = false;
            if (!warned) Log::Warning("audio: all ", Mixer::kVoices, " voices are busy, some sounds are not heard");
            warned = true;
        }
    }
    Push();
}

void AudioSource::Stop() {
    playing_ = false;
    time_ = start_ = 0;
    playingClip_.reset();
    ReleaseVoice();
}

void AudioSource::SetTime(float seconds) {
    AudioClip* c = playingClip_.get();
    const double end = c ? c->length : (clip ? clip->length : 0.0f);
    // Clamped to the clip: 5 seconds into a 2 second clip becomes 2. While stopped the position is
    // only stored, and Play resets it to 0.
    time_ = start_ = std::clamp(double(seconds), 0.0, std::max(0.0, end));
    if (!playing_) return;
    ++generation_;
    Push();
}

void AudioSource::SetClip(AudioClip* newClip) {
    // Stops first, so the voice is given up before the clip changes.
    Stop();
    clip = newClip;
    if (newClip) newClip->Prepare();
}

void AudioSource::Update() {
    if (!playing_) return;
    AudioClip* c = playingClip_.get();
    if (!c || clip.get() != c) {   // replaced or destroyed: that playback is over
        Stop();
        return;
    }
    // Real time, faster or slower with the pitch; the device follows this
    // position, it never moves it.
    time_ += double(Time::unscaledDeltaTime) * std::max(0.0f, pitch);
    if (time_ >= c->length) {
        if (!loop) {
            Stop();
            return;
        }
        // Keeps the overshoot, so loops do not drift: 2.3 in a 2 second clip continues at 0.3, and
        // a long frame may skip several rounds.
        time_ = std::fmod(time_, double(c->length));
    }
    Push();
}

// Reads the sample pointer afresh on each push, so new samples set on a playing clip are picked
// up. Volume and pitch are limited only in the copy sent; the fields keep their values.
void AudioSource::Push() {
    if (voice_ < 0) return;
    const AudioClip* c = playingClip_.get();
    Mixer::Voice v;
    if (c) {
        v.samples = c->samples().data();
        v.frames = c->frames();
        v.channels = c->channels();
    }
    v.sampleRate = AudioClip::kSampleRate;
    v.generation = generation_;
    v.start = start_;
    v.position = time_;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    v.pitch = std::max(0.0f, pitch);
    v.loop = loop;
    Mixer::Get().Set(voice_, v);
}

void AudioSource::ReleaseVoice() {
    if (voice_ < 0) return;
    Mixer::Get().Release(voice_);
    // Makes a repeated release do nothing, as when the destructor follows Stop.
    voice_ = -1;
}

// Sound recipes are content: content/sounds/<name>.json.
static const bool audioClipKindRegistered = [] {
    // Runs during static initialisation; the bool exists only to trigger it.
    Content::RegisterAssetKind(
        std::type_index(typeid(AudioClip)), "AudioClip", "sounds", [](const Json& j, LoadContext& ctx) -> std::unique_ptr<Asset> {
            auto clip = std::make_unique<AudioClip>();
            // A copy, because "params" is taken out before the remaining fields are read by
            // reflection.
            Json rest = j;
            // The recipe's own numbers belong to the synthesiser, which checks them.
            if (auto it = rest.find("params"); it != rest.end()) {
                if (!it->is_object()) {
                    ctx.field = "AudioClip.params";
                    ctx.Fail("expected an object, got " + it->dump());
                }
                clip->params = *it;
                rest.erase(it);
            }
            Content::ReadAssetFields(*clip, rest, ctx, "AudioClip");
            return clip;
        });
    return true;
}();

}  // namespace eng

// `params` is not listed, since the loader above fills it by hand.
ENG_STRUCT_FIELDS(eng::AudioClip, ENG_FIELD(length), ENG_FIELD(recipe))

namespace eng {
ENG_REFLECT(AudioSource, ENG_FIELD(clip), ENG_FIELD(volume), ENG_FIELD(pitch), ENG_FIELD(loop), ENG_FIELD(playOnAwake),
            ENG_METHOD(Play), ENG_METHOD(Stop))
}  // namespace eng
