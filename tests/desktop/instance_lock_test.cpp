// One windowed game per data directory: a second one on the same directory
// is refused while the first runs; the reminder list and the demo are not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../soak/child_process.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

// Whether some process holds the data directory's lock now.
bool lockIsHeld(const std::string& dir) {
    int fd = ::open((dir + "/brindlecap.lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

TEST(SecondInstance, IsRefusedWhileTheFirstRunsAndTheListAndDemoAreNot) {
    char pattern[] = "/tmp/brindle-instance-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, data = dir + "/data";
    const std::vector<std::string> offline = {"--feed-url", "http://127.0.0.1:9/feed.json", "--mute"};

    std::vector<std::string> first = {BRINDLECAP_EXE, "--data-dir", data, "--window", "270x480"};
    first.insert(first.end(), offline.begin(), offline.end());
    childproc::Child game(first, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", desktoptest::pathWithoutUserSystemd()});
    ASSERT_TRUE(game.started());
    for (int i = 0; i < 600 && !lockIsHeld(data); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(lockIsHeld(data)) << "the first game never took its data directory";

    std::vector<std::string> second = {"--data-dir", data, "--window", "270x480"};
    second.insert(second.end(), offline.begin(), offline.end());
    desktoptest::ProgramRun refused = desktoptest::runProgram(second);
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find("already running with this data directory"), std::string::npos)
        << refused.output;

    EXPECT_EQ(desktoptest::runProgram({"--reminders", "--data-dir", data}).status, 0);
    desktoptest::ProgramRun demo = desktoptest::runProgram({"--demo", dir + "/demo", "--data-dir", data}, 300);
    EXPECT_EQ(demo.status, 0) << demo.output;

    game.killNow();
    game.wait();
    EXPECT_FALSE(lockIsHeld(data)) << "the lock outlived its game";
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
