// What every game mode must do, run over the registry: open from the menu
// by its own button, play a run to its result through its own scripted
// player, keep its record under its own key and no other, replay into the
// same mode, and sit on the menu where it asked. A mode registered only
// here (one cell) goes through all of it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/focus.h"
#include "engine/run_history.h"
#include "engine_backend/backend.h"
#include "app/GameApp.h"
#include "harness.h"
#include "../order/order_support.h"
#include "one_cell_mode.h"
#include "scenes/GameScreen.h"
#include "scenes/MainMenu.h"
#include "util/SaveData.h"

namespace fs = std::filesystem;

namespace {

constexpr double kButtonsIn = 1.0;  // the game buttons' hops are over

std::vector<std::string> modeIds() {
    modes_test::registerOneCellMode();
    std::vector<std::string> ids;
    for (const GameMode& mode : gameModes()) ids.push_back(mode.id);
    return ids;
}

engine::MenuItemSprite* menuButton(const harness::Harness& h, const GameMode& mode) {
    for (auto* item : h.findAllOf<engine::MenuItemSprite>())
        if (item->getName() == MainMenu::gameButtonName(mode)) return item;
    return nullptr;
}

// The running game, only when it plays exactly this mode.
GameScreen* runningGame(const harness::Harness& h, const GameMode& mode) {
    auto* game = h.find<GameScreen>();
    return game && &game->mode() == &mode ? game : nullptr;
}

// The top of the menu's option row (music, effects, reminders).
float optionRowTop(const harness::Harness& h) {
    float top = 0;
    for (const char* image : {"btn_bgm_on.png", "btn_bgm_off.png", "btn_se_on.png", "btn_se_off.png", "btn_notification.png"})
        if (auto* item = h.button(image)) top = std::max(top, item->worldRect().maxY());
    return top;
}

bool resultButtonsShown(const harness::Harness& h) { return h.button("btn_play.png") != nullptr; }

class EveryMode : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        modes_test::registerOneCellMode();
        mode = findGameMode(GetParam());
        ASSERT_NE(mode, nullptr);
        h = std::make_unique<harness::Harness>(harness::smallScreen());
        harness::freshInstall();
        // A menu built after the install, as a player's first screen.
        engine::Director::instance().replaceScene(MainMenu::createScene());
        h->advance(kButtonsIn);
    }
    void TearDown() override { h.reset(); }

    GameScreen* openFromMenu() {
        engine::MenuItemSprite* button = menuButton(*h, *mode);
        EXPECT_NE(button, nullptr) << "no menu button for " << mode->id;
        if (!button || !h->tap(button)) return nullptr;
        h->advance(0.6);
        return runningGame(*h, *mode);
    }

    const GameMode* mode = nullptr;
    std::unique_ptr<harness::Harness> h;
};

TEST_P(EveryMode, OpensFromTheMenuByItsOwnButton) {
    GameScreen* game = openFromMenu();
    ASSERT_NE(game, nullptr) << mode->id << " did not open";
    EXPECT_EQ(h->find<MainMenu>(), nullptr);
    EXPECT_FALSE(game->isResultShown());
}

