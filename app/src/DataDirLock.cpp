// The data directory's lock file.
#include "app/DataDirLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DataDirLock::DataDirLock(const std::string& dir) : path_(dir + "/brindlecap.lock") {
    // Not followed through a link, so the lock cannot be pointed elsewhere.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0) {
        // No game can write on a read-only file system, so none is refused.
        // Anything else in the lock's place would let a second game in.
        if (errno != EROFS) problem_ = std::strerror(errno);
        return;
    }
    int rc;
    do rc = flock(fd_, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) return;
    if (errno == EWOULDBLOCK) otherHolder_ = true;
    else problem_ = std::strerror(errno);
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}
