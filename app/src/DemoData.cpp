// Making the demo's data folder, and removing what killed demos left.
#include "app/DemoData.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool lock(int fd, int how) {
    int rc;
    do rc = ::flock(fd, how);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Holds a folder: -1 when it is not a folder of its own or another holds it.
int hold(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (!lock(fd, LOCK_EX | LOCK_NB)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// DIR held while folders are made or looked over; closing lets it go.
class Guard {
public:
    explicit Guard(const std::string& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0 && !lock(fd_, LOCK_EX)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Guard() {
        if (fd_ >= 0) ::close(fd_);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

int removeUnheld(const std::string& demoDir) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(demoDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(".demo-data-", 0) != 0) continue;
        struct stat st;
        // A link, or another user's folder, is not one of this user's demos.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        const int fd = hold(it->path().string());
        if (fd < 0) continue;  // its demo runs
        std::error_code gone;
        fs::remove_all(it->path(), gone);
        ::close(fd);
        if (!gone) ++removed;
    }
    return removed;
}

}  // namespace

DemoData makeDemoData(const std::string& demoDir) {
    DemoData made;
    Guard guard(demoDir);
    std::string pattern = (fs::path(demoDir) / ".demo-data-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return made;
    made.fd = hold(pattern);
    made.folder = pattern;
    removeUnheld(demoDir);
    return made;
}

int removeStaleDemoData(const std::string& demoDir) {
    Guard guard(demoDir);
    return guard.held() ? removeUnheld(demoDir) : 0;
}
