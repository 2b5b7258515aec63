// The services a run installs around GameApp, and their teardown, in one
// list that every way of running the game shares.
#include "app/Services.h"

#include <cstdio>

#include "app/GameApp.h"
#include "app/DesktopNotices.h"
#include "app/SeededRandom.h"
#include "engine/director.h"
#include "engine/http.h"
#include "engine/notice.h"
#include "engine/run_history.h"
#include "engine_backend/backend.h"
#include "platform/desktop_host.h"
#include "scenes/App2AppLayer.h"
#include "scenes/NotificationOption.h"
#include "scenes/RandomStreams.h"
#include "util/LocalizedString.h"

namespace {

// What only the program knows about a run: its version, and whether this
// process plays on a seeded random source.
class StampedHistory final : public engine::RunHistory {
public:
    StampedHistory(std::shared_ptr<engine::RunHistory> kept, bool seeded) : kept_(std::move(kept)), seeded_(seeded) {}
    bool append(const engine::RunRecord& run) override {
        engine::RunRecord stamped = run;
        stamped.version = BRINDLE_VERSION;
        stamped.seeded = seeded_;
        return kept_->append(stamped);
    }
    std::vector<engine::RunRecord> runs() override { return kept_->runs(); }

private:
    const std::shared_ptr<engine::RunHistory> kept_;
    const bool seeded_;
};

}  // namespace

std::vector<std::string> installDesktopServices(const RuntimeConfig& config) {
    std::vector<std::string> problems;
    auto& files = engine::FileUtils::instance();
    files.setSearchPaths({config.assetsDir});
    files.setWritablePath(config.dataDir + "/");
    engine::overrideLanguage(config.language);
    // The store says what it could not save on stderr; the window says it
    // too, in the game's language (from the main thread, where the text is looked up).
    auto store =
        engine::backend::openSqliteStore(config.dataDir + "/settings.db", [](engine::backend::StoreTrouble trouble) {
            const char* key =
                trouble == engine::backend::StoreTrouble::CannotCreate ? "NoticeStoreFailed" : "NoticeSaveFailed";
            engine::Director::instance().postToMainThread(
                [key] { engine::Notice::instance().show(LocalizedString(key, "")); });
        });
    engine::setKeyValueStore(store);
    // The runs go into the same file, said the same way when they cannot.
    auto kept = engine::backend::storeRunHistory(store);
    engine::setRunHistory(
        std::make_shared<StampedHistory>(kept ? std::move(kept) : engine::makeMemoryRunHistory(), config.seed.has_value()));
    // Stateless from run to run: one is enough for the whole process.
    if (!engine::textRasterizer()) engine::setTextRasterizer(engine::backend::makeTtfRasterizer());
    if (!engine::textRasterizer()) problems.push_back("cannot start the text renderer: no text will be drawn");

    auto& audio = engine::Audio::instance();
    audio.setBackend(nullptr);
    if (!config.mute && !config.headless) {
        // Opened after the first frame is out; it says so then when it cannot be.
        audio.setBackend(engine::backend::makeAudioOnFirstSound(
            [] { return engine::backend::makeMixerAudio(); },
            [] { std::fputs("brindlecap: no audio device: the game plays silently\n", stderr); }));
    }
    audio.setObserver(config.onSound);

    engine::setRandomSource(config.seed ? std::make_shared<SeededRandom>(*config.seed) : nullptr);
    if (config.seed) {
        // Each game's rule draws replay the seed as the seed catalog lists
        // them, and the menu's star field and hops have streams of their
        // own: what one screen drew, how long the menu was up or how many
        // modes hop in moves no other's draws.
        engine::setRandomStreams([seed = *config.seed](const std::string& name) {
            const uint32_t variant = name == kStarFieldStream ? 1u : name == kMenuHopStream ? 2u : 0u;
            return std::make_shared<SeededRandom>(seed, variant);
        });
    }
    engine::setWallClock(config.clock);
    if (!config.feedUrl.empty()) App2AppLayer::setFeedUrl(config.feedUrl);
    if (config.javaSide) {
        platform::setJavaSide(config.javaSide);
    } else {
        platform::DesktopOutlets outlets;
        // Only the windowed game schedules with the user's systemd and shows
        // notifications; a headless run leaves the desktop alone.
        if (config.headless)
            outlets.notify = [](const std::string&, const std::string&) { return false; };
        else
            outlets.userTimers = true;
        if (!config.headless) {
            outlets.clipboardOutlivesGame = engine::backend::clipboardOutlivesGame;
            // Looked up and shown on the main thread, whichever thread asks.
            outlets.onShared = [](const platform::ShareOutcome& outcome) {
                const bool kept = engine::backend::clipboardOutlivesGame();
                engine::Director::instance().postToMainThread(
                    [outcome, kept] { engine::Notice::instance().show(shareNoticeText(outcome, kept), 8.0); });
            };
            outlets.onStorePage = [](const std::string& url) {
                engine::Director::instance().postToMainThread(
                    [url] { engine::Notice::instance().show(storePageNoticeText(url), 8.0); });
            };
        }
        platform::setJavaSide(platform::makeDesktopHost(config.dataDir, std::move(outlets)));
    }
    return problems;
}

void waitForBackgroundWork() { NotificationOption::waitForCommitWorkers(); }

void shutdownDesktopServices() {
    // Transfers first, so their failure handlers go with the scenes.
    engine::HttpClient::instance().shutdown();
    engine::Director::instance().reset();
    engine::setHttpClient(nullptr);
    brindlecapUnload();
    platform::setJavaSide(nullptr);
    auto& audio = engine::Audio::instance();
    audio.setObserver(nullptr);
    audio.setBackend(nullptr);
    engine::setWallClock(nullptr);
    engine::setRandomSource(nullptr);
    engine::overrideLanguage(std::nullopt);
    engine::TextureCache::instance().removeAll();
    engine::AutoreleasePool::current().drain();
    // The history shares the store: both let go before it closes.
    engine::setRunHistory(nullptr);
    engine::setKeyValueStore(nullptr);
}
