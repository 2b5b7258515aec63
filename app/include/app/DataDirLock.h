// One windowed game per data directory: two would write the same settings
// and reminders over each other.
#pragma once

#include <string>

// An flock on "<dir>/brindlecap.lock", held until the object goes.
class DataDirLock {
public:
    explicit DataDirLock(const std::string& dir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // False when another process holds the lock, or the lock could not be
    // taken (see problem()). A read-only file system is not refused: no
    // game can write there.
    bool held() const { return !otherHolder_ && problem_.empty(); }
    bool otherHolder() const { return otherHolder_; }
    // Why the lock file could not be taken ("" when it was, or another
    // process holds it): a directory, a link or a file this user may not
    // open in its place.
    const std::string& problem() const { return problem_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    bool otherHolder_ = false;
    std::string problem_;
};
