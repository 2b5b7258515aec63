// Boots and drives GameApp headless for the frame and round benchmarks.
#include "game_session.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/FrameClock.h"
#include "app/Runtime.h"
#include "app/SceneQuery.h"
#include "engine_backend/backend.h"

namespace fs = std::filesystem;

namespace bench {

// Any setup step that fails returns early with ok_ still false, so callers check ok() before
// driving the game.
GameSession::GameSession(bool drawEveryFrame) {
    // The driver and the services' config share this one clock; with two, the services' time would
    // not follow the stepped frames.
    auto clock = std::make_shared<FrameClock>();
    driver_ = HeadlessDriver(clock);
    std::string pattern = (fs::temp_directory_path() / "brindle-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    // mkdtemp has filled in the X's in place. Until here dataDir_ is empty, which tells the
    // destructor there is nothing to remove.
    dataDir_ = pattern;
    if (!engine::backend::initVideo(true)) return;

    RuntimeConfig config;
    config.assetsDir = BRINDLE_ASSETS_DIR;
    config.dataDir = dataDir_;
    config.language = engine::Language::English;
    config.seed = 1;
    config.mute = true;
    config.headless = true;
    // Nothing listens here: a refused connection fails the feed at once.
    config.feedUrl = "http://127.0.0.1:9/feed.json";
    config.clock = clock;
    if (!installDesktopServices(config).empty()) return;
    HeadlessDriver::useOffscreenView(1080, 1920);
    HeadlessDriver::launch();
    engine::Director::instance().setDrawOnlyWhenNeeded(!drawEveryFrame);
    ok_ = engine::Director::instance().getView() && engine::Director::instance().getRunningScene();
}

// Background work ends before the services shut down, and the data directory they were given goes
// last.
GameSession::~GameSession() {
    waitForBackgroundWork();
    shutdownDesktopServices();
    if (!dataDir_.empty()) {
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }
}

void GameSession::tap(engine::Node* node) {
    HeadlessDriver::tap(node);
    advance(0.1);
}

// False means no button was found and no time passed; true includes tap()'s 0.1 s.
bool GameSession::tapButton(const std::string& imageFile) {
    auto* item = sceneq::button(imageFile);
    if (!item) return false;
    tap(item);
    return true;
}

}  // namespace bench