TEST_P(EveryMode, PlaysToAResultAndKeepsItsRecordUnderItsOwnKey) {
    std::map<std::string, int> before;
    for (const GameMode& m : gameModes()) before[m.recordKey] = SaveData::loadInt(m.recordKey.c_str());
    for (const GameMode& m : gameModes()) EXPECT_EQ(before[m.recordKey], m.firstRecord) << m.recordKey;

    GameScreen* game = openFromMenu();
    ASSERT_NE(game, nullptr);
    harness::ScriptPlayer player(*h);
    mode->autoplay(player, *game);
    ASSERT_TRUE(h->advanceUntil([&] { return resultButtonsShown(*h); }, 30)) << mode->id << ": no result";
    ASSERT_EQ(runningGame(*h, *mode), game);

    const RunResult& r = game->getResult();
    EXPECT_GE(r.sakura, 1);
    EXPECT_LE(r.sakura, 6);
    // The best shown is the record before the run, in the unit the score counts in.
    EXPECT_FLOAT_EQ(float(r.best), float(mode->firstRecord) / (mode->result == ResultKind::Time ? 100.0f : 1.0f));
    EXPECT_EQ(SaveData::loadInt(mode->recordKey.c_str()), r.newBest ? r.storedBest : mode->firstRecord);
    // A first run that the script plays well beats the first-launch value.
    EXPECT_TRUE(r.newBest) << mode->id;
    for (const GameMode& m : gameModes()) {
        if (&m != mode) EXPECT_EQ(SaveData::loadInt(m.recordKey.c_str()), before[m.recordKey]) << m.recordKey;
    }

    // The run is in the history under this mode, as the result counted it.
    const auto runs = engine::runHistory().runs();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().mode, mode->id);
    EXPECT_EQ(runs.back().value, r.score);
    EXPECT_GT(runs.back().duration, 0);
    // Shown as the score row shows it, and ended when the clock says.
    std::string shown = runs.back().shown;
    shown.erase(std::remove(shown.begin(), shown.end(), '.'), shown.end());
    EXPECT_EQ(shown, ordertest::trimmed(ordertest::readDigitRow(*h, true))) << runs.back().shown;
    EXPECT_EQ(runs.back().endedAt, h->clock().nowMicroseconds() / 1000000);
    // Stamped by the program (the harness plays seeded), and in the store's file.
    EXPECT_EQ(runs.back().version, BRINDLE_VERSION);
    EXPECT_TRUE(runs.back().seeded);
    const auto stored = engine::backend::readStoredRuns(h->dataDir() + "/settings.db").runs;
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back().mode, mode->id);
    EXPECT_EQ(stored.back().version, BRINDLE_VERSION);

    // Four share lines, shown on the result once it has faded in.
    h->advance(0.5);
    const std::string& share = game->getShareText();
    EXPECT_EQ(std::count(share.begin(), share.end(), '\n'), 3) << share;
    const auto texts = h->visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), share), texts.end());
}

TEST_P(EveryMode, ReplayOpensANewRunOfTheSameMode) {
    GameScreen* game = openFromMenu();
    ASSERT_NE(game, nullptr);
    harness::ScriptPlayer player(*h);
    mode->autoplay(player, *game);
    ASSERT_TRUE(h->advanceUntil([&] { return resultButtonsShown(*h); }, 30));
    engine::RefPtr<GameScreen> old(game);
    ASSERT_TRUE(h->tap(h->button("btn_play.png")));
    h->advance(0.6);
    GameScreen* again = runningGame(*h, *mode);
    ASSERT_NE(again, nullptr) << "replay left " << mode->id;
    EXPECT_NE(again, old.get());
    EXPECT_FALSE(again->isResultShown());
}

TEST_P(EveryMode, ALosingTapEndsTheRunAtOnce) {
    if (!mode->losingTap) GTEST_SKIP() << mode->id << " cannot be lost";
    GameScreen* game = openFromMenu();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(h->advanceUntil([&] { return mode->losingTap(*game) != nullptr; }, 20)) << "the board never waited";
    ASSERT_TRUE(h->tap(mode->losingTap(*game)));
    EXPECT_TRUE(h->advanceUntil([&] { return resultButtonsShown(*h); }, 30));
    EXPECT_EQ(runningGame(*h, *mode), game);
}

TEST_P(EveryMode, TheProbeSeesItsBoard) {
    GameScreen* game = openFromMenu();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(mode->probe, nullptr);
    h->advance(1.0);
    const ProbeState state = mode->probe(*game);
    ASSERT_FALSE(state.cells.empty());
    const engine::Size screen = engine::Director::instance().getVisibleSize();
    for (const engine::Node* cell : state.cells) {
        ASSERT_NE(cell, nullptr);
        const engine::Size s = cell->getContentSize();
        const engine::Vec2 c = cell->convertToWorldSpace({s.width / 2, s.height / 2});
        EXPECT_TRUE(c.x > 0 && c.x < screen.width && c.y > 0 && c.y < screen.height) << c.x << ", " << c.y;
    }
}

