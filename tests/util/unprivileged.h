// File-mode cases need a user the modes apply to: root ignores them. Each
// such case runs twice: in this process when it is not root, and, when it
// is root (as CI is), in a forked child switched to the "nobody" user. The
// one that cannot apply skips and says why.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace unprivileged {

enum class Runner { ThisUser, ChildAsNobody };

inline const char* name(Runner r) { return r == Runner::ThisUser ? "ThisUser" : "ChildAsNobody"; }

// "" when runner can apply here, else why not (for GTEST_SKIP).
inline std::string whyNot(Runner r) {
    if (r == Runner::ThisUser && ::geteuid() == 0) return "root ignores file modes; the ChildAsNobody case runs this";
    if (r == Runner::ChildAsNobody && ::geteuid() != 0)
        return "only root can switch to another user; the ThisUser case runs this";
    return "";
}

inline uid_t nobodyUid() {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_uid : 65534;
}
inline gid_t nobodyGid() {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_gid : 65534;
}

// Runs check as the runner says and returns what it returned ("" = passed).
// The child reports through a pipe; a child that dies says so.
inline std::string run(Runner r, const std::function<std::string()>& check) {
    if (r == Runner::ThisUser) return check();
    const uid_t uid = nobodyUid();
    const gid_t gid = nobodyGid();
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) result = "cannot become nobody";
        else if (::geteuid() == 0) result = "still root after setuid";
        else result = check();
        size_t done = 0;
        while (done < result.size()) {
            ssize_t n = ::write(fds[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) result.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "the unprivileged child died (signal " + std::to_string(WTERMSIG(status)) + ")";
    return result;
}

}  // namespace unprivileged
