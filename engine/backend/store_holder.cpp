// Stand-in holder for the installed key-value store until the engine core
// provides its own; weak so the core's definitions win once they exist.
#include <cassert>
#include <mutex>

#include "engine/services.h"

namespace engine {
namespace {
std::mutex holderMutex;
std::shared_ptr<KeyValueStore> installed;
}  // namespace

__attribute__((weak)) KeyValueStore& keyValueStore() {
    std::lock_guard lock(holderMutex);
    assert(installed && "no key-value store installed: call engine::setKeyValueStore(openSqliteStore(path)) first");
    return *installed;
}

__attribute__((weak)) void setKeyValueStore(std::shared_ptr<KeyValueStore> store) {
    std::lock_guard lock(holderMutex);
    installed = std::move(store);
}

}  // namespace engine
