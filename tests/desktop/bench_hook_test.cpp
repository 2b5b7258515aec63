// The program's bench hook, which bench/run measures through: for each
// screen it names, the program plays there by itself, says what it reached,
// measures and ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../util/temp_dir.h"
#include "program_run.h"
#include "scenes/GameMode.h"

namespace {

desktoptest::ProgramRun benchRun(const std::string& screen) {
    TempDir data;
    return desktoptest::runProgram({"--data-dir", data.path().string(), "--mute"}, 90,
                                   {"BRINDLECAP_BENCH_SCREEN=" + screen, "BRINDLECAP_BENCH_SECONDS=0.2"});
}

TEST(BenchHook, ReachesTheScreenItNamesAndSaysSo) {
    // The menu, each board a single tap can end, and the first such mode's result.
    std::vector<std::pair<std::string, std::string>> cases = {{"menu", "MainMenu"}};
    for (const GameMode& mode : gameModes()) {
        if (!mode.losingTap) continue;
        if (cases.size() == 1) cases.push_back({"result", mode.screenName + ", its result shown"});
        cases.push_back({mode.id, mode.screenName + ", waiting for a tap"});
    }
    ASSERT_GT(cases.size(), 2u);
    for (const auto& [screen, reached] : cases) {
        SCOPED_TRACE(screen);
        const auto run = benchRun(screen);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("bench: reached " + reached + "\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("bench: " + screen + " cpu_per_s"), std::string::npos) << run.output;
    }
}

TEST(BenchHook, AModeNoTapCanEndIsRefusedNamingTheChoices) {
    const GameMode* endless = nullptr;
    for (const GameMode& mode : gameModes())
        if (!mode.losingTap) endless = &mode;
    if (!endless) GTEST_SKIP() << "every mode can be ended by one tap";
    const auto run = benchRun(endless->id);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("BRINDLECAP_BENCH_SCREEN must be menu"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("bench: reached"), std::string::npos) << run.output;
}

}  // namespace