// A run keeps the offset its local time had when it ended, wherever the
// player is: here half an hour off the hour.
TEST(RunHistoryOffset, IsTheLocalOneAtTheEnd) {
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    {
        harness::Harness h(harness::smallScreen());
        harness::freshInstall();
        const GameMode& mode = gameModes().front();
        engine::Director::instance().replaceScene(mode.createScene());
        h.advance(0.6);
        auto* game = h.find<GameScreen>();
        ASSERT_NE(game, nullptr);
        harness::ScriptPlayer player(h);
        mode.autoplay(player, *game);
        ASSERT_TRUE(h.advanceUntil([&] { return game->isResultShown(); }, 10));
        const auto runs = engine::runHistory().runs();
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back().utcOffset, 5 * 3600 + 1800);
    }
    if (before) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

INSTANTIATE_TEST_SUITE_P(Registry, EveryMode, ::testing::ValuesIn(modeIds()),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// ---- the registry as a whole, with the test-only mode in it ----

class Registry : public ::testing::Test {
protected:
    void SetUp() override { modes_test::registerOneCellMode(); }
};

TEST_F(Registry, TheMenuShowsEachModeWhereItAsksWithItsHint) {
    harness::Harness h(harness::smallScreen());
    engine::Director::instance().replaceScene(MainMenu::createScene());
    h.advance(3.0);
    auto* menu = h.find<MainMenu>();
    ASSERT_NE(menu, nullptr);
    const engine::Size vs = engine::Director::instance().getVisibleSize();
    const float b = menu->getButtonSize();
    std::set<std::string> seen;
    for (const GameMode& mode : gameModes()) {
        SCOPED_TRACE(mode.id);
        engine::MenuItemSprite* button = menuButton(h, mode);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(harness::Harness::isShown(button));
        EXPECT_EQ(button->normalImage()->textureFile(), mode.buttonImage);
        const engine::Vec2 at = button->getParent()->getPosition();
        EXPECT_NEAR(at.x, mode.spot.fromRight ? vs.width - mode.spot.x * b : mode.spot.x * b, 0.01f);
        EXPECT_NEAR(at.y, mode.spot.y * vs.height, 0.01f);
        EXPECT_NEAR(button->worldRect().size.width, mode.spot.size * b, 0.01f);
        seen.insert(mode.id);
    }
    EXPECT_EQ(seen.size(), gameModes().size());
    // The buttons are round: no circle overlaps another, and each lies on
    // the canvas above the option row.
    const float optionTop = optionRowTop(h);
    for (const GameMode& a : gameModes()) {
        const engine::Rect ra = menuButton(h, a)->worldRect();
        EXPECT_GE(ra.minX(), -0.5f) << a.id;
        EXPECT_LE(ra.maxX(), vs.width + 0.5f) << a.id;
        EXPECT_LE(ra.maxY(), vs.height + 0.5f) << a.id;
        EXPECT_GE(ra.minY(), optionTop - 0.5f) << a.id << " reaches into the option row";
        for (const GameMode& other : gameModes()) {
            if (&a == &other) continue;
            const engine::Rect rb = menuButton(h, other)->worldRect();
            const float dx = (ra.minX() + ra.maxX() - rb.minX() - rb.maxX()) / 2;
            const float dy = (ra.minY() + ra.maxY() - rb.minY() - rb.maxY()) / 2;
            const float reach = (ra.size.width + rb.size.width) / 2;
            EXPECT_GE(dx * dx + dy * dy, reach * reach - 0.5f)
                << a.id << "'s button overlaps " << other.id << "'s: give one another MenuSpot";
        }
    }
    // One hint plate above each mode's button.
    EXPECT_EQ(h.visibleSprites("bg_menu_hint_base.png").size(), gameModes().size());
}

TEST_F(Registry, TheFirstArrowLandsOnTheFirstModesButton) {
    harness::Harness h(harness::smallScreen());
    engine::Director::instance().replaceScene(MainMenu::createScene());
    h.advance(3.0);
    keyboardFocus().clear();
    h.pressKey(engine::kKeyDown);
    engine::Node* focused = keyboardFocus().focused(h.scene());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->getName(), MainMenu::gameButtonName(gameModes().front()));
}

