// Helper programs started with posix_spawnp: argument lists, no shell.
#include "programs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

// Starts helper programs and collects their exit, either in the background or by waiting with a
// time limit. Both ways go through spawn, which passes on this process's environment; after a
// successful spawn the child must be waited for, or it stays a zombie. spawnDetached gives that
// wait to a thread of its own, while runProgram polls so that it can also watch the deadline and
// the cancel flag.
extern char** environ;

namespace platform {

namespace {

std::vector<char*> argvOf(const std::vector<std::string>& args) {
    std::vector<char*> out;
    // The pointers lead into `args`, which must outlive the spawn call. The cast only suits the C
    // signature.
    for (const auto& a : args) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Output to /dev/null: a helper's complaints are not the game's. Each runs
// in a process group of its own, so that ending it ends what it started
// too, and with the signals the game ignores (a closed pipe) back to their
// defaults.
bool spawn(const std::vector<std::string>& args, pid_t& pid) {
    if (args.empty()) return false;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    auto argv = argvOf(args);
    int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

}  // namespace

bool spawnDetached(const std::vector<std::string>& argv) {
    pid_t pid = 0;
    if (!spawn(argv, pid)) return false;
    // Reap it without holding up the game.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child has ended, so it is repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

int runProgram(const std::vector<std::string>& argv, double timeoutSeconds, const std::atomic<bool>* cancel) {
    if (cancel && cancel->load()) return -1;
    pid_t pid = 0;
    if (!spawn(argv, pid)) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    while (true) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= deadline || (cancel && cancel->load())) {
            // The group: a helper's own children (a hung systemctl's agent)
            // go with it.
            kill(-pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string::npos) return "";
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // Empty and relative entries depend on the current directory and are skipped, so a hit is
        // an absolute path.
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = dir + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        // Steps over the colon. With "/usr/bin:/bin" the starts are 0 and 9, then 14, which is
        // past the size of 13 and ends the loop.
        start = end + 1;
    }
    return "";
}

}  // namespace platform
