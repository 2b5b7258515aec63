// The data directory's lock file.
#include "app/DataDirLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DataDirLock::DataDirLock(const std::string& dir) {
    // Not followed through a link, so the lock cannot be pointed elsewhere.
    fd_ = ::open((dir + "/brindlecap.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0) return;
    int rc;
    do rc = flock(fd_, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EWOULDBLOCK) otherHolder_ = true;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}
