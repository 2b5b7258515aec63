// Two hours of virtual play: a scripted player goes round every screen
// (the three games, their result screens with replay and share, the
// reminder settings) again and again, and the node count, texture count
// and resident memory are sampled at the main menu after each round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "engine/director.h"
#include "engine/sprite.h"
#include "harness.h"
#include "scenes/MainMenu.h"
#include "scenes/NotificationOption.h"
#include "scenes/PlayMatrix.h"
#include "scenes/PlayOrder.h"
#include "scenes/PlayPosition.h"

namespace {

constexpr double kVirtualSeconds = 2 * 60 * 60;

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class Player {
public:
    explicit Player(harness::Harness& h) : h_(h) {}

    bool tapButton(const std::string& image) {
        auto* item = h_.button(image);
        if (!item) ADD_FAILURE() << "no visible button " << image;
        return item && h_.tap(item) && (h_.advance(0.1), true);
    }
    void tap(engine::Node* node) {
        h_.tap(node);
        h_.advance(0.1);
    }
    bool resultButtonsShown() {
        return h_.advanceUntil([&] {
            auto* play = h_.button("btn_play.png");
            return play && harness::Harness::isShown(play) && play->getParent()->getOpacity() == 255;
        }, 20);
    }
    // Back to the menu from a result screen, through its back button.
    bool backToMenu() {
        if (!tapButton("btn_back.png")) return false;
        return h_.advanceUntil([&] { return h_.find<MainMenu>() && h_.button("btn_order.png"); }, 5) &&
               (h_.advance(1.0), true);
    }

    // Order: three cleared levels, a lost fourth, a share, one replay lost
    // at once, then back.
    bool playOrder() {
        if (!tapButton("btn_order.png")) return false;
        h_.advance(0.6);
        for (int replay = 0; replay < 2; ++replay) {
            auto* game = h_.find<PlayOrder>();
            if (!game) return false;
            for (int level = 1; level <= (replay ? 1 : 4); ++level) {
                if (!h_.advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 30)) return false;
                const auto path = game->getOrderList();
                if (level == (replay ? 1 : 4)) {
                    tap(game->getMoonSprite(path[0] == 0 ? 15 : 0));
                    break;
                }
                for (int cell : path) tap(game->getMoonSprite(cell));
            }
            if (!resultButtonsShown()) return false;
            if (replay) break;
            tapButton("bg_result_share.png");
            h_.advance(0.5);
            tapButton("btn_play.png");
            h_.advance(0.6);
        }
        return backToMenu();
    }

    // Position: every pair found from memory.
    bool playPosition() {
        if (!tapButton("btn_position.png")) return false;
        h_.advance(1.0);
        auto* game = h_.find<PlayPosition>();
        if (!game) return false;
        const auto pictures = game->getCardPictures();
        std::vector<bool> done(16, false);
        for (int a = 0; a < 16; ++a) {
            if (done[size_t(a)]) continue;
            int b = a + 1;
            while (b < 16 && pictures[size_t(b)] != pictures[size_t(a)]) ++b;
            if (b == 16) return false;
            tap(game->getCardButton(a));
            h_.advance(0.3);
            tap(game->getCardButton(b));
            h_.advance(0.4);
            done[size_t(a)] = done[size_t(b)] = true;
        }
        return game->isFinished() && resultButtonsShown() && backToMenu();
    }

    // Matrix: two stages right, the third lost on a wrong cell.
    bool playMatrix() {
        if (!tapButton("btn_matrix.png")) return false;
        h_.advance(0.6);
        auto* game = h_.find<PlayMatrix>();
        if (!game) return false;
        for (int stage = 1; stage <= 3; ++stage) {
            if (!h_.advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 30)) return false;
            const auto rabbits = game->getRabbitCells();
            if (stage == 3) {
                for (int cell = 0; cell < PlayMatrix::kCellCount; ++cell)
                    if (std::find(rabbits.begin(), rabbits.end(), cell) == rabbits.end()) {
                        tap(game->getCellButton(cell));
                        break;
                    }
                break;
            }
            for (int cell : rabbits) tap(game->getCellButton(cell));
        }
        return resultButtonsShown() && backToMenu();
    }

    // The reminder settings: a day switched, the preview pressed, back.
    bool visitReminders() {
        if (!tapButton("btn_notification.png")) return false;
        h_.advance(0.6);
        if (!h_.find<NotificationOption>()) return false;
        auto days = h_.findAll([](engine::Node* n) {
            auto* item = dynamic_cast<engine::MenuItemSprite*>(n);
            return item && item->normalImage() && item->normalImage()->textureFile() == "option_week.png";
        });
        if (days.size() == 7) tap(days[size_t(round_++ % 7)]);
        tapButton("btn_matrix5_rabbit.png");
        h_.advance(0.5);
        return backToMenu();
    }

private:
    harness::Harness& h_;
    int round_ = 0;
};

struct Sample {
    int round;
    double virtualMinutes;
    size_t nodes, textures;
    long rssKb;
};

TEST(LongRun, TwoHoursAcrossEveryScreenKeepNodesTexturesAndMemoryFlat) {
    harness::HarnessOptions options;
    options.width = 360;
    options.height = 640;
    harness::Harness h(options);
    h.advance(3.0);
    Player player(h);
    auto& director = engine::Director::instance();
    const double start = director.elapsedTime();
    std::vector<Sample> samples;

    for (int round = 1; director.elapsedTime() - start < kVirtualSeconds; ++round) {
        ASSERT_TRUE(player.playOrder()) << "round " << round;
        ASSERT_TRUE(player.playPosition()) << "round " << round;
        ASSERT_TRUE(player.playMatrix()) << "round " << round;
        ASSERT_TRUE(player.visitReminders()) << "round " << round;
        // Let menu animations and any finished share settle before sampling.
        h.advance(2.0);
        engine::AutoreleasePool::current().drain();
        samples.push_back({round, (director.elapsedTime() - start) / 60,
                           h.findAll([](engine::Node*) { return true; }).size(),
                           engine::TextureCache::instance().size(), residentKb()});
    }
    NotificationOption::waitForCommitWorkers();

    ASSERT_GE(samples.size(), 10u);
    std::printf("round  minutes  nodes  textures  rss_kb\n");
    for (const auto& s : samples)
        if (s.round % 10 == 1 || &s == &samples.back())
            std::printf("%5d  %7.1f  %5zu  %8zu  %6ld\n", s.round, s.virtualMinutes, s.nodes, s.textures, s.rssKb);

    // The first hour loads every texture a random deal or result can show
    // and warms every cache; the second hour may add nothing.
    const size_t half = samples.size() / 2;
    auto maxOf = [&](size_t from, size_t to, auto field) {
        size_t m = 0;
        for (size_t i = from; i < to; ++i) m = std::max(m, size_t(field(samples[i])));
        return m;
    };
    auto nodes = [](const Sample& s) { return s.nodes; };
    auto textures = [](const Sample& s) { return s.textures; };
    EXPECT_LE(maxOf(half, samples.size(), nodes), maxOf(0, half, nodes));
    EXPECT_LE(maxOf(half, samples.size(), textures), maxOf(0, half, textures));
    // Allocators keep some pages; steady growth through the second hour is a leak.
    EXPECT_LT(samples.back().rssKb - samples[half].rssKb, 16 * 1024) << "resident memory grew";
}

}  // namespace
