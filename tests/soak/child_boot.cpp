// Headless boot of GameApp for the test child programs.
#include "child_boot.h"

#include "app/GameApp.h"
#include "app/HeadlessDriver.h"
#include "app/Runtime.h"
#include "engine/director.h"
#include "engine_backend/backend.h"

namespace childboot {

bool boot(const std::string& dataDir) {
    RuntimeConfig config;
    config.assetsDir = BRINDLE_ASSETS_DIR;
    config.dataDir = dataDir;
    config.feedUrl = "http://127.0.0.1:9/feed.json";
    config.headless = true;
    config.mute = true;
    config.seed = 7;
    config.language = engine::Language::English;
    if (!engine::backend::initVideo(true)) return false;
    if (!installDesktopServices(config).empty()) return false;
    HeadlessDriver::useOffscreenView(1080, 1920);
    HeadlessDriver::launch();
    engine::Director::instance().setDrawOnlyWhenNeeded(true);
    // The first scene is entered, and the first-launch defaults written,
    // on the first frames: only then is the game ready for a player.
    for (int i = 0; i < 30; ++i) frame();
    return true;
}

void frame() { engine::Director::instance().step(1.0f / 60.0f); }

void shutdown() {
    waitForBackgroundWork();
    shutdownDesktopServices();
    engine::backend::shutdownVideo();
}

}  // namespace childboot
