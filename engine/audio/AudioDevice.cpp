// The output backends: the SDL device, whose callback pulls from the mixer,
// and the null backend, which outputs nothing. Sources keep their own time
// either way (AudioSource::Update), so nothing here advances playback.
#include <SDL.h>
#include <dlfcn.h>

#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

struct Device {
    SDL_AudioDeviceID id = 0;
    bool subsystem = false;   // we initialised SDL's audio and must quit it
};

Device& D() {
    static Device d;
    return d;
}

void SDLCALL Pull(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(user);
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(float) * Mixer::kChannels);
    mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

void NoDevice(const char* why) {
    std::string reason = why && *why ? why : "unknown reason";
    Log::Warning("audio: no device (", reason, "), sound is off");
}

// The ALSA library SDL loads prints every failed lookup to stderr (eight
// lines on a machine without a sound card) before SDL reports the failure
// we log in one line. Its error handler is set through the library SDL
// itself uses, looked up at run time, so there is no link to ALSA.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;   // no ALSA here: nothing to silence
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&QuietAlsa);
    // Kept loaded: the handler must stay set for SDL's own use of the library.
}

}  // namespace

void Audio::Init(bool headless) {
    Shutdown();
    if (headless) return;
    SilenceAlsa();
    Device& d = D();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            NoDevice(SDL_GetError());
            return;
        }
        d.subsystem = true;
    }
    Mixer& mixer = Mixer::Get();
    SDL_AudioSpec want{};
    want.freq = mixer.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = 1024;   // about 23 ms: small enough to follow the game closely
    want.callback = &Pull;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants, and
    // the mixer always sees the clips' own rate and format.
    d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (d.id == 0) {
        NoDevice(SDL_GetError());
        Shutdown();
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info("audio: ", driver ? driver : "?", " device, ", have.freq, " Hz, ", int(have.channels), " channels");
    SDL_PauseAudioDevice(d.id, 0);
}

void Audio::Shutdown() {
    Device& d = D();
    if (d.id != 0) {
        SDL_CloseAudioDevice(d.id);   // waits for the callback to return
        d.id = 0;
    }
    if (d.subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.subsystem = false;
    }
}

const char* Audio::backend() { return D().id != 0 ? "sdl" : "null"; }

void Audio::SetMasterVolume(float volume) { Mixer::Get().SetMasterVolume(volume); }

float Audio::masterVolume() { return Mixer::Get().masterVolume(); }

}  // namespace eng
