// A child program with its standard output on a pipe, read line by line
// with a deadline, for the drivers that start, kill and restart the game.
#pragma once

#include <csignal>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace childproc {

class Child {
public:
    // extraEnv entries ("NAME=value") are added to this process's environment
    // and win over its own; a non-empty errorsPath takes the child's stderr.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
          const std::string& errorsPath = "") {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        if (!errorsPath.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = argv;
        std::vector<char*> cargv;
        for (auto& a : args) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        std::vector<std::string> env = extraEnv;
        std::vector<char*> cenv;
        for (auto& e : env) cenv.push_back(e.data());
        for (char** e = environ; *e; ++e) cenv.push_back(*e);
        cenv.push_back(nullptr);
        if (posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        fd_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            wait();
        }
        if (fd_ >= 0) close(fd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0 && fd_ >= 0; }

    // The next whole line without its newline, or false at end of output or
    // when timeoutMs passed (a negative timeout waits for ever).
    bool readLine(std::string& line, int timeoutMs) {
        for (;;) {
            size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return true;
            }
            if (eof_) return false;
            pollfd p{fd_, POLLIN, 0};
            int rc = poll(&p, 1, timeoutMs);
            if (rc == 0) return false;
            if (rc < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            char chunk[4096];
            ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                eof_ = true;
                continue;
            }
            buffer_.append(chunk, size_t(n));
        }
    }

    pid_t pid() const { return pid_; }

    void killNow() { signal(SIGKILL); }
    void signal(int sig) {
        if (pid_ > 0) kill(pid_, sig);
    }
    // The raw wait status once the child has ended; nothing while it still
    // runs after timeoutMs.
    std::optional<int> waitFor(int timeoutMs) {
        for (int waited = 0; pid_ > 0; waited += 20) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return status;
            }
            if (r < 0 && errno != EINTR) break;
            if (waited >= timeoutMs) break;
            usleep(20000);
        }
        return std::nullopt;
    }
    // The raw wait status.
    int wait() {
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
    bool eof_ = false;
};

}  // namespace childproc
