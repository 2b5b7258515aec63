// One windowed game per data directory: a second one on the same directory
// is refused while the first runs; the reminder list and the demo are not.
// A lock that cannot be taken, or a settings file the player may not open,
// refuses the windowed start with one line naming the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "../soak/child_process.h"
#include "../util/unprivileged.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

// Whether some process holds the data directory's lock now.
bool lockIsHeld(const std::string& dir) {
    // Opened without O_CREAT, so asking never makes the file; a lock file that does not exist yet
    // counts as not held.
    int fd = ::open((dir + "/brindlecap.lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    // LOCK_NB makes flock fail at once instead of waiting for the holder. If it succeeds, this
    // process has the lock for a moment, and the close below gives it up.
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

TEST(SecondInstance, IsRefusedWhileTheFirstRunsAndTheListAndDemoAreNot) {
    char pattern[] = "/tmp/brindle-instance-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, data = dir + "/data";
    // The feed address is on the loopback interface, so these runs ask no other machine for it.
    const std::vector<std::string> offline = {"--feed-url", "http://127.0.0.1:9/feed.json", "--mute"};

    std::vector<std::string> first = {BRINDLECAP_EXE, "--data-dir", data, "--window", "270x480"};
    first.insert(first.end(), offline.begin(), offline.end());
    // Started as a child that keeps running, since runProgram returns only after its program has
    // ended.
    childproc::Child game(first, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", desktoptest::pathWithoutUserSystemd()});
    ASSERT_TRUE(game.started());
    // Polls for up to 600 x 50 ms = 30 s, because the lock appears only some way into the game's
    // start.
    for (int i = 0; i < 600 && !lockIsHeld(data); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(lockIsHeld(data)) << "the first game never took its data directory";
    struct stat st {};
    ASSERT_EQ(::stat((data + "/brindlecap.lock").c_str(), &st), 0);
    // The mask 07777 takes in the set-id and sticky bits too, so the mode must be exactly 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "another user could take the lock";

    std::vector<std::string> second = {"--data-dir", data, "--window", "270x480"};
    second.insert(second.end(), offline.begin(), offline.end());
    desktoptest::ProgramRun refused = desktoptest::runProgram(second);
    // A lock held by another game gives status 2; the blocked starts below, where the file itself
    // can't be used, give 1.
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find("already running with this data directory"), std::string::npos)
        << refused.output;

    // Both runs happen while the first game still holds the lock; after it is killed they would
    // prove nothing.
    EXPECT_EQ(desktoptest::runProgram({"--reminders", "--data-dir", data}).status, 0);
    desktoptest::ProgramRun demo = desktoptest::runProgram({"--demo", dir + "/demo", "--data-dir", data}, 300);
    EXPECT_EQ(demo.status, 0) << demo.output;

    // SIGKILL leaves the game no chance to clean up, so the kernel has to drop the lock as the
    // process's descriptors close. The wait makes sure the process is gone before the lock is
    // tried again.
    game.killNow();
    game.wait();
    EXPECT_FALSE(lockIsHeld(data)) << "the lock outlived its game";
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// One way to make a data directory unusable: make() prepares it, and the start must then be
// refused with a line that names file and contains reason.
struct BlockedStart {
    const char* name;
    const char* file;  // in the data directory, named in the refusal
    // outside is a folder beside the data directory that must still be empty after the run.
    std::function<void(const fs::path& data, const fs::path& outside)> make;
    const char* reason;
    bool needsModes;  // a file mode that root ignores
};

// GoogleTest finds this by argument lookup and prints the name for a failing case, where it would
// otherwise dump the struct's bytes.
void PrintTo(const BlockedStart& c, std::ostream* os) { *os << c.name; }

// Each blocked start is paired with each runner, 4 x 2 = 8 instances; the two cases without a file
// mode skip the run as nobody.
class BlockedStartTest : public ::testing::TestWithParam<std::tuple<BlockedStart, unprivileged::Runner>> {};

TEST_P(BlockedStartTest, IsRefusedWithOneLineNamingTheFile) {
    const auto& [c, runner] = GetParam();
    // Root passes over file modes, so a mode case makes sense only with a runner that modes really
    // bind.
    if (c.needsModes) {
        if (auto why = unprivileged::whyNot(runner); !why.empty()) GTEST_SKIP() << why;
    } else if (runner == unprivileged::Runner::ChildAsNobody) {
        GTEST_SKIP() << "no file mode in this case: ThisUser covers it for every user";
    }
    // Asks as nobody whether the program can be executed; an empty answer means yes. Without this,
    // a private checkout would look like a failed refusal.
    if (runner == unprivileged::Runner::ChildAsNobody &&
        !unprivileged::run(runner, [] { return access(BRINDLECAP_EXE, X_OK) == 0 ? "" : "no"; }).empty())
        GTEST_SKIP() << "nobody cannot reach " << BRINDLECAP_EXE
                     << " (a folder on its way is private); the ThisUser case covers this for a player";
    char pattern[] = "/tmp/brindle-blocked-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern, data = dir / "data", outside = dir / "outside";
    fs::create_directories(data);
    fs::create_directories(outside);
    // The player's own folders, also for the unprivileged run.
    for (const fs::path& d : {dir, data}) fs::permissions(d, fs::perms::all);
    // The data directory has to belong to the user who runs the game, or the start could be
    // refused over the folder's owner and never get to the file under test.
    if (runner == unprivileged::Runner::ChildAsNobody)
        ASSERT_EQ(::chown(data.c_str(), unprivileged::nobodyUid(), unprivileged::nobodyGid()), 0);
    c.make(data, outside);
    const fs::path file = data / c.file;
    // Kept as text so that "no regular file" (empty) differs from "a file of size 0" ("0", as with
    // LockModeZero). A directory or a dangling link leaves it empty and skips the size check
    // below.
    std::string before;
    if (fs::is_regular_file(file)) before = std::to_string(fs::file_size(file));

    // The frame limit ends a game that starts after all, so a missing refusal shows as a wrong
    // status and not as a timeout.
    desktoptest::ProgramRun run = desktoptest::runProgram(
        {"--data-dir", data.string(), "--window", "270x480", "--mute", "--feed-url", "http://127.0.0.1:9/feed.json"},
        60, {"BRINDLECAP_EXIT_AFTER_FRAMES=5", "ASAN_OPTIONS=detect_leaks=0"},
        runner == unprivileged::Runner::ChildAsNobody
            ? "setpriv --reuid=" + std::to_string(unprivileged::nobodyUid()) +
                  " --regid=" + std::to_string(unprivileged::nobodyGid()) + " --clear-groups"
            : "");
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string line = "brindlecap: cannot ";
    const size_t at = run.output.find(line);
    ASSERT_NE(at, std::string::npos) << run.output;
    // Cuts out the refusal up to its line end, so the file and the reason must stand in the same
    // line. If no newline follows, the count becomes huge and substr stops at the end of the
    // output.
    const std::string said = run.output.substr(at, run.output.find('\n', at) - at);
    EXPECT_NE(said.find(file.string()), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(outside)) << "a file was made outside the data directory";
    // A file that may not be opened is not a damaged one, so it must not be set aside under a
    // .corrupt- name.
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
    if (!before.empty()) {
        ::chmod(file.c_str(), 0600);
        std::error_code ec;
        // For a missing file file_size returns the largest value of its type, which never equals
        // the size noted before, so a moved file fails here too.
        EXPECT_EQ(std::to_string(fs::file_size(file, ec)), before) << "the file was changed or moved";
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockedStartTest,
    ::testing::Combine(
        ::testing::Values(
            BlockedStart{"LockIsADirectory", "brindlecap.lock",
                         [](const fs::path& data, const fs::path&) { fs::create_directory(data / "brindlecap.lock"); },
                         "", false},
            // Followed, the link would make the lock file outside.
            BlockedStart{"LockIsALinkElsewhere", "brindlecap.lock",
                         [](const fs::path& data, const fs::path& outside) {
                             fs::create_symlink(outside / "planted", data / "brindlecap.lock");
                         },
                         "", false},
            BlockedStart{"LockModeZero", "brindlecap.lock",
                         [](const fs::path& data, const fs::path&) {
                             // The temporary stream creates the empty file and closes it within
                             // this statement, before the mode is taken away.
                             std::ofstream(data / "brindlecap.lock");
                             ::chmod((data / "brindlecap.lock").c_str(), 0);
                         },
                         "ermission denied", true},
            BlockedStart{"SettingsModeZero", "settings.db",
                         [](const fs::path& data, const fs::path&) {
                             // These 15 characters give the file a size to compare after the run.
                             std::ofstream(data / "settings.db") << "SQLite format 3";
                             ::chmod((data / "settings.db").c_str(), 0);
                         },
                         ": permission denied", true}),
        ::testing::Values(unprivileged::Runner::ThisUser, unprivileged::Runner::ChildAsNobody)),
    [](const auto& info) {
        // The runner's name keeps the two instances of one case apart, as GoogleTest needs unique
        // names.
        return std::string(std::get<0>(info.param).name) + "_" + unprivileged::name(std::get<1>(info.param));
    });

}  // namespace
