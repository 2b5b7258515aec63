// The browser entry point: the page's options, the web services around
// GameApp, and the director on the page's frame loop.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/GameApp.h"
#include "app/SeededRandom.h"
#include "engine/director.h"
#include "engine_backend/web.h"
#include "engine_backend/web_gamepads.h"
#include "page_options.h"
#include "platform/java_side.h"
#include "platform/web_host.h"
#include "scenes/App2AppLayer.h"

namespace web = engine::backend::web;

namespace {

// The packed assets are mounted here by the loader; the writable folder
// (the screenshot) lives in memory.
constexpr const char* kAssetsDir = "/assets";
constexpr const char* kDataDir = "/data";
// The game lays out on the desktop demo's canvas; the page scales it.
constexpr float kCanvasWidth = 1080, kCanvasHeight = 1920;

void installServices(const PageOptions& options) {
    auto& files = engine::FileUtils::instance();
    files.setSearchPaths({kAssetsDir});
    std::error_code ec;
    std::filesystem::create_directories(kDataDir, ec);
    files.setWritablePath(std::string(kDataDir) + "/");
    if (options.language) engine::overrideLanguage(options.language);
    engine::setKeyValueStore(web::openLocalStorageStore(""));
    engine::setTextRasterizer(web::makeStbRasterizer());
    engine::Audio::instance().setBackend(web::makeWebAudio());
    if (options.seed) engine::setRandomSource(std::make_shared<SeededRandom>(*options.seed));
    if (!options.feedUrl.empty()) App2AppLayer::setFeedUrl(options.feedUrl);
    platform::WebOutlets page;
    page.share = web::shareOnPage;
    page.openAddress = web::openInNewTab;
    platform::setJavaSide(platform::makeWebHost(web::openLocalStorageStore("brindlecap-host:"), page));
}

}  // namespace

int main() {
    const PageOptions options = pageOptionsFromQuery(web::pageQuery());
    for (auto& problem : options.problems) std::fprintf(stderr, "brindlecap: ignored %s\n", problem.c_str());
    installServices(options);
    GameApp::setViewFactory([](const std::string&) { return web::makeCanvasView({kCanvasWidth, kCanvasHeight}); });

    brindlecapLibraryLoad();
    brindlecapApp()->initGLContextAttrs();
    brindlecapApp()->applicationDidFinishLaunching();
    if (!engine::Director::instance().getView()) {
        web::showPageError("This browser cannot show the game: WebGL is not available.");
        return 1;
    }
    web::onPageHidden([](bool hidden) {
        if (auto* app = brindlecapApp()) {
            if (hidden) app->applicationDidEnterBackground();
            else app->applicationWillEnterForeground();
        }
    });
    // The page sleeps while nothing can change; input, visibility and
    // finished fetches wake it.
    web::runDirectorOnPage(web::markPageReady);
    web::listenForGamepads();  // gamepads: polled on the page loop while one is connected
    return 0;
}
