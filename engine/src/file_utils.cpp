// File lookup through the search paths, whole-file reads, the writable directory.
#include <sys/stat.h>

#include <fstream>
#include <iterator>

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

template <class Out>
Out readWhole(const std::string& path) {
    Out out;
    if (path.empty()) return out;
    std::ifstream in(path, std::ios::binary);
    if (!in) return out;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) out.clear();
    return out;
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
