// Moves a damaged store file out of the way so a fresh one can start,
// keeping the old bytes for anyone who wants to recover them.
#pragma once

#include <string>

namespace engine::backend {

// Renames path (and its -wal, -shm and -journal companions, which must stay
// with it or SQLite would replay them into the fresh store) to
// "<path>.corrupt-<YYYYmmdd-HHMMSS>[-n]", never replacing an existing file.
// Returns the new name, or "" when nothing could be moved.
std::string moveStoreAside(const std::string& path);

}  // namespace engine::backend
