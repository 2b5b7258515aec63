// Runs the desktop program with arguments and collects what it printed
// (both streams) and its exit status; a run that outlasts its time limit is
// killed and reported as status 137 (128 + SIGKILL).
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace desktoptest {

struct ProgramRun {
    int status = -1;
    std::string output;
};

inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// "PATH=..." with, first, a folder whose systemctl says there is no user
// systemd: a windowed run in a test must not schedule reminders with the
// service manager of whoever runs the tests. The folder goes with the process.
inline const std::string& pathWithoutUserSystemd() {
    struct Folder {
        std::string dir, path;
        Folder() {
            char pattern[] = "/tmp/brindle-no-systemd-XXXXXX";
            const char* inherited = std::getenv("PATH");
            std::string rest = inherited ? inherited : "/usr/bin:/bin";
            if (!mkdtemp(pattern)) {
                path = "PATH=" + rest;
                return;
            }
            dir = pattern;
            std::ofstream(dir + "/systemctl") << "#!/bin/sh\nexit 1\n";
            chmod((dir + "/systemctl").c_str(), 0755);
            path = "PATH=" + dir + ":" + rest;
        }
        ~Folder() {
            if (dir.empty()) return;
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

// env entries ("NAME=value") are set for the program only; asUser (such as
// "setpriv --reuid=65534 --regid=65534 --clear-groups") runs it as another user.
inline ProgramRun runProgram(const std::vector<std::string>& args, int seconds = 60,
                             const std::vector<std::string>& env = {}, const std::string& asUser = "") {
    std::string command = (asUser.empty() ? "" : asUser + " ") + "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                          quoted(pathWithoutUserSystemd());
    for (const auto& e : env) command += " " + quoted(e);
    command += " timeout -s KILL " + std::to_string(seconds) + " " + quoted(BRINDLECAP_EXE);
    for (const auto& a : args) command += " " + quoted(a);
    command += " 2>&1 </dev/null";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace desktoptest
