// What every registered mode's scripted player taps on seeds 1 to 8, the
// seeds whose demo pictures must never change by accident, held against the
// catalog committed beside this file. A new mode adds its lines by writing
// the catalog anew: BRINDLE_WRITE_SCRIPT_CATALOG=1 build/tests/modes/mode_suite_tests
// --gtest_filter='ScriptCatalog.*', then review and commit it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/director.h"
#include "harness.h"
#include "one_cell_mode.h"
#include "scenes/GameScreen.h"

namespace {

const std::string kCatalog = std::string(BRINDLE_SOURCE_DIR) + "/tests/modes/script_catalog.txt";

// One line per mode and seed: the cells tapped (as the mode's probe numbers
// them), then the shots in order.
std::string scriptLine(const GameMode& mode, uint32_t seed) {
    harness::HarnessOptions options = harness::smallScreen();
    options.seed = seed;
    harness::Harness h(options);
    harness::freshInstall();
    engine::Director::instance().replaceScene(mode.createScene());
    h.advance(0.6);
    auto* game = h.find<GameScreen>();
    if (!game) return "did not open";
    harness::ScriptPlayer player(h);
    mode.autoplay(player, *game);
    std::string line = mode.id + " " + std::to_string(seed) + ":";
    for (int cell : player.tappedCells(mode.probe(*game))) line += " " + std::to_string(cell);
    line += " |";
    for (const auto& shot : player.shots) line += " " + shot;
    return line;
}

TEST(ScriptCatalog, EveryModesScriptTapsWhatTheCatalogHolds) {
    modes_test::registerOneCellMode();
    std::string now = "# What each mode's scripted player taps on seeds 1 to 8; see script_catalog_test.cpp.\n";
    for (const GameMode& mode : gameModes())
        for (uint32_t seed = 1; seed <= 8; ++seed) now += scriptLine(mode, seed) + "\n";
    const char* write = std::getenv("BRINDLE_WRITE_SCRIPT_CATALOG");
    if (write && std::string(write) == "1") {
        std::ofstream(kCatalog, std::ios::binary) << now;
        GTEST_SKIP() << "wrote " << kCatalog;
    }
    std::ifstream file(kCatalog, std::ios::binary);
    ASSERT_TRUE(file) << "no catalog at " << kCatalog;
    std::istringstream held(std::string(std::istreambuf_iterator<char>(file), {})), made(now);
    std::string heldLine, madeLine;
    for (int line = 1; std::getline(made, madeLine); ++line) {
        if (!std::getline(held, heldLine)) heldLine = "(nothing: write the catalog anew for a new mode)";
        EXPECT_EQ(madeLine, heldLine) << "line " << line;
    }
}

}  // namespace
