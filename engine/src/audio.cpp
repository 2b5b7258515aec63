// The audio front end: resolves files, keeps the music state, tells the observer.
#include "engine/services.h"

namespace engine {

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_ && musicPlaying_) backend_->stopMusic();
    backend_ = std::move(backend);
    musicPlaying_ = false;
}

void Audio::setObserver(std::function<void(const SoundEvent&)> observer) { observer_ = std::move(observer); }

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) {
        // Nothing to play, and no music left playing.
        if (backend_) backend_->stopMusic();
        if (musicPlaying_ && observer_) observer_({SoundEvent::MusicStopped, ""});
        musicPlaying_ = false;
        return;
    }
    bool started = true;
    if (backend_) started = backend_->playMusic(path, loop);
    musicPlaying_ = started;
    if (started && observer_) observer_({SoundEvent::MusicStarted, file});
}

void Audio::stopBackgroundMusic() {
    if (backend_) backend_->stopMusic();
    musicPlaying_ = false;
    if (observer_) observer_({SoundEvent::MusicStopped, ""});
}

bool Audio::isBackgroundMusicPlaying() {
    // A track that does not loop ends on its own; the backend knows.
    if (backend_ && musicPlaying_) musicPlaying_ = backend_->isMusicPlaying();
    return musicPlaying_;
}

void Audio::playEffect(const std::string& file, float pitch, float pan, float gain) {
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) return;
    if (backend_) backend_->playEffect(path, pitch, pan, gain);
    if (observer_) observer_({SoundEvent::Effect, file});
}

}  // namespace engine
