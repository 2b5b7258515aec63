// Whole-file reads that refuse anything but a regular file of bounded size.
#include "engine/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

void reportOnce(const std::string& path, const char* why) {
    static std::mutex mutex;
    // Never deleted, so a read during program exit can still use it. A path gets one line, even if
    // a later refusal has another cause.
    static std::set<std::string>* reported = new std::set<std::string>();
    std::lock_guard lock(mutex);
    if (reported->insert(path).second) std::fprintf(stderr, "skipped %s: %s; treated as absent\n", path.c_str(), why);
}

FileRead refuse(const std::string& path, const char* why, std::string& bytes) {
    bytes.clear();
    reportOnce(path, why);
    return FileRead::Refused;
}

}  // namespace

FileRead readRegularFile(const std::string& path, size_t maxBytes, bool followLinks, std::string& bytes) {
    bytes.clear();
    if (path.empty()) return FileRead::Absent;
    // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer. O_NOFOLLOW
    // concerns only the last part of the path.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return FileRead::Absent;
        return refuse(path, errno == ELOOP ? "a symbolic link" : std::strerror(errno), bytes);
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the file tested is the one read even if the path
    // is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(path, "not a regular file", bytes);
    }
    if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return refuse(path, "larger than any file of its kind", bytes);
    }
    // Read to the end, whatever the size said: the file may have grown.
    bytes.resize(size_t(st.st_size) + 1);
    // The spare byte lets a file of unchanged size reach its end without growing the buffer: 100
    // bytes in 101, then a read of 0.
    size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            // A full buffer of maxBytes + 1 proves the file too large. With a limit of 1000 and a
            // first size of 600, the buffer goes from 601 to 1001 and no further.
            if (bytes.size() > maxBytes) break;
            bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
        }
        ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return refuse(path, std::strerror(errno), bytes);
        }
        if (n == 0) break;
        have += size_t(n);
    }
    ::close(fd);
    if (have > maxBytes) return refuse(path, "larger than any file of its kind", bytes);
    bytes.resize(have);
    return FileRead::Ok;
}

}  // namespace engine
