// Boots and drives GameApp headless for the frame and round benchmarks.
#include "game_session.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/FrameClock.h"
#include "app/GameApp.h"
#include "app/Runtime.h"
#include "app/SceneQuery.h"
#include "engine_backend/backend.h"

namespace fs = std::filesystem;

namespace bench {

GameSession::GameSession(bool drawEveryFrame) : clock_(std::make_shared<FrameClock>()) {
    std::string pattern = (fs::temp_directory_path() / "brindle-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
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
    installDesktopServices(config);
    engine::setWallClock(clock_);
    GameApp::setViewFactory([](const std::string&) { return engine::backend::makeOffscreenView(1080, 1920); });
    brindlecapLibraryLoad();
    brindlecapApp()->initGLContextAttrs();
    brindlecapApp()->applicationDidFinishLaunching();
    engine::Director::instance().setDrawOnlyWhenNeeded(!drawEveryFrame);
    ok_ = engine::Director::instance().getView() && engine::Director::instance().getRunningScene();
}

GameSession::~GameSession() {
    waitForBackgroundWork();
    shutdownDesktopServices();
    engine::setWallClock(nullptr);
    engine::setRandomSource(nullptr);
    if (!dataDir_.empty()) {
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }
}

void GameSession::step(double dt) {
    engine::Director::instance().step(dt);
    clock_->advance(dt);
    virtual_ += dt;
}

void GameSession::advance(double seconds) {
    const double frame = 1.0 / 60.0;
    while (seconds > 1e-9) {
        double dt = seconds < frame ? seconds : frame;
        step(dt);
        seconds -= dt;
    }
}

bool GameSession::advanceUntil(const std::function<bool()>& cond, double maxSeconds) {
    for (double t = 0; !cond(); t += 1.0 / 60.0) {
        if (t > maxSeconds) return false;
        step();
    }
    return true;
}

void GameSession::tap(engine::Node* node) {
    if (!node) return;
    auto size = node->getContentSize();
    engine::Vec2 p = node->convertToWorldSpace({size.width / 2, size.height / 2});
    auto& director = engine::Director::instance();
    director.touchBegan(p);
    director.touchEnded(p);
    advance(0.1);
}

bool GameSession::tapButton(const std::string& imageFile) {
    auto* item = sceneq::button(imageFile);
    if (!item) return false;
    tap(item);
    return true;
}

}  // namespace bench
