// The program started in awkward surroundings: standard output a pipe
// whose reader is gone, no HOME, a data directory whose path is longer than
// the store takes or that belongs to another user. Each ends plainly.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/desktop_host.h"

namespace fs = std::filesystem;

namespace {

// Why another user cannot start the program here, or "": every folder on
// its way and the program itself must let others through (a checkout in a
// private folder does not).
std::string whyOthersCannotRunTheProgram() {
    fs::path at = fs::absolute(BRINDLECAP_EXE);
    struct stat st{};
    if (::stat(at.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return "others cannot run " + at.string();
    for (fs::path folder = at.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (::stat(folder.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH))
            return "others cannot reach " + at.string() + ": " + folder.string() + " is private";
        if (folder == folder.root_path()) break;
    }
    return "";
}

struct Ended {
    bool signalled = false;
    int code = -1;  // exit status, or the signal's number
    std::string stderrText;
};

// Runs the program with exactly env, in cwd, stdout on outFd (-1: a pipe
// read to the end), as uid when given.
Ended run(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& cwd,
          int outFd = -1, uid_t uid = uid_t(-1), const std::vector<int>& ignored = {}) {
    int err[2];
    if (::pipe(err) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(err[1], STDERR_FILENO);
        int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, STDIN_FILENO);
        ::dup2(outFd >= 0 ? outFd : devnull, STDOUT_FILENO);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        if (uid != uid_t(-1) && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
        for (int sig : ignored) ::signal(sig, SIG_IGN);  // kept across exec, as a parent's are
        std::vector<char*> argv{const_cast<char*>(BRINDLECAP_EXE)};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        ::execve(BRINDLECAP_EXE, argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(err[1]);
    Ended e;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(err[0], chunk, sizeof chunk)) > 0) e.stderrText.append(chunk, size_t(n));
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    e.signalled = WIFSIGNALED(status);
    e.code = e.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    return e;
}

class ProgramSafety : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brindle-safety-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::string> baseEnv() const {
        return {"PATH=/usr/bin:/bin", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "HOME=" + dir,
                "ASAN_OPTIONS=detect_leaks=0"};
    }
    std::string dir;
};

TEST_F(ProgramSafety, AClosedPipeOnStandardOutputIsNotFatal) {
    const std::vector<std::vector<std::string>> cases = {
        {"--help"}, {"--version"}, {"--reminders", "--data-dir", "DATA"}};
    for (auto args : cases) {
        for (auto& a : args)
            if (a == "DATA") a = dir + "/data";
        SCOPED_TRACE(args[0]);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        ::close(out[0]);  // the reader is gone before the first line
        const Ended e = run(args, baseEnv(), dir, out[1]);
        ::close(out[1]);
        EXPECT_FALSE(e.signalled) << "killed by signal " << e.code;
        EXPECT_EQ(e.code, 0) << e.stderrText;
    }
}

// A parent that ignores SIGCHLD (some launchers and daemons do) hands that on:
// the children then vanish unwaited, and a service manager that answered
// would be taken for none.
TEST_F(ProgramSafety, AnIgnoredChildSignalStillHearsTheServiceManager) {
    fs::create_directories(dir + "/bin");
    const std::string systemctl = dir + "/bin/systemctl";
    { std::ofstream(systemctl) << "#!/bin/sh\nexit 0\n"; }
    ::chmod(systemctl.c_str(), 0755);
    auto env = baseEnv();
    env[0] = "PATH=" + dir + "/bin:/usr/bin:/bin";
    env.push_back("XDG_CONFIG_HOME=" + dir + "/config");
    const std::string data = dir + "/data";
    auto first = env;
    first.push_back("BRINDLECAP_EXIT_AFTER_FRAMES=2");  // a start sets the come-back reminders
    ASSERT_EQ(run({"--data-dir", data}, first, dir).code, 0);
    for (bool ignoredByParent : {false, true}) {
        SCOPED_TRACE(ignoredByParent ? "SIGCHLD ignored by the parent" : "SIGCHLD as usual");
        const std::string listed = dir + "/listed.txt";
        const int out = ::open(listed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(out, 0);
        const Ended e = run({"--reminders", "--data-dir", data}, env, dir, out, uid_t(-1),
                            ignoredByParent ? std::vector<int>{SIGCHLD} : std::vector<int>{});
        ::close(out);
        ASSERT_EQ(e.code, 0) << e.stderrText;
        std::ifstream in(listed);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("#"), std::string::npos) << "no reminder listed:\n" << text;
        EXPECT_EQ(text.find("No user systemd answers"), std::string::npos) << text;
    }
}

// Without HOME the data directory is the password database's home for this
// user, never a folder in whatever directory the game was started from.
TEST_F(ProgramSafety, WithoutHomeThePasswordDatabaseNamesTheHome) {
    const char* saved = std::getenv("HOME");
    const std::string keep = saved ? saved : "";
    ::unsetenv("HOME");
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(platform::homeDirectory(), me->pw_dir);
    ::setenv("HOME", "relative/home", 1);
    EXPECT_EQ(platform::homeDirectory(), me->pw_dir) << "a relative HOME names no folder";
    if (saved) ::setenv("HOME", keep.c_str(), 1);
    else ::unsetenv("HOME");

    // As a user whose home is not there, started in a folder it may write:
    // the start is refused with one line, and nothing is made here.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can start the game as the user nobody";
    if (const std::string why = whyOthersCannotRunTheProgram(); !why.empty()) GTEST_SKIP() << why;
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_FALSE(fs::exists(nobody->pw_dir)) << "nobody's home " << nobody->pw_dir << " exists here";
    ::chmod(dir.c_str(), 0777);
    const Ended e = run({"--mute"}, {"PATH=/usr/bin:/bin", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                     "BRINDLECAP_EXIT_AFTER_FRAMES=5", "ASAN_OPTIONS=detect_leaks=0"},
                        dir, -1, nobody->pw_uid);
    EXPECT_FALSE(fs::exists(dir + "/.brindlecap")) << "the game made its data in the start folder";
    EXPECT_NE(e.code, 0);
    EXPECT_NE(e.stderrText.find(std::string(nobody->pw_dir) + "/.local/share/brindlecap (in the home folder)"),
              std::string::npos)
        << e.stderrText;
}

// A user the password database does not know (a container's arbitrary
// uid) and no HOME: one line and status 1.
TEST_F(ProgramSafety, NoHomeAndNoPasswordEntryEndsWithOneLine) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can start the game as a uid of its choosing";
    if (const std::string why = whyOthersCannotRunTheProgram(); !why.empty()) GTEST_SKIP() << why;
    uid_t stranger = 54321;
    while (::getpwuid(stranger)) ++stranger;
    ::chmod(dir.c_str(), 0777);
    const Ended e = run({"--mute"}, {"PATH=/usr/bin:/bin", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                     "BRINDLECAP_EXIT_AFTER_FRAMES=5", "ASAN_OPTIONS=detect_leaks=0"},
                        dir, -1, stranger);
    EXPECT_FALSE(e.signalled) << "killed by signal " << e.code;
    EXPECT_EQ(e.code, 1) << e.stderrText;
    EXPECT_NE(e.stderrText.find("no home folder"), std::string::npos) << e.stderrText;
    EXPECT_FALSE(fs::exists(dir + "/.brindlecap"));
}

TEST_F(ProgramSafety, ADataDirectoryTheStoreCannotUseIsRefusedWithOneLine) {
    struct Case {
        const char* name;
        std::string dataDir;
        bool needsRoot;
        const char* said;
    };
    const std::string deep = dir + "/" + std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(120, 'c');
    std::vector<Case> cases = {
        {"path too long for the store", deep, false, "characters long"},
        {"another user's folder", dir + "/theirs", true, "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot) {
            if (::geteuid() != 0) {
                std::printf("skipped \"%s\": only root can give a folder to another user\n", c.name);
                continue;
            }
            fs::create_directories(c.dataDir);
            ASSERT_EQ(::chown(c.dataDir.c_str(), 65534, 65534), 0);
        }
        std::vector<std::string> env = baseEnv();
        env.push_back("BRINDLECAP_EXIT_AFTER_FRAMES=5");
        const Ended e = run({"--mute", "--data-dir", c.dataDir}, env, dir);
        EXPECT_EQ(e.code, 2) << e.stderrText;
        EXPECT_NE(e.stderrText.find("--data-dir " + c.dataDir + ": "), std::string::npos) << e.stderrText;
        EXPECT_NE(e.stderrText.find(c.said), std::string::npos) << e.stderrText;
        EXPECT_FALSE(fs::exists(c.dataDir + "/settings.db"));
    }
}

TEST_F(ProgramSafety, AFolderFromXdgDataHomeIsNamedAsSuch) {
    if (::geteuid() == 0) {
        // Root may write anywhere: a folder of another user's stands in.
        fs::create_directories(dir + "/xdg/brindlecap");
        ASSERT_EQ(::chown((dir + "/xdg/brindlecap").c_str(), 65534, 65534), 0);
    } else {
        fs::create_directories(dir + "/xdg/brindlecap");
        ::chmod((dir + "/xdg/brindlecap").c_str(), 0555);
    }
    std::vector<std::string> env = baseEnv();
    env.push_back("XDG_DATA_HOME=" + dir + "/xdg");
    const Ended e = run({"--mute"}, env, dir);
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(e.stderrText.find("brindlecap: --data-dir"), std::string::npos) << "no option was given: " << e.stderrText;
    EXPECT_NE(e.stderrText.find(dir + "/xdg/brindlecap (from XDG_DATA_HOME)"), std::string::npos) << e.stderrText;
}

}  // namespace
