// File lookup through the search paths, whole-file reads, the writable directory.
#include <sys/stat.h>

#include <type_traits>

#include "engine/safe_file.h"
#include "engine/services.h"

namespace engine {
namespace {
bool isAbsolute(const std::string& p) { return !p.empty() && p.front() == '/'; }

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Larger than any asset the game ships (its font is the largest).
constexpr size_t kMaxAssetBytes = 64u << 20;

// Assets may be links (a packaged font often is), but only to regular files.
template <class Out>
Out readWhole(const std::string& path) {
    std::string bytes;
    if (readRegularFile(path, kMaxAssetBytes, true, bytes) != FileRead::Ok) return Out();
    if constexpr (std::is_same_v<Out, std::string>) return bytes;
    else return Out(bytes.begin(), bytes.end());
}
}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils files;
    return files;
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) { paths_ = std::move(paths); }

void FileUtils::addSearchPath(const std::string& dir) { paths_.push_back(dir); }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (isAbsolute(name)) return isRegularFile(name) ? name : "";
    // A relative search directory (such as a language directory) lies
    // inside the first absolute one, the asset root.
    std::string root;
    for (const auto& dir : paths_)
        if (isAbsolute(dir)) {
            root = dir;
            break;
        }
    for (const auto& dir : paths_) {
        const std::string base = isAbsolute(dir) || root.empty() ? dir : join(root, dir);
        const std::string candidate = join(base, name);
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    return readWhole<std::string>(fullPathForFilename(name));
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    return readWhole<std::vector<uint8_t>>(fullPathForFilename(name));
}

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

}  // namespace engine
