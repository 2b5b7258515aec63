// Atomic replacement of small files (reminders, shared results).
#include "atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "engine/safe_file.h"

namespace platform {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

std::string folderProblem(int dirFd) {
    struct stat st;
    if (::fstat(dirFd, &st) != 0) return std::strerror(errno);
    if (st.st_uid != ::geteuid())
        return "it belongs to another user (uid " + std::to_string(st.st_uid) + ") than the one running the game (uid " +
               std::to_string(::geteuid()) + ")";
    return "";
}

int openFolder(const std::string& dir, std::string& problem) {
    // O_NOFOLLOW: the folder itself may not be a link (into another user's
    // folder, say); the temporaries below are made relative to this one
    // descriptor, so the folder cannot be swapped for another meanwhile.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat st;
        problem = (errno == ELOOP || errno == ENOTDIR) && ::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)
                      ? "it is a symbolic link"
                      : std::strerror(errno);
        return -1;
    }
    problem = folderProblem(fd);
    if (!problem.empty()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Said once per folder and reason: every share or reminder would repeat it.
void refuse(const std::string& dir, const std::string& problem) {
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard lock(mutex);
    if (said.insert(dir + "\n" + problem).second)
        std::fprintf(stderr, "brindlecap: will not write into %s: %s\n", dir.c_str(), problem.c_str());
}

}  // namespace

std::string writableFolderProblem(const std::string& dir) {
    std::string problem;
    const int fd = openFolder(dir, problem);
    if (fd >= 0) ::close(fd);
    return problem;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path target(path);
    const std::string dir = target.parent_path().string(), name = target.filename().string();
    std::string problem;
    const int dfd = openFolder(dir, problem);
    if (dfd < 0) {
        refuse(dir.empty() ? "." : dir, problem);
        return false;
    }
    // Unique per process and call, so two writers never share a temp file;
    // O_EXCL|O_NOFOLLOW: a file or link planted under the name is never
    // opened (it is skipped for the next name), let alone written through.
    std::string temp;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 16; ++tries) {
        temp = name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::openat(dfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        ::close(dfd);
        return false;
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::renameat(dfd, temp.c_str(), dfd, name.c_str()) == 0;
    if (!ok) {
        ::unlinkat(dfd, temp.c_str(), 0);
        ::close(dfd);
        return false;
    }
    // Make the rename itself durable.
    ::fsync(dfd);
    ::close(dfd);
    return true;
}

void removeStaleTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // "<pid>-<n>", both decimal.
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size() ||
            rest.find_first_not_of("0123456789-") != std::string::npos || rest.find('-', dash + 1) != std::string::npos)
            continue;
        const long pid = std::strtol(rest.c_str(), nullptr, 10);
        if (pid <= 0 || pid > INT32_MAX || pid == ::getpid()) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;  // still running (or not ours to ask)
        if (!it->is_symlink(ec) && it->is_directory(ec)) continue;
        ::unlink(it->path().c_str());
    }
}

bool readWholeFile(const std::string& path, std::string& bytes, size_t maxBytes) {
    // Files in the data directory are not followed through links: a link to
    // a device or a FIFO put there would hang or flood the reader.
    return engine::readRegularFile(path, maxBytes, false, bytes) == engine::FileRead::Ok;
}

}  // namespace platform
