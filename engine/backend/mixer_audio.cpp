// Music and sound effects with SDL_mixer. The output device is open only
// while something sounds: an open device's thread wakes for every buffer
// (about 43 times a second), even paused, so silence closes it.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "engine/director.h"
#include "engine/services.h"
#include "engine_backend/backend.h"

namespace engine::backend {

namespace {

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
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(16);
    Mix_QuerySpec(&openedSpec.frequency, &openedSpec.format, &openedSpec.channels);
    ++deviceHolders;
    return true;
}

void closeDevice() {
    if (deviceHolders <= 0 || --deviceHolders > 0) return;
    Mix_CloseAudio();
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
        Mix_ChannelFinished(soundEnded);
        Mix_HookMusicFinished(musicEnded);
    }
    ~MixerAudio() override {
        if (holding_) {
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
        }
        if (music_) Mix_FreeMusic(music_);
        freeEffects();
        if (holding_) closeDevice();
        if (--liveMixers == 0) {
            Mix_ChannelFinished(nullptr);
            Mix_HookMusicFinished(nullptr);
            Mix_Quit();
        }
    }

    bool playMusic(const std::string& path, bool loop) override {
        stopMusic();
        if (!hold()) return false;
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) return false;
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
            stopMusic();
            return false;
        }
        return true;
    }

    void stopMusic() override {
        if (holding_) Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
    }

    bool isMusicPlaying() override { return music_ && holding_ && Mix_PlayingMusic(); }

    bool playEffect(const std::string& path, float pitch, float pan, float gain) override {
        (void)pitch;
        if (!hold()) return false;
        Mix_Chunk* chunk = effect(path);
        if (!chunk) return false;
        int channel = Mix_PlayChannel(-1, chunk, 0);
        if (channel < 0) return false;
        float g = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
        Mix_Volume(channel, int(std::lround(g * MIX_MAX_VOLUME)));
        float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
        auto left = Uint8(std::lround(255 * (p > 0 ? 1 - p : 1)));
        auto right = Uint8(std::lround(255 * (p < 0 ? 1 + p : 1)));
        Mix_SetPanning(channel, left, right);  // 255/255 removes the effect again
        return true;
    }

    void settle() override {
        if (!holding_ || Mix_Playing(-1) > 0 || Mix_PlayingMusic()) return;
        // A finished track is not kept: its decoder belongs to this device.
        if (music_) Mix_FreeMusic(music_);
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
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (chunk) effects_[path] = chunk;
        return chunk;
    }

    void freeEffects() {
        for (auto& [path, chunk] : effects_)
            if (chunk) Mix_FreeChunk(chunk);
        effects_.clear();
    }

    Mix_Music* music_ = nullptr;
    std::map<std::string, Mix_Chunk*> effects_;
    bool holding_ = false;
    DeviceSpec spec_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeMixerAudio() {
    Mix_Init(MIX_INIT_MP3);
    if (!openDevice()) {
        if (liveMixers == 0) Mix_Quit();
        return nullptr;
    }
    return std::make_unique<MixerAudio>();
}

bool isAudioDeviceOpen() { return deviceHolders > 0; }

}  // namespace engine::backend
