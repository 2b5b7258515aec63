// The headless demo: a scripted player walks through every screen with the
// virtual clock and photographs each one. Same seed, same pictures.
#include "app/Demo.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/DemoData.h"
#include "app/FrameClock.h"
#include "app/HeadlessDriver.h"
#include "app/SceneQuery.h"
#include "engine_backend/backend.h"
#include "scenes/GameMode.h"
#include "scenes/GameScreen.h"
#include "scenes/MainMenu.h"
#include "scenes/NotificationOption.h"
#include "scenes/ProgressScreen.h"

namespace fs = std::filesystem;

namespace {

// Drives the game as a player would and numbers its pictures in the order
// they are taken: 01-menu.png, then <mode>-<shot>.png for each mode's shots,
// the reminder settings, the menu again and the progress screen.
class DemoPlayer : public ModePlayer {
public:
    DemoPlayer(std::string outDir, std::shared_ptr<FrameClock> clock) : out_(std::move(outDir)), driver_(std::move(clock)) {}

    void advance(double seconds) override { driver_.advance(seconds); }
    bool advanceUntil(const std::function<bool()>& cond, double maxSeconds) override { return driver_.advanceUntil(cond, maxSeconds); }
    void tap(engine::Node* node) override { tap(node, true); }
    void shot(const std::string& name) override { photo(mode_ + "-" + name); }
    void fail(const std::string& what) override {
        std::fprintf(stderr, "demo: %s\n", what.c_str());
        ok_ = false;
    }

    void tap(engine::Node* node, bool thenAdvance) {
        if (!HeadlessDriver::tap(node)) return;
        if (thenAdvance) advance(0.1);
    }

    bool tapButton(const std::string& image, bool thenAdvance = true) {
        return tapItem(sceneq::button(image), image, thenAdvance);
    }

    bool tapItem(engine::Node* item, const std::string& what, bool thenAdvance = true) {
        if (!item) {
            std::fprintf(stderr, "demo: no visible button %s\n", what.c_str());
            return false;
        }
        tap(item, thenAdvance);
        return true;
    }

    template <class T>
    T* screen() const { return sceneq::find<T>(); }

    // Waits out the white fade and the new screen's entrance.
    void settle(double seconds = 0.6) { advance(seconds); }

    // Pictures are numbered in the order taken.
    bool photo(const std::string& name) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d-", ++photos_);
        const std::string file = number + name + ".png";
        const std::string path = (fs::path(out_) / file).string();
        const bool ok = HeadlessDriver::writePng(path);
        if (ok) std::printf("demo: wrote %s\n", path.c_str());
        else std::fprintf(stderr, "demo: could not write %s\n", file.c_str());
        ok_ = ok_ && ok;
        return ok;
    }

    void playing(const std::string& modeId) { mode_ = modeId; }
    bool ok() const { return ok_; }

    // Waits for the result screen to finish its timeline (buttons shown).
    bool waitForResultButtons() {
        // Done when the replay button's menu has finished fading in.
        return advanceUntil([] {
            auto* play = sceneq::button("btn_play.png");
            return play && sceneq::isShown(play) && play->getParent() && play->getParent()->getOpacity() == 255;
        }, 20);
    }

private:
    std::string out_;
    HeadlessDriver driver_;
    std::string mode_;
    int photos_ = 0;
    bool ok_ = true;
};

// Opens a mode from the menu by its button, lets its script play a run,
// photographs the result, shares it and goes back to the menu.
void playMode(DemoPlayer& p, const GameMode& mode) {
    p.playing(mode.id);
    auto button = sceneq::findAll([&](engine::Node* n) { return n->getName() == MainMenu::gameButtonName(mode); });
    if (button.empty() || !p.tapItem(button.front(), mode.buttonImage)) return p.fail("the menu has no button for " + mode.id);
    p.settle();
    auto* game = p.screen<GameScreen>();
    if (!game || &game->mode() != &mode) return p.fail("the " + mode.id + " game did not open");
    mode.autoplay(p, *game);
    if (!p.waitForResultButtons()) {
        p.fail("the " + mode.id + " result never finished");
    } else {
        p.shot("result");
        // The capture is taken within the tap's own frames.
        p.tapButton("bg_result_share.png");
    }
    p.tapButton("btn_back.png");
    p.settle(3.0);
}

