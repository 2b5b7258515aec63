// The browser entry point: the page's options, the web services around
// GameApp, and the director on the page's frame loop.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <emscripten.h>

#include "app/GameApp.h"
#include "app/SeededRandom.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "engine_backend/web.h"
#include "engine_backend/web_gamepads.h"
#include "page_history.h"
#include "util/HistoryExport.h"
#include "page_options.h"
#include "platform/java_side.h"
#include "platform/web_host.h"
#include "scenes/App2AppLayer.h"
#include "scenes/ProgressScreen.h"
#include "util/LocalizedString.h"

namespace web = engine::backend::web;

namespace {

// Run keys live beside the settings, under a name no setting has.
constexpr const char* kRunPrefix = "brindlecap-run:";

// What a screen reader says in place of the progress screen's picture.
void sayProgress() { web::setPageSummary(progressSummaryText(engine::runHistory().runs(), progressToday())); }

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
    // The page's language is that of the string file the game reads; the
    // canvas is named in it.
    const char* tag = "en";
    switch (engine::currentLanguage()) {
        case engine::Language::Japanese: tag = "ja"; break;
        case engine::Language::ChineseSimplified: tag = "zh-Hans"; break;
        case engine::Language::ChineseTraditional: tag = "zh-Hant"; break;
        default: break;
    }
    web::setPageLanguage(tag, LocalizedString("WebCanvasLabel", ""));
    // A refused write is said once, in the page and the game's language; the game plays on.
    auto refused = [](web::StorageRefusal why) {
        web::showPageNotice(LocalizedString(why == web::StorageRefusal::Full ? "WebRecordsFull" : "WebRecordsRefused", ""));
    };
    engine::setKeyValueStore(web::openLocalStorageStore("", refused));
    engine::setRunHistory(makeStampedHistory(web::openLocalStorageRunHistory(kRunPrefix, refused), BRINDLE_VERSION,
                                             options.seed.has_value(), sayProgress));
    setProgressDownload([] {
        web::downloadOnPage("brindlecap-history.csv", "text/csv", formatHistory(engine::runHistory().runs(), HistoryFormat::Csv));
    });
    engine::setTextRasterizer(web::makeStbRasterizer());
    engine::Audio::instance().setBackend(web::makeWebAudio());
    if (options.seed) engine::setRandomSource(std::make_shared<SeededRandom>(*options.seed));
    // The feed: a test's ?feed=, else the site's own (its page's meta tag),
    // else the build's; a relative one is on the site's origin. None: no
    // request, the store-page button at once.
    std::string feed = options.feedUrl;
    if (feed.empty()) feed = web::siteFeedAddress();
    if (feed.empty()) feed = App2AppLayer::getFeedUrl();
    App2AppLayer::setFeedUrl(web::pageAddress(feed));
    platform::WebOutlets page;
    page.share = web::shareOnPage;
    page.openAddress = web::openInNewTab;
    platform::setJavaSide(platform::makeWebHost(web::openLocalStorageStore("brindlecap-host:", refused), page));
}

// The start is cut into short steps, each its own task of the page, so a
// slow phone's page answers between them: the services, the canvas and its
// GL program, each of the first screen's pictures, then the game. A picture made
// into a texture here is the one the menu asks for by name.
void launch() {
    brindlecapLibraryLoad();
    brindlecapApp()->initGLContextAttrs();
    brindlecapApp()->applicationDidFinishLaunching();
    sayProgress();
    // Another window's run counts too.
    web::onStorageChangedElsewhere(kRunPrefix, sayProgress);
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
}

// Only the first asset pack is in when the game starts: these are the
// menu's pictures.
std::vector<std::string> firstPictures() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kAssetsDir, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".png")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void warmPictures() {
    static std::vector<std::string> left = firstPictures();
    if (left.empty()) {
        launch();
        return;
    }
    engine::TextureCache::instance().addImage(left.back());
    left.pop_back();
    web::runSoon(warmPictures);
}

void makeCanvas() {
    auto view = web::makeCanvasView(
        {kCanvasWidth, kCanvasHeight},
        LocalizedString("WebPicturePaused", "The game is paused: the browser took its picture away. Reload the page to go on."));
    if (!view) {
        web::showPageError(LocalizedString("WebNoWebGL", "This browser cannot show the game: WebGL is not available."));
        return;
    }
    engine::Director::instance().setView(std::move(view));
    web::runSoon(warmPictures);
}

}  // namespace

int main() {
    const PageOptions options = pageOptionsFromQuery(web::pageQuery());
    for (auto& problem : options.problems) std::fprintf(stderr, "brindlecap: ignored %s\n", problem.c_str());
    installServices(options);
    web::runSoon(makeCanvas);
    return 0;
}
