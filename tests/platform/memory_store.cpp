// In-memory key-value store for the platform tests.
#include "memory_store.h"

// Guards the map and the write count with one mutex, so each set changes both together; a missing
// key reads as an empty string.
int MemoryStore::writes() const {
    std::lock_guard<std::mutex> l(m_);
    return writes_;
}

std::string MemoryStore::get(const std::string& key) {
    std::lock_guard<std::mutex> l(m_);
    auto it = values_.find(key);
    return it == values_.end() ? "" : it->second;
}

bool MemoryStore::set(const std::string& key, const std::string& v) {
    std::lock_guard<std::mutex> l(m_);
    values_[key] = v;
    ++writes_;
    return true;
}
