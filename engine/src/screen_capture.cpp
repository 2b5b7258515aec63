// Screen capture: the drawn frame is written to a hidden temporary file,
// flushed to disk and renamed over the target, so a failure never leaves a
// half-written or missing screenshot behind.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/director.h"
#include "engine/services.h"

namespace engine {
namespace {
bool flushToDisk(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string fullCapturePath(const std::string& file) {
    if (!file.empty() && file.front() == '/') return file;
    return FileUtils::instance().writablePath() + file;
}

bool writeCapture(Renderer& renderer, const std::string& path) {
    Image image;
    if (!renderer.readPixels(image) || image.empty()) return false;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return false;
    // The temporary name keeps the extension: the writer picks the format from it.
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    const std::string temp = dir + "." + stem + ".tmp" + ext;
    errno = 0;
    if (!writeImageFile(image, temp) || !flushToDisk(temp) || std::rename(temp.c_str(), path.c_str()) != 0) {
        // Said here, as nothing else can: the share that asked then does nothing.
        const int why = errno;
        std::fprintf(stderr, "brindlecap: cannot write the screenshot %s: %s\n", path.c_str(),
                     why ? std::strerror(why) : "the image could not be encoded");
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
}  // namespace

void Director::captureScreen(std::function<void(bool ok, const std::string& path)> done, const std::string& file) {
    captures_.emplace_back(std::move(done), file);
}

void Director::runCaptures() {
    if (captures_.empty()) return;
    runningCaptures_.swap(captures_);
    for (auto& [done, file] : runningCaptures_) {
        const std::string path = fullCapturePath(file);
        const bool ok = view_ && !file.empty() && writeCapture(view_->renderer(), path);
        if (done) done(ok, path);
    }
    runningCaptures_.clear();
}

}  // namespace engine
