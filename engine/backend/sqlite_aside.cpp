// Moving a damaged store file aside under a name that is not yet taken.
#include "sqlite_aside.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace engine::backend {
namespace {

const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

bool exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// Rename that fails instead of replacing an existing target, where the
// kernel can promise it; otherwise a check right before the rename.
bool renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (exists(to)) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool nameIsFree(const std::string& base) {
    if (exists(base)) return false;
    for (const char* c : kCompanions)
        if (exists(base + c)) return false;
    return true;
}

}  // namespace

std::string moveStoreAside(const std::string& path) {
    const std::string stem = path + ".corrupt-" + timestamp();
    for (int n = 1; n <= 1000; ++n) {
        std::string target = n == 1 ? stem : stem + "-" + std::to_string(n);
        if (!nameIsFree(target)) continue;
        if (!renameNoReplace(path, target)) {
            if (errno == EEXIST) continue;  // taken between the check and the rename
            return "";
        }
        for (const char* c : kCompanions) {
            std::string from = path + c;
            if (exists(from) && !renameNoReplace(from, target + c)) return "";
        }
        return target;
    }
    return "";
}

}  // namespace engine::backend
