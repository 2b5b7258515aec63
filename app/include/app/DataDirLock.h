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

    // False only when another process holds the lock. A directory where the
    // file cannot be made (read-only) is not refused: no game can write there.
    bool held() const { return !otherHolder_; }

private:
    int fd_ = -1;
    bool otherHolder_ = false;
};
