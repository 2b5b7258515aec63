// Textures and the cache that loads them once per file.
#include <atomic>
#include <optional>

#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/services.h"
#include "engine/sprite.h"

namespace engine {

// The increment comes before the read, so the first serial is 1; being atomic, it gives concurrent
// callers different numbers.
uint64_t Texture::nextSerial() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

Texture::~Texture() {
    if (destroyHandle && handle_) destroyHandle(handle_);
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

// The lookup comes first, so a cached file is found even without a view. Failures return null and
// are not stored, so the next call for that file tries again. The returned pointer is borrowed
// from the cache.
Texture* TextureCache::addImage(const std::string& file) {
    auto found = textures_.find(file);
    if (found != textures_.end()) return found->second.get();
    // Textures live in the view's renderer; without one there is nothing to load into.
    View* view = Director::instance().getView();
    if (!view || file.empty()) return nullptr;
    std::vector<uint8_t> bytes = FileUtils::instance().getDataFromFile(file);
    if (bytes.empty()) return nullptr;
    std::optional<Image> image = decodeImage(bytes.data(), bytes.size());
    if (!image || image->empty()) return nullptr;
    Texture* texture = view->renderer().createTexture(*image, file);
    if (!texture) return nullptr;
    textures_[file] = RefPtr<Texture>(texture);
    texture->release();  // the cache holds the only reference
    return texture;
}

// Keys share one map with file names. When the key is already taken, the earlier texture is
// returned and the given image is ignored.
Texture* TextureCache::addImage(const Image& image, const std::string& key) {
    auto found = textures_.find(key);
    if (found != textures_.end()) return found->second.get();
    View* view = Director::instance().getView();
    if (!view || image.empty()) return nullptr;
    Texture* texture = view->renderer().createTexture(image, key);
    if (!texture) return nullptr;
    textures_[key] = RefPtr<Texture>(texture);
    texture->release();
    return texture;
}

// Drops only the cache's own references: a texture held elsewhere lives on, and later requests
// load a new one.
void TextureCache::removeAll() { textures_.clear(); }

}  // namespace engine
