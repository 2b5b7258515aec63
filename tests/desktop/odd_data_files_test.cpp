// The program on a data directory whose reminders file was replaced by
// something that blocks or never ends: the reminder list and the game's
// start both go on as if there were no file, and say so.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "program_run.h"

namespace fs = std::filesystem;

namespace {

struct OddRun {
    const char* fault;
    bool fifo;  // else a link to /dev/zero
    bool windowed;
};

void PrintTo(const OddRun& c, std::ostream* os) { *os << c.fault; }

// A real window's GL driver leaks at exit outside our code, which a
// sanitizer build would report as the program's failure.
std::string windowedLeakOptions() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0";
}

class OddReminderFile : public ::testing::TestWithParam<OddRun> {};

TEST_P(OddReminderFile, ProgramCarriesOnAsIfThereWereNone) {
    const OddRun& c = GetParam();
    char pattern[] = "/tmp/brindle-odd-data-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path data = pattern;
    const fs::path file = data / "reminders.tsv";
    if (c.fifo) ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    else fs::create_symlink("/dev/zero", file);

    desktoptest::ProgramRun run =
        c.windowed ? desktoptest::runProgram({"--data-dir", data.string(), "--window", "270x480", "--mute",
                                              "--feed-url", "http://127.0.0.1:9/feed.json"},
                                             60, {"BRINDLECAP_EXIT_AFTER_FRAMES=30", windowedLeakOptions()})
                   : desktoptest::runProgram({"--reminders", "--data-dir", data.string()});
    EXPECT_EQ(run.status, 0) << run.output;
    if (!c.windowed) {
        EXPECT_NE(run.output.find("No reminders are scheduled."), std::string::npos) << run.output;
    }
    EXPECT_NE(run.output.find(file.string()), std::string::npos) << "not reported:\n" << run.output;
    std::error_code ec;
    fs::remove_all(data, ec);
}

INSTANTIATE_TEST_SUITE_P(Cases, OddReminderFile,
                         ::testing::Values(OddRun{"FifoHungTheReminderList", true, false},
                                           OddRun{"LinkToDevZeroHungTheReminderList", false, false},
                                           OddRun{"FifoHungTheGameAtStart", true, true},
                                           OddRun{"LinkToDevZeroHungTheGameAtStart", false, true}),
                         [](const auto& info) { return std::string(info.param.fault); });

}  // namespace
