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
#include "scenes/MainMenu.h"
#include "scenes/NotificationOption.h"
#include "scenes/PlayMatrix.h"
#include "scenes/PlayOrder.h"
#include "scenes/PlayPosition.h"

namespace fs = std::filesystem;

namespace {

class DemoPlayer {
public:
    DemoPlayer(std::string outDir, std::shared_ptr<FrameClock> clock) : out_(std::move(outDir)), driver_(std::move(clock)) {}

    void advance(double seconds) { driver_.advance(seconds); }
    bool advanceUntil(const std::function<bool()>& cond, double maxSeconds) { return driver_.advanceUntil(cond, maxSeconds); }

    void tap(engine::Node* node, bool thenAdvance = true) {
        if (!HeadlessDriver::tap(node)) return;
        if (thenAdvance) advance(0.1);
    }

    bool tapButton(const std::string& image, bool thenAdvance = true) {
        auto* item = sceneq::button(image);
        if (!item) {
            std::fprintf(stderr, "demo: no visible button %s\n", image.c_str());
            return false;
        }
        tap(item, thenAdvance);
        return true;
    }

    template <class T>
    T* screen() const { return sceneq::find<T>(); }

    // Waits out the white fade and the new screen's entrance.
    void settle(double seconds = 0.6) { advance(seconds); }

    bool photo(const std::string& name) {
        const std::string path = (fs::path(out_) / name).string();
        const bool ok = HeadlessDriver::writePng(path);
        if (ok) std::printf("demo: wrote %s\n", path.c_str());
        else std::fprintf(stderr, "demo: could not write %s\n", name.c_str());
        ok_ = ok_ && ok;
        return ok;
    }

    bool ok() const { return ok_; }
    void fail(const char* what) {
        std::fprintf(stderr, "demo: %s\n", what);
        ok_ = false;
    }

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
    bool ok_ = true;
};

void playOrder(DemoPlayer& p) {
    if (!p.tapButton("btn_order.png")) return p.fail("the menu has no Order button");
    p.settle();
    auto* game = p.screen<PlayOrder>();
    if (!game) return p.fail("the Order game did not open");
    bool photographed = false;
    for (int level = 1; level <= 4; ++level) {
        // Watch the demonstration, then tap the path back; the last level is lost on purpose.
        if (!photographed && p.advanceUntil([&] { return game->getGameState() == GameState::kShowing && !game->getOrderList().empty(); }, 10)) {
            p.advance(0.25);
            p.photo("02-order-demonstration.png");
            photographed = true;
        }
        if (!p.advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 20)) return p.fail("Order never opened for taps");
        const auto path = game->getOrderList();
        if (level == 4) {
            p.tap(game->getMoonSprite(path[0]));
            int wrong = path[1] == 0 ? 15 : 0;
            p.tap(game->getMoonSprite(wrong));
            break;
        }
        for (int cell : path) p.tap(game->getMoonSprite(cell));
        if (level == 3) p.photo("03-order-cleared.png");
    }
    if (!p.waitForResultButtons()) return p.fail("the Order result never finished");
    p.photo("04-order-result.png");
    p.tapButton("bg_result_share.png");
    p.advance(0.5);
    p.tapButton("btn_back.png");
    p.settle(3.0);
}

void playPosition(DemoPlayer& p) {
    if (!p.tapButton("btn_position.png")) return p.fail("the menu has no Position button");
    p.settle(1.0);
    auto* game = p.screen<PlayPosition>();
    if (!game) return p.fail("the Position game did not open");
    const auto pictures = game->getCardPictures();
    auto partner = [&](int cell) {
        for (int c = 0; c < 16; ++c)
            if (c != cell && pictures[size_t(c)] == pictures[size_t(cell)]) return c;
        return cell;
    };
    std::vector<bool> done(16, false);
    auto pair = [&](int a) {
        p.tap(game->getCardButton(a));
        p.advance(0.3);
        p.tap(game->getCardButton(partner(a)));
        p.advance(0.4);
        done[size_t(a)] = done[size_t(partner(a))] = true;
    };
    // One honest miss first: two different cards stay up until the next tap.
    int other = 1;
    while (other < 16 && other == partner(0)) ++other;
    p.tap(game->getCardButton(0));
    p.advance(0.3);
    p.tap(game->getCardButton(other));
    p.advance(0.4);
    p.photo("05-position-two-up.png");
    // A third card turns both back down; then every pair from memory.
    int third = 1;
    while (third == other || third == partner(0)) ++third;
    pair(third);
    for (int a = 0; a < 16; ++a)
        if (!done[size_t(a)]) pair(a);
    if (!game->isFinished()) {
        p.fail("the Position run did not finish");
        p.tapButton("btn_back.png");
        return p.settle(3.0);
    }
    if (!p.waitForResultButtons()) return p.fail("the Position result never finished");
    p.photo("06-position-result.png");
    p.tapButton("btn_back.png");
    p.settle(3.0);
}

void playMatrix(DemoPlayer& p) {
    if (!p.tapButton("btn_matrix.png")) return p.fail("the menu has no Matrix button");
    p.settle();
    auto* game = p.screen<PlayMatrix>();
    if (!game) return p.fail("the Matrix game did not open");
    for (int stage = 1; stage <= 3; ++stage) {
        if (stage == 2) {
            p.advanceUntil([&] { return game->getGameState() == GameState::kShowing && !game->getRabbitCells().empty(); }, 10);
            p.advance(0.5);
            p.photo("07-matrix-rabbits.png");
        }
        if (!p.advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 20)) return p.fail("Matrix never opened for taps");
        const auto rabbits = game->getRabbitCells();
        if (stage == 3) {
            p.tap(game->getCellButton(rabbits[0]));
            for (int cell = 0; cell < PlayMatrix::kCellCount; ++cell) {
                bool isRabbit = false;
                for (int r : rabbits) isRabbit = isRabbit || r == cell;
                if (!isRabbit) {
                    p.tap(game->getCellButton(cell));
                    break;
                }
            }
            break;
        }
        for (int cell : rabbits) p.tap(game->getCellButton(cell));
    }
    p.advance(0.6);
    p.photo("08-matrix-over.png");
    if (!p.waitForResultButtons()) return p.fail("the Matrix result never finished");
    p.photo("09-matrix-result.png");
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
    p.photo("10-reminder-settings.png");
    p.tapButton("btn_back.png", false);
    // The commit worker draws reminder messages from the same random source
    // as the menu's star field: let it finish first so every run draws in
    // the same order.
    NotificationOption::waitForCommitWorkers();
    p.settle(3.0);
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
    player.photo("01-menu.png");
    playOrder(player);
    playPosition(player);
    playMatrix(player);
    visitReminderSettings(player);
    player.photo("11-menu-again.png");

    waitForBackgroundWork();
    shutdownDesktopServices();
    fs::remove_all(data, ec);
    if (made.fd >= 0) ::close(made.fd);
    engine::backend::shutdownVideo();
    return player.ok() ? 0 : 1;
}
