// Music and sound effects with SDL_mixer. The output device is open only
// while something sounds: an open device's thread wakes for every buffer
// (about 43 times a second), even paused, so silence closes it. SDL_mixer
// and its codecs are opened with the first backend, not at start.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "engine/director.h"
#include "engine/services.h"
#include "engine_backend/backend.h"
#include "loaded_library.h"

namespace engine::backend {

namespace {

#define BRINDLE_MIXER_ENTRY_POINTS(X) \
    X(AllocateChannels) X(ChannelFinished) X(CloseAudio) X(FreeChunk) X(FreeMusic) X(HaltChannel) X(HaltMusic) X(HookMusicFinished) X(Init) X(LoadMUS) X(LoadWAV) X(OpenAudio) X(PlayChannel) X(PlayMusic) X(Playing) X(PlayingMusic) X(QuerySpec) X(Quit) X(SetPanning) X(Volume)

struct MixerApi {
#define BRINDLE_MIXER_MEMBER(name) decltype(&Mix_##name) name = nullptr;
    BRINDLE_MIXER_ENTRY_POINTS(BRINDLE_MIXER_MEMBER)
#undef BRINDLE_MIXER_MEMBER
};

// The library every backend plays through, once one has loaded it.
const MixerApi* mix = nullptr;

// Opened once per name, kept open; null when it cannot be had.
const MixerApi* loadMixer(const std::string& soname) {
    static std::map<std::string, std::unique_ptr<MixerApi>> loaded;
    auto found = loaded.find(soname);
    if (found != loaded.end()) return found->second.get();
    std::unique_ptr<MixerApi> api;
    if (void* handle = openLibrary(soname.c_str()).handle) {
        std::string missing;
        api = std::make_unique<MixerApi>();
#define BRINDLE_MIXER_RESOLVE(name) \
    api->name = reinterpret_cast<decltype(&Mix_##name)>(librarySymbol(handle, "Mix_" #name, missing));
        BRINDLE_MIXER_ENTRY_POINTS(BRINDLE_MIXER_RESOLVE)
#undef BRINDLE_MIXER_RESOLVE
        if (!missing.empty()) api.reset();
    }
    return (loaded[soname] = std::move(api)).get();
}

// SDL_mixer has one output device and one music stream; backends share it
// and the last one to go shuts the library down.
int liveMixers = 0;
// Backends that need the device now; it is open while this is above 0.
int deviceHolders = 0;
// The format chunks were converted to when they were loaded.
struct DeviceSpec {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    bool operator==(const DeviceSpec&) const = default;
};
DeviceSpec openedSpec;

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own errors, eight lines on a machine with no sound card,
// before the game's one line says the same. SDL opens the library by name:
// opened first, the copy it gets is this one, already quiet. Kept open.
void quietenAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    if (asked && *asked && !std::strstr(asked, "alsa")) return;  // SDL will not load it
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(dropAlsaMessage);
}

bool openDevice() {
    if (deviceHolders > 0) {
        ++deviceHolders;
        return true;
    }
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (mix->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mix->AllocateChannels(16);
    mix->QuerySpec(&openedSpec.frequency, &openedSpec.format, &openedSpec.channels);
    ++deviceHolders;
    return true;
}

void closeDevice() {
    if (deviceHolders <= 0 || --deviceHolders > 0) return;
    mix->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// From the audio thread: the loop looks again at whether anything sounds.
void soundEnded(int) { Director::instance().wakeLoop(); }
void musicEnded() { soundEnded(0); }

class MixerAudio : public AudioBackend {
public:
    MixerAudio() {
        ++liveMixers;
        holding_ = true;  // makeMixerAudio opened it for this backend
        spec_ = openedSpec;
        mix->ChannelFinished(soundEnded);
        mix->HookMusicFinished(musicEnded);
    }
    ~MixerAudio() override {
        if (holding_) {
            mix->HaltChannel(-1);
            mix->HaltMusic();
        }
        if (music_) mix->FreeMusic(music_);
        freeEffects();
        if (holding_) closeDevice();
        if (--liveMixers == 0) {
            mix->ChannelFinished(nullptr);
            mix->HookMusicFinished(nullptr);
            mix->Quit();
        }
    }

    bool playMusic(const std::string& path, bool loop) override {
        stopMusic();
        if (!hold()) return false;
        music_ = mix->LoadMUS(path.c_str());
        if (!music_) return false;
        if (mix->PlayMusic(music_, loop ? -1 : 1) != 0) {
            stopMusic();
            return false;
        }
        return true;
    }

    void stopMusic() override {
        if (holding_) mix->HaltMusic();
        if (music_) mix->FreeMusic(music_);
        music_ = nullptr;
    }

    bool isMusicPlaying() override { return music_ && holding_ && mix->PlayingMusic(); }

    bool playEffect(const std::string& path, float pitch, float pan, float gain) override {
        (void)pitch;
        if (!hold()) return false;
        Mix_Chunk* chunk = effect(path);
        if (!chunk) return false;
        int channel = mix->PlayChannel(-1, chunk, 0);
        if (channel < 0) return false;
        float g = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
        mix->Volume(channel, int(std::lround(g * MIX_MAX_VOLUME)));
        float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
        auto left = Uint8(std::lround(255 * (p > 0 ? 1 - p : 1)));
        auto right = Uint8(std::lround(255 * (p < 0 ? 1 + p : 1)));
        mix->SetPanning(channel, left, right);  // 255/255 removes the effect again
        return true;
    }

    void settle() override {
        if (!holding_ || mix->Playing(-1) > 0 || mix->PlayingMusic()) return;
        // A finished track is not kept: its decoder belongs to this device.
        if (music_) mix->FreeMusic(music_);
        music_ = nullptr;
        holding_ = false;
        closeDevice();
    }

private:
    // Opens the device again for the next sound; it starts in the first buffer.
    bool hold() {
        if (holding_) return true;
        if (!openDevice()) return false;
        holding_ = true;
        // Another device may mix at another rate: chunks are converted anew.
        if (!(openedSpec == spec_)) freeEffects();
        spec_ = openedSpec;
        return true;
    }

    Mix_Chunk* effect(const std::string& path) {
        auto found = effects_.find(path);
        if (found != effects_.end()) return found->second;
        // Chunks stay loaded: a channel may still be playing one.
        Mix_Chunk* chunk = mix->LoadWAV(path.c_str());
        if (chunk) effects_[path] = chunk;
        return chunk;
    }

    void freeEffects() {
        for (auto& [path, chunk] : effects_)
            if (chunk) mix->FreeChunk(chunk);
        effects_.clear();
    }

    Mix_Music* music_ = nullptr;
    std::map<std::string, Mix_Chunk*> effects_;
    bool holding_ = false;
    DeviceSpec spec_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeMixerAudio() { return makeMixerAudio(BRINDLE_MIXER_SONAME); }

std::unique_ptr<AudioBackend> makeMixerAudio(const std::string& soname) {
    const MixerApi* api = loadMixer(soname);
    if (!api) return nullptr;
    // One SDL_mixer per process: its device and music stream are global.
    if (!mix) mix = api;
    mix->Init(MIX_INIT_MP3);
    if (!openDevice()) {
        if (liveMixers == 0) mix->Quit();
        return nullptr;
    }
    return std::make_unique<MixerAudio>();
}

bool isAudioDeviceOpen() { return deviceHolders > 0; }

}  // namespace engine::backend