TEST_F(Registry, AFirstLaunchWritesEachModesFirstRecord) {
    harness::Harness h(harness::smallScreen());
    engine::Director::instance().replaceScene(MainMenu::createScene());
    h.advance(0.1);
    for (const GameMode& mode : gameModes())
        EXPECT_EQ(SaveData::loadInt(mode.recordKey.c_str()), mode.firstRecord) << mode.recordKey;
    // The test-only mode's record was never written before this launch.
    EXPECT_TRUE(SaveData::loadBool(kKeyAppLaunched));
}

TEST_F(Registry, TheShippedModesKeepTheirRecordsWhereEarlierVersionsDid) {
    // Stores of earlier versions hold these keys: a changed one would lose a player's bests.
    struct Shipped { const char* id; const char* key; int first; ResultKind kind; };
    const Shipped shipped[] = {
        {"order", "UDKEY_O_BEST_LEVEL", 0, ResultKind::Count},
        {"position", "UDKEY_P_BEST_TIME", 9999, ResultKind::Time},
        {"matrix", "UDKEY_M_BEST_SCORE", 0, ResultKind::Count},
    };
    for (const Shipped& s : shipped) {
        const GameMode* mode = findGameMode(s.id);
        ASSERT_NE(mode, nullptr) << s.id;
        EXPECT_EQ(mode->recordKey, s.key);
        EXPECT_EQ(mode->firstRecord, s.first);
        EXPECT_EQ(mode->result, s.kind);
    }
}

TEST_F(Registry, ShippedModesHaveTheirFilesAndStreamsOfTheirOwn) {
    std::set<std::string> streams, screens, keys;
    for (const GameMode& mode : gameModes()) {
        EXPECT_TRUE(streams.insert(mode.stream).second) << mode.id << " shares a stream";
        EXPECT_TRUE(screens.insert(mode.screenName).second) << mode.id << " shares a screen name";
        EXPECT_TRUE(keys.insert(mode.recordKey).second) << mode.id << " shares a record key";
        if (mode.id == modes_test::kOneCellId) continue;
        // The page's first pack and the browser's rules suites find a mode by these names.
        EXPECT_TRUE(fs::exists(fs::path(BRINDLE_SOURCE_DIR) / "scenes/modes" / (mode.id + ".cpp"))) << mode.id;
        EXPECT_EQ(mode.buttonImage, "btn_" + mode.id + ".png");
        EXPECT_TRUE(fs::exists(fs::path(BRINDLE_ASSETS_DIR) / mode.buttonImage)) << mode.buttonImage;
    }
    // Every registration file is registered.
    for (const auto& entry : fs::directory_iterator(fs::path(BRINDLE_SOURCE_DIR) / "scenes/modes"))
        EXPECT_NE(findGameMode(entry.path().stem().string()), nullptr) << entry.path();
}

TEST(RegistryDeathTest, ATakenIdOrAMissingScriptStopsWithTheReason) {
    GameMode copy = gameModes().front();
    EXPECT_DEATH(addGameMode(copy), "this id is taken");
    GameMode noScript = copy;
    noScript.id = "no-script";
    noScript.autoplay = nullptr;
    EXPECT_DEATH(addGameMode(noScript), "set autoplay");
}

}  // namespace
