// Runs the desktop program with arguments and collects what it printed
// (both streams) and its exit status; a run that outlasts its time limit is
// stopped and reported as status 124.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>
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

// env entries ("NAME=value") are set for the program only.
inline ProgramRun runProgram(const std::vector<std::string>& args, int seconds = 60,
                             const std::vector<std::string>& env = {}) {
    std::string command = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";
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