void visitReminderSettings(DemoPlayer& p) {
    if (!p.tapButton("btn_notification.png")) return p.fail("the menu has no reminder button");
    p.settle();
    auto* options = p.screen<NotificationOption>();
    if (!options) return p.fail("the reminder settings did not open");
    // Turn Saturday on and look at two reminder messages.
    auto days = sceneq::findAll([](engine::Node* n) {
        auto* item = dynamic_cast<engine::MenuItemSprite*>(n);
        return item && item->normalImage() && item->normalImage()->textureFile() == "option_week.png";
    });
    if (days.size() == 7) p.tap(days[6]);
    p.tapButton("btn_matrix5_rabbit.png");
    p.advance(0.5);
    p.tapButton("btn_matrix5_rabbit.png");
    p.advance(0.5);
    p.photo("reminder-settings");
    p.tapButton("btn_back.png", false);
    // The commit worker draws reminder messages from the same random source
    // as the menu's star field: let it finish first so every run draws in
    // the same order.
    NotificationOption::waitForCommitWorkers();
    p.settle(3.0);
}

// Last: the progress screen holding the runs just played.
void visitProgress(DemoPlayer& p) {
    if (!p.tapButton("btn_progress.png")) return p.fail("the menu has no progress button");
    p.settle();
    if (!p.screen<ProgressScreen>()) return p.fail("the progress screen did not open");
    p.photo("progress");
}

}  // namespace

int runDemo(const CommandLine& options, const RuntimeConfig& baseConfig) {
    (void)options;
    std::error_code ec;
    fs::create_directories(options.demoDir, ec);
    if (ec) {
        std::fprintf(stderr, "brindlecap: --demo %s: cannot create it (%s)\n", options.demoDir.c_str(), ec.message().c_str());
        return 2;
    }
    // The demo plays on a data directory of its own, never the player's
    // records; made fresh so that only what it made is removed afterwards.
    // Held while it runs: a later demo removes the ones killed demos left.
    const DemoData made = makeDemoData(options.demoDir);
    if (made.folder.empty()) {
        std::fprintf(stderr, "brindlecap: --demo %s: cannot create a data directory in it (%s)\n",
                     options.demoDir.c_str(), std::strerror(errno));
        return 2;
    }
    const fs::path data = made.folder;

    RuntimeConfig config = baseConfig;
    config.headless = true;
    config.dataDir = data.string();
    if (!config.seed) config.seed = 1;
    if (!config.language) config.language = engine::Language::English;
    // Offline unless asked otherwise: a refused address fails at once and in
    // order, so the pictures never depend on how fast a network answers.
    if (config.feedUrl.empty()) config.feedUrl = "offline:demo";
    // The wall clock moves with the frames: reminders and the promotion
    // cache see the same times on every run.
    auto clock = std::make_shared<FrameClock>();
    config.clock = clock;
    if (!engine::backend::initVideo(true)) {
        std::fprintf(stderr, "brindlecap: cannot start the offscreen renderer\n");
        return 1;
    }
    for (const auto& problem : installDesktopServices(config)) std::fprintf(stderr, "brindlecap: %s\n", problem.c_str());
    HeadlessDriver::useOffscreenView(1080, 1920);
    HeadlessDriver::launch();
    engine::Director::instance().setDrawOnlyWhenNeeded(true);

    DemoPlayer player(options.demoDir, clock);
    player.advance(3.0);
    player.photo("menu");
    for (const GameMode& mode : gameModes()) playMode(player, mode);
    visitReminderSettings(player);
    player.photo("menu-again");
    visitProgress(player);

    waitForBackgroundWork();
    shutdownDesktopServices();
    fs::remove_all(data, ec);
    if (made.fd >= 0) ::close(made.fd);
    engine::backend::shutdownVideo();
    return player.ok() ? 0 : 1;
}
