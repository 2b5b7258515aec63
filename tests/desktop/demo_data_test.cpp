// What killed demos leave in DIR: their .demo-data-XXXXXX folders go with
// the next demo; those of demos still running stay, and so does anything
// else (a link named like one included).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/DemoData.h"

namespace fs = std::filesystem;

namespace {

TEST(DemoData, FoldersOfKilledDemosGoAndTheRestStay) {
    char pattern[] = "/tmp/brindle-demo-data-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern, outside = dir.string() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep") << "x";
    fs::create_symlink(outside, dir / ".demo-data-link");
    fs::create_directories(dir / "keep-me");

    // Two demos: one killed (its folder is left), one still running.
    auto startDemo = [&](bool killed) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const DemoData made = makeDemoData(dir.string());
            std::ofstream(made.folder + "/settings.db") << "demo";
            const char c = made.fd >= 0 ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            ::pause();
            ::_exit(0);
        }
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'y');
        ::close(ready[0]);
        ::close(ready[1]);
        if (killed) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        return pid;
    };
    auto demoFolders = [&] {
        int n = 0;
        for (auto& e : fs::directory_iterator(dir))
            n += e.path().filename().string().rfind(".demo-data-", 0) == 0 && !fs::is_symlink(e.path());
        return n;
    };
    startDemo(true);
    startDemo(true);
    EXPECT_EQ(demoFolders(), 1) << "the second demo kept what the first, killed, left";
    const pid_t running = startDemo(false);
    EXPECT_EQ(demoFolders(), 1) << "the third demo kept what the second, killed, left";

    // A fourth demo starts: its own folder and the running one's remain.
    const DemoData mine = makeDemoData(dir.string());
    EXPECT_FALSE(mine.folder.empty());
    EXPECT_TRUE(fs::exists(mine.folder));
    EXPECT_EQ(demoFolders(), 2);
    EXPECT_EQ(removeStaleDemoData(dir.string()), 0) << "a held folder was taken for stale";

    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    EXPECT_EQ(removeStaleDemoData(dir.string()), 1);
    EXPECT_TRUE(fs::exists(mine.folder));
    EXPECT_TRUE(fs::exists(outside / "keep")) << "a link named like a demo folder was followed";
    EXPECT_TRUE(fs::is_symlink(dir / ".demo-data-link"));
    EXPECT_TRUE(fs::exists(dir / "keep-me"));
    ::close(mine.fd);
    fs::remove_all(dir);
    fs::remove_all(outside);
}

// The program: a demo run clears what a killed one left in its folder.
TEST(DemoData, ADemoRunRemovesWhatAKilledDemoLeft) {
    char pattern[] = "/tmp/brindle-demo-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    fs::create_directories(dir / ".demo-data-KILLED");
    std::ofstream(dir / ".demo-data-KILLED" / "settings.db") << "left behind";
    const std::string command = std::string("SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout -s KILL 300 '") +
                                BRINDLECAP_EXE + "' --demo '" + dir.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().rfind(".demo-data-", 0), 0u) << e.path() << " was left";
    EXPECT_TRUE(fs::exists(dir / "01-menu.png"));
    fs::remove_all(dir);
}

}  // namespace
