// Where the installed key-value store and text rasterizer are kept.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/services.h"

namespace engine {
namespace {
std::mutex storeMutex;
std::shared_ptr<KeyValueStore>& installedStore() {
    static std::shared_ptr<KeyValueStore> store;
    return store;
}
std::unique_ptr<TextRasterizer>& installedRasterizer() {
    static std::unique_ptr<TextRasterizer> rasterizer;
    return rasterizer;
}
}  // namespace

KeyValueStore& keyValueStore() {
    std::lock_guard lock(storeMutex);
    if (!installedStore()) {
        // A programmer error in every build type: there is no safe value to hand back.
        std::fputs("engine::keyValueStore(): no store installed; call "
                   "engine::setKeyValueStore(engine::backend::openSqliteStore(path)) at start-up\n",
                   stderr);
        std::abort();
    }
    return *installedStore();
}

void setKeyValueStore(std::shared_ptr<KeyValueStore> store) {
    std::lock_guard lock(storeMutex);
    installedStore() = std::move(store);
}

TextRasterizer* textRasterizer() { return installedRasterizer().get(); }

void setTextRasterizer(std::unique_ptr<TextRasterizer> r) { installedRasterizer() = std::move(r); }

}  // namespace engine
