// How the game ends on a real display: the X server going away under it,
// and a quit signal, each while it runs and while it is paused, with what
// it had stored still there; and what it starts to draw with.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "x11_fixture.h"

namespace xtest {
namespace {

// Generous for a loaded machine; the game means to take well under a second.
constexpr int kGoneWithinMs = 10000;

struct EndCase {
    const char* name;
    int signal;
    bool paused;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class GameEnd : public X11Case, public testing::WithParamInterface<EndCase> {
protected:
    void startInState(bool paused) {
        START_OR_RETURN(startDesktop(false));
        START_OR_RETURN(startGame(kDefaultDrawing));
        if (paused) {
            focusAway();
        } else {
            auto now = shot();
            ASSERT_TRUE(now && movesOn(*now)) << "the menu does not move";
        }
    }

    // The wait status, or fails the test when the game outlives the limit.
    std::optional<int> gone() {
        auto status = game->waitFor(kGoneWithinMs);
        EXPECT_TRUE(status) << "the game still runs " << kGoneWithinMs << " ms later; it said:\n" << errors();
        return status;
    }
};

class DisplayLost : public GameEnd {};

TEST_P(DisplayLost, EndsTheGameWithOneLineAndItsDataKept) {
    START_OR_RETURN(startInState(GetParam().paused));
    // Ours goes first: Xlib would end this process on the broken connection.
    x.reset();
    server->end(GetParam().signal);
    auto status = gone();
    if (!status) return;
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_THAT(errors(), testing::HasSubstr("brindlecap: lost the display\n"));
    EXPECT_TRUE(seededRecordIntact());
}

// A crash ends the server at once; a session's end closes its connections.
INSTANTIATE_TEST_SUITE_P(X11, DisplayLost,
                         testing::Values(EndCase{"ServerCrashesUnderARunningGame", SIGKILL, false},
                                         EndCase{"ServerCrashesUnderAPausedGame", SIGKILL, true},
                                         EndCase{"SessionEndsUnderARunningGame", SIGTERM, false},
                                         EndCase{"SessionEndsUnderAPausedGame", SIGTERM, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class QuitSignal : public GameEnd {};

TEST_P(QuitSignal, ClosesTheGameAsItsCloseButtonDoes) {
    START_OR_RETURN(startInState(GetParam().paused));
    game->signal(GetParam().signal);
    auto status = gone();
    if (!status) return;
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    // The shell's way of saying which signal ended it.
    EXPECT_EQ(WEXITSTATUS(*status), 128 + GetParam().signal);
    EXPECT_TRUE(seededRecordIntact());
}

// Started by nohup (SIGHUP ignored), a hangup leaves the game playing;
// started plainly, it closes the game as a quit does.
TEST(HangUp, IsIgnoredOnlyWhereTheStarterIgnoredIt) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    for (bool nohup : {true, false}) {
        SCOPED_TRACE(nohup ? "under nohup" : "plain");
        XServer server(kScreenW, kScreenH);
        ASSERT_TRUE(server.running());
        TempDir dir;
        struct sigaction ignore {}, was {};
        ignore.sa_handler = SIG_IGN;
        if (nohup) sigaction(SIGHUP, &ignore, &was);
        childproc::Child game({BRINDLECAP_EXE, "--data-dir", (dir.path() / "data").string(), "--window", "270x480"},
                              {"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                              (dir.path() / "stderr.txt").string());
        if (nohup) sigaction(SIGHUP, &was, nullptr);
        ASSERT_TRUE(game.started());
        XClient x(server.display());
        ASSERT_TRUE(eventually([&] { return x.windowOf(game.pid()) != 0; })) << "the game's window never showed";
        game.signal(SIGHUP);
        auto status = game.waitFor(nohup ? 2000 : kGoneWithinMs);
        if (nohup) {
            EXPECT_FALSE(status) << "the hangup nohup asked to ignore ended the game";
            game.signal(SIGTERM);
            status = game.waitFor(kGoneWithinMs);
            ASSERT_TRUE(status);
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM);
        } else {
            ASSERT_TRUE(status) << "a hangup left the game running";
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGHUP);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(X11, QuitSignal,
                         testing::Values(EndCase{"TermWhileRunning", SIGTERM, false},
                                         EndCase{"TermWhilePaused", SIGTERM, true},
                                         EndCase{"InterruptWhileRunning", SIGINT, false},
                                         EndCase{"InterruptWhilePaused", SIGINT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a display named but not to be had ----

struct UnreachableCase {
    const char* name;
    const char* videoDriver;  // SDL_VIDEODRIVER, "" for the program's own choice
    int status;
    const char* says;
};
void PrintTo(const UnreachableCase& c, std::ostream* os) { *os << c.name; }

class DisplayUnreachable : public X11Case, public testing::WithParamInterface<UnreachableCase> {};

// A display number no server has or will take while the case runs: its
// lock file is held in this process's name (X servers skip a locked
// number), and nothing listens there.
class ReservedDisplay {
public:
    ReservedDisplay() {
        for (int n = 3000 + int(getpid() % 1000); n < 9000 && name_.empty(); n += 1000) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
            if (fd < 0) continue;
            char pid[16];
            const int len = std::snprintf(pid, sizeof pid, "%10d\n", int(getpid()));
            const bool written = ::write(fd, pid, size_t(len)) == len;
            ::close(fd);
            if (!written) {
                ::unlink(lock.c_str());
                continue;
            }
            lock_ = lock;
            name_ = ":" + std::to_string(n);
        }
    }
    ~ReservedDisplay() {
        if (!lock_.empty()) ::unlink(lock_.c_str());
    }
    const std::string& name() const { return name_; }

private:
    std::string lock_, name_;
};

// DISPLAY names a display no server answers on: the one line gives SDL's
// reason and no advice to set what is set.
TEST_P(DisplayUnreachable, SaysSdlsReasonNotToSetDisplay) {
    const UnreachableCase& c = GetParam();
    ReservedDisplay reserved;
    ASSERT_FALSE(reserved.name().empty()) << "no free display number to hold";
    const std::string display = reserved.name();
    const std::string errorsPath = (dir.path() / "stderr.txt").string();
    childproc::Child run({BRINDLECAP_EXE, "--data-dir", (dir.path() / "data").string()},
                         {"DISPLAY=" + display, std::string("SDL_VIDEODRIVER=") + c.videoDriver,
                          "SDL_AUDIODRIVER=dummy"},
                         errorsPath);
    ASSERT_TRUE(run.started());
    auto status = run.waitFor(kGoneWithinMs);
    ASSERT_TRUE(status) << "the game still runs with no display to show it";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), c.status);
    const std::string said = errors();
    EXPECT_THAT(said, testing::Not(testing::HasSubstr("set DISPLAY")));
    EXPECT_THAT(said, testing::MatchesRegex(std::string("brindlecap: cannot open a window on ") + c.says +
                                            ": [^\n]*[a-z][^\n]*\n"));
}

INSTANTIATE_TEST_SUITE_P(X11, DisplayUnreachable,
                         testing::Values(UnreachableCase{"AnyDriver", "", 2, "DISPLAY=:[0-9]+"},
                                         UnreachableCase{"X11Asked", "x11", 1, "SDL_VIDEODRIVER=x11"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what a start says ----

struct StartCase {
    const char* name;
    std::vector<std::string> args, env;
    bool debugLine;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartWords : public X11Case, public testing::WithParamInterface<StartCase> {};

// Through ALSA, whose library prints its own errors where there is no
// sound card: the game's one line about sound is all a start says, and
// its debug line only when asked for.
TEST_P(StartWords, AreTheGamesOwnLinesOnly) {
    const StartCase& c = GetParam();
    START_OR_RETURN(startDesktop(false));
    std::vector<std::string> argv = {BRINDLECAP_EXE, "--data-dir", (dir.path() / "data").string(), "--window",
                                     "270x480"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<std::string> env = {"DISPLAY=" + server->display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=alsa",
                                    "BRINDLECAP_EXIT_AFTER_FRAMES=40"};
    env.insert(env.end(), c.env.begin(), c.env.end());
    childproc::Child run(argv, env, (dir.path() / "stderr.txt").string());
    ASSERT_TRUE(run.started());
    auto status = run.waitFor(30000);
    ASSERT_TRUE(status) << "the game did not end after its frames";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    const std::string said = errors();
    EXPECT_THAT(said, testing::Not(testing::HasSubstr("ALSA lib")));
    EXPECT_EQ(said.find("D/main: ") != std::string::npos, c.debugLine) << said;
    // Every line is the game's own.
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("brindlecap: ", 0) == 0 || line.rfind("D/main: ", 0) == 0) << line;
}

INSTANTIATE_TEST_SUITE_P(X11, StartWords,
                         testing::Values(StartCase{"Plain", {}, {}, false},
                                         StartCase{"Verbose", {"--verbose"}, {}, true},
                                         StartCase{"VerboseByEnvironment", {}, {"BRINDLECAP_VERBOSE=1"}, true},
                                         StartCase{"EnvironmentSaysNo", {}, {"BRINDLECAP_VERBOSE=0"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the window's own size ----

// Without --window the window is a 9:16 fit of most of the screen, on a
// portrait screen as on a landscape one.
TEST(DefaultWindow, FitsMostOfAPortraitScreenAtNineBySixteen) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    constexpr int screenW = 768, screenH = 1366;
    XServer server(screenW, screenH);
    ASSERT_TRUE(server.running());
    TempDir dir;
    childproc::Child game({BRINDLECAP_EXE, "--data-dir", (dir.path() / "data").string()},
                          {"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                          (dir.path() / "stderr.txt").string());
    ASSERT_TRUE(game.started());
    XClient x(server.display());
    Window w = 0;
    ASSERT_TRUE(eventually([&] { return (w = x.windowOf(game.pid())) != 0; })) << "the game's window never showed";
    auto g = x.geometry(w);
    ASSERT_TRUE(g);
    EXPECT_LE(std::abs(g->width * 16 - g->height * 9), 16) << g->width << "x" << g->height;
    EXPECT_GE(g->height, screenH * 8 / 10) << g->width << "x" << g->height;
    EXPECT_LE(g->height, screenH);
}

// ---- what it draws with where there is no GPU ----

// Names of the game's threads that belong to a software GL driver.
std::vector<std::string> glDriverThreads(pid_t pid) {
    std::vector<std::string> found;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return found;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::string name;
        std::getline(std::ifstream(tasks + "/" + e->d_name + "/comm"), name);
        for (const char* driver : {"llvmpipe", "softpipe", "swrast"})
            if (name.rfind(driver, 0) == 0) found.push_back(name);
    }
    closedir(dir);
    return found;
}

class NoGpu : public X11Case, public testing::WithParamInterface<Drawing> {};

// Xvfb's GL is llvmpipe: the program's own choice and a software renderer
// asked for by name both draw in memory, with no GL driver running.
TEST_P(NoGpu, DrawsWithoutGlDriverThreads) {
    START_OR_RETURN(startDesktop(false));
    START_OR_RETURN(startGame(GetParam()));
    auto first = shot();
    ASSERT_TRUE(first && movesOn(*first)) << "the menu does not move";
    std::vector<std::string> threads = glDriverThreads(game->pid());
    EXPECT_TRUE(threads.empty()) << threads.size() << " GL driver threads, the first " << threads.front();
}

INSTANTIATE_TEST_SUITE_P(X11, NoGpu, testing::Values(kDefaultDrawing, Drawing{"software", "software"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace xtest
