// The settings store in the page's localStorage: each value is kept with
// its type ("int:7", "bool:1", "float:0.5", "string:…") so that, as on
// desktop, a read of another type finds nothing. localStorage writes are
// synchronous, so a set that returns true has reached the browser's storage.
#include <emscripten.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/services.h"
#include "engine_backend/web.h"

namespace engine::backend::web {

namespace {

// A malloc'd copy of the stored text, or null when absent or when the
// storage cannot be read (disabled, private mode, a security error).
EM_JS(char*, storageGet, (const char* key), {
    try {
        var v = window.localStorage.getItem(UTF8ToString(key));
        if (v === null) return 0;
        var n = lengthBytesUTF8(v) + 1;
        var p = _malloc(n);
        stringToUTF8(v, p, n);
        return p;
    } catch (e) {
        return 0;
    }
});

// 0 when stored; otherwise why the browser refused: 1 its storage is full
// (a quota error under any of the names engines give it), 2 storage is
// disabled, absent or refused (private mode, a security error).
EM_JS(int, storageSet, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 0;
    } catch (e) {
        var name = e && e.name;
        var full = name === 'QuotaExceededError' || name === 'NS_ERROR_DOM_QUOTA_REACHED' || (e && (e.code === 22 || e.code === 1014));
        return full ? 1 : 2;
    }
});

class LocalStorageStore final : public KeyValueStore {
public:
    LocalStorageStore(std::string prefix, std::function<void(StorageRefusal)> onRefused)
        : prefix_(std::move(prefix)), onRefused_(std::move(onRefused)) {}

    bool getBool(const std::string& key) override {
        std::string v;
        return read(key, "bool:", v) && v == "1";
    }
    int32_t getInt(const std::string& key) override {
        std::string v;
        if (!read(key, "int:", v) || v.empty()) return 0;
        errno = 0;
        char* end = nullptr;
        long long n = std::strtoll(v.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || n < std::numeric_limits<int32_t>::min() ||
            n > std::numeric_limits<int32_t>::max())
            return 0;
        return int32_t(n);
    }
    float getFloat(const std::string& key) override {
        std::string v;
        if (!read(key, "float:", v) || v.empty()) return 0.0f;
        char* end = nullptr;
        float f = std::strtof(v.c_str(), &end);
        return *end == '\0' ? f : 0.0f;
    }
    std::string getString(const std::string& key) override {
        std::string v;
        return read(key, "string:", v) ? v : std::string();
    }

    bool setBool(const std::string& key, bool v) override { return write(key, std::string("bool:") + (v ? "1" : "0")); }
    bool setInt(const std::string& key, int32_t v) override { return write(key, "int:" + std::to_string(v)); }
    bool setFloat(const std::string& key, float v) override {
        char text[32];
        if (std::isnan(v)) std::snprintf(text, sizeof text, "nan");
        else std::snprintf(text, sizeof text, "%.9g", double(v));
        return write(key, std::string("float:") + text);
    }
    // JavaScript strings cannot hold a NUL through UTF8ToString, and the
    // text must stay valid UTF-8 to come back unchanged: such values are
    // refused rather than stored altered.
    bool setString(const std::string& key, const std::string& v) override {
        if (v.find('\0') != std::string::npos || !isUtf8(v)) return false;
        return write(key, "string:" + v);
    }

private:
    bool read(const std::string& key, const char* tag, std::string& out) {
        char* raw = storageGet((prefix_ + key).c_str());
        if (!raw) return false;
        std::string v(raw);
        std::free(raw);
        const std::string t(tag);
        if (v.compare(0, t.size(), t) != 0) return false;
        out = v.substr(t.size());
        return true;
    }
    bool write(const std::string& key, const std::string& value) {
        if (key.find('\0') != std::string::npos) return false;
        const int refused = storageSet((prefix_ + key).c_str(), value.c_str());
        if (refused != 0 && onRefused_) onRefused_(refused == 1 ? StorageRefusal::Full : StorageRefusal::Refused);
        return refused == 0;
    }
    // Well-formed only: an overlong form, a surrogate or a code point past
    // U+10FFFF would be decoded to something else by the page.
    static bool isUtf8(const std::string& s) {
        for (size_t i = 0; i < s.size();) {
            auto c = static_cast<unsigned char>(s[i]);
            size_t n = c < 0x80 ? 1 : c < 0xC2 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 0;
            if (n == 0 || i + n > s.size()) return false;
            for (size_t k = 1; k < n; ++k)
                if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
            if (n > 2) {
                auto c1 = static_cast<unsigned char>(s[i + 1]);
                if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
                    (c == 0xF4 && c1 >= 0x90))
                    return false;
            }
            i += n;
        }
        return true;
    }

    std::string prefix_;
    std::function<void(StorageRefusal)> onRefused_;
};

}  // namespace

std::shared_ptr<KeyValueStore> openLocalStorageStore(const std::string& prefix,
                                                     std::function<void(StorageRefusal)> onRefused) {
    return std::make_shared<LocalStorageStore>(prefix, std::move(onRefused));
}

}  // namespace engine::backend::web
