// An in-memory key-value store for the platform tests: strings only (the
// version name is all the bridge writes), counting every write.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "engine/services.h"

class MemoryStore final : public engine::KeyValueStore {
public:
    bool getBool(const std::string&) override { return false; }
    int32_t getInt(const std::string&) override { return 0; }
    float getFloat(const std::string&) override { return 0; }
    std::string getString(const std::string& key) override { return get(key); }
    bool setBool(const std::string& key, bool) override { return set(key, "?"); }
    bool setInt(const std::string& key, int32_t) override { return set(key, "?"); }
    bool setFloat(const std::string& key, float) override { return set(key, "?"); }
    bool setString(const std::string& key, const std::string& v) override { return set(key, v); }

    int writes() const;

private:
    std::string get(const std::string& key);
    bool set(const std::string& key, const std::string& v);
    mutable std::mutex m_;
    std::map<std::string, std::string> values_;
    int writes_ = 0;
};
