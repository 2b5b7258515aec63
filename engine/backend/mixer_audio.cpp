// Music and sound effects with SDL_mixer.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/services.h"
#include "engine_backend/backend.h"

namespace engine::backend {

namespace {

// SDL_mixer has one output device and one music stream; backends share it
// and the last one to go shuts the library down.
int liveMixers = 0;

class MixerAudio : public AudioBackend {
public:
    MixerAudio() { ++liveMixers; }
    ~MixerAudio() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        for (auto& [path, chunk] : effects_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        if (--liveMixers == 0) Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool playMusic(const std::string& path, bool loop) override {
        stopMusic();
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) return false;
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
            stopMusic();
            return false;
        }
        return true;
    }

    void stopMusic() override {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
    }

    bool isMusicPlaying() override { return music_ && Mix_PlayingMusic(); }

    bool playEffect(const std::string& path, float pitch, float pan, float gain) override {
        (void)pitch;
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

private:
    Mix_Chunk* effect(const std::string& path) {
        auto found = effects_.find(path);
        if (found != effects_.end()) return found->second;
        // Chunks stay loaded: a channel may still be playing one.
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (chunk) effects_[path] = chunk;
        return chunk;
    }

    Mix_Music* music_ = nullptr;
    std::map<std::string, Mix_Chunk*> effects_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeMixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (liveMixers == 0) Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(16);
    return std::make_unique<MixerAudio>();
}

}  // namespace engine::backend
