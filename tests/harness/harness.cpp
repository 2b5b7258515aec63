// Headless harness around GameApp.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/GameApp.h"
#include "app/SceneQuery.h"
#include "app/SeededRandom.h"
#include "engine_backend/backend.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"

namespace fs = std::filesystem;

namespace harness {

std::tm FixedClock::localTime(int64_t unixSeconds) {
    std::time_t t = std::time_t(unixSeconds);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

HarnessOptions smallScreen(engine::Language language) {
    HarnessOptions options;
    options.language = language;
    options.width = 360;
    options.height = 640;
    return options;
}

void freshInstall() {
    SaveData::writeFirstLaunchDefaults();
    SaveData::saveString(kKeyThisVersion, "1.0");
}

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
    if (options_.dataDir.empty()) {
        std::string tmpl = (fs::temp_directory_path() / "brindle-harness-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        EXPECT_NE(made, nullptr) << "cannot make a temporary data directory";
        dataDir_ = tmpl;
        ownsDataDir_ = true;
    } else {
        dataDir_ = options_.dataDir;
        fs::create_directories(dataDir_);
    }

    engine::backend::initVideo(true);
    auto& director = engine::Director::instance();
    director.reset();
    // Frames are drawn only for captures and pictures: stepping stays fast.
    director.setDrawOnlyWhenNeeded(true);
    int w = options_.width, h = options_.height;
    GameApp::setViewFactory([w, h](const std::string&) { return engine::backend::makeOffscreenView(w, h); });

    auto& files = engine::FileUtils::instance();
    files.setSearchPaths({BRINDLE_ASSETS_DIR});
    files.setWritablePath(dataDir_ + "/");
    engine::overrideLanguage(options_.language);
    // Each harness is a fresh process as far as text goes: its own language's table.
    resetLocalizedStringsForTests();
    engine::setKeyValueStore(engine::backend::openSqliteStore(dataDir_ + "/settings.db"));
    if (!engine::textRasterizer()) engine::setTextRasterizer(engine::backend::makeTtfRasterizer());
    engine::Audio::instance().setBackend(nullptr);
    engine::Audio::instance().setObserver([this](const engine::SoundEvent& e) { sounds_.push_back(e); });
    if (options_.seed) engine::setRandomSource(std::make_shared<SeededRandom>(*options_.seed));
    else engine::setRandomSource(nullptr);
    clock_ = std::make_shared<FixedClock>(options_.clockStart);
    engine::setWallClock(clock_);
    java_ = std::make_shared<RecordingJavaSide>();
    platform::setJavaSide(java_);

    if (options_.launch) launch();
}

Harness::~Harness() {
    // Stop transfers first so their failure handlers are dropped with the scenes.
    engine::HttpClient::instance().shutdown();
    engine::Director::instance().reset();
    engine::setHttpClient(nullptr);
    brindlecapUnload();
    engine::Audio::instance().setObserver(nullptr);
    platform::setJavaSide(nullptr);
    engine::setWallClock(nullptr);
    engine::setRandomSource(nullptr);
    engine::overrideLanguage(std::nullopt);
    engine::TextureCache::instance().removeAll();
    engine::setKeyValueStore(nullptr);
    engine::AutoreleasePool::current().drain();
    if (ownsDataDir_) {
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }
}

void Harness::launch() {
    brindlecapLibraryLoad();
    brindlecapApp()->initGLContextAttrs();
    brindlecapApp()->applicationDidFinishLaunching();
    engine::AutoreleasePool::current().drain();
}

void Harness::advance(double seconds, double frame) {
    auto& director = engine::Director::instance();
    // Stepping in whole frames keeps runs reproducible; the last frame takes the rest.
    while (seconds > 1e-9) {
        double dt = seconds < frame ? seconds : frame;
        director.step(dt);
        seconds -= dt;
    }
}

bool Harness::advanceUntil(const std::function<bool()>& cond, double maxSeconds, double frame) {
    double t = 0;
    while (!cond()) {
        if (t >= maxSeconds) return false;
        engine::Director::instance().step(frame);
        t += frame;
    }
    return true;
}

bool Harness::isShown(const engine::Node* node) {
    return sceneq::isShown(node);
}

bool Harness::tap(engine::Node* node) {
    if (!node || !node->isVisibleInTree()) return false;
    auto size = node->getContentSize();
    tapPoint(node->convertToWorldSpace({size.width / 2, size.height / 2}));
    return true;
}

void Harness::tapPoint(const engine::Vec2& world) {
    auto& director = engine::Director::instance();
    director.touchBegan(world);
    director.touchEnded(world);
}

void Harness::pressKey(int keyCode) { engine::Director::instance().keyReleased(keyCode); }

void Harness::background() { brindlecapApp()->applicationDidEnterBackground(); }
void Harness::foreground() { brindlecapApp()->applicationWillEnterForeground(); }

engine::Scene* Harness::scene() const { return engine::Director::instance().getRunningScene(); }

std::vector<engine::Node*> Harness::findAll(const std::function<bool(engine::Node*)>& pred) const {
    return sceneq::findAll(pred);
}

std::vector<engine::Sprite*> Harness::visibleSprites(const std::string& textureFile) const {
    std::vector<engine::Sprite*> out;
    for (auto* n : findAll([&](engine::Node* n) {
             auto* s = dynamic_cast<engine::Sprite*>(n);
             return s && s->textureFile() == textureFile && isShown(s);
         }))
        out.push_back(static_cast<engine::Sprite*>(n));
    return out;
}

std::vector<std::string> Harness::visibleTexts() const {
    std::vector<std::string> out;
    for (auto* n : findAll([](engine::Node* n) {
             auto* l = dynamic_cast<engine::Label*>(n);
             return l && isShown(l) && !l->getString().empty();
         }))
        out.push_back(static_cast<engine::Label*>(n)->getString());
    return out;
}

engine::MenuItemSprite* Harness::button(const std::string& imageFile) const {
    return sceneq::button(imageFile);
}

std::vector<std::string> Harness::effects() const {
    std::vector<std::string> out;
    for (auto& e : sounds_)
        if (e.kind == engine::SoundEvent::Effect) out.push_back(e.file);
    return out;
}

bool Harness::renderPng(const std::string& path) {
    auto* view = engine::Director::instance().getView();
    if (!view) return false;
    engine::Director::instance().drawFrame();
    engine::Image image;
    if (!view->renderer().readPixels(image)) return false;
    return engine::writeImageFile(image, path);
}

}  // namespace harness
