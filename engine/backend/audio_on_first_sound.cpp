// The audio backend until the first sound: opening SDL_mixer loads a score
// of codec libraries, which the first frame does not need. What is asked for
// before is kept and played as soon as the real backend is there, a frame
// or two later.
#include <optional>
#include <vector>

#include "engine/director.h"
#include "engine_backend/backend.h"

namespace engine::backend {

namespace {

// More effects than this in the first frames would only be noise.
constexpr size_t kMostKeptEffects = 8;

class AudioOnFirstSound final : public AudioBackend {
public:
    AudioOnFirstSound(std::function<std::unique_ptr<AudioBackend>()> make, std::function<void()> unavailable)
        : make_(std::move(make)), unavailable_(std::move(unavailable)) {}

    bool playMusic(const std::string& path, bool loop) override {
        if (real_) return real_->playMusic(path, loop);
        if (silent_) return false;
        music_ = Music{path, loop};
        return true;
    }
    void stopMusic() override {
        if (real_) real_->stopMusic();
        music_.reset();
    }
    bool isMusicPlaying() override {
        if (real_) return real_->isMusicPlaying();
        return music_.has_value();
    }
    bool playEffect(const std::string& path, float pitch, float pan, float gain) override {
        if (real_) return real_->playEffect(path, pitch, pan, gain);
        if (silent_) return false;
        if (effects_.size() < kMostKeptEffects) effects_.push_back({path, pitch, pan, gain});
        return true;
    }

    void settle() override {
        if (real_) {
            real_->settle();
            return;
        }
        // Music stopped before it could start asks for nothing.
        if (silent_ || (!music_ && effects_.empty())) return;
        // The turn that asked shows its frame first; the next one loads.
        if (!armed_) {
            armed_ = true;
            Director::instance().wakeLoop();
            return;
        }
        real_ = make_();
        if (!real_) {
            silent_ = true;
            music_.reset();
            effects_.clear();
            if (unavailable_) unavailable_();
            return;
        }
        if (music_) real_->playMusic(music_->path, music_->loop);
        music_.reset();
        for (const auto& e : effects_) real_->playEffect(e.path, e.pitch, e.pan, e.gain);
        effects_.clear();
        real_->settle();
    }

private:
    struct Music {
        std::string path;
        bool loop;
    };
    struct Effect {
        std::string path;
        float pitch, pan, gain;
    };
    std::function<std::unique_ptr<AudioBackend>()> make_;
    std::function<void()> unavailable_;
    std::unique_ptr<AudioBackend> real_;
    bool armed_ = false, silent_ = false;
    std::optional<Music> music_;
    std::vector<Effect> effects_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeAudioOnFirstSound(std::function<std::unique_ptr<AudioBackend>()> make,
                                                    std::function<void()> unavailable) {
    return std::make_unique<AudioOnFirstSound>(std::move(make), std::move(unavailable));
}

}  // namespace engine::backend
