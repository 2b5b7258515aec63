// The process-wide text table: loaded once from the device language's
// string file, then read without a lock from any thread.
#include "util/LocalizedString.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/services.h"

namespace {

// Never destroyed: texts handed out stay valid until the process ends, even
// for a worker thread still running while static destructors run.
std::map<std::string, std::string>& table() {
    static auto* texts = new std::map<std::string, std::string>();
    return *texts;
}

std::mutex& buildMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

// Set once the table holds content; after that lookups take no lock.
std::atomic<bool> published{false};
// The search path this module appended, so the test reset can take it back.
std::string appendedPath;

// Appends the language directory unless it is already there: a missing
// string file retries the load on every call, and the list must not grow
// with each retry. The engine resolves a relative directory inside the
// asset root.
void appendLanguageDirectory(const std::string& dir) {
    auto& files = engine::FileUtils::instance();
    const auto& paths = files.searchPaths();
    if (std::find(paths.begin(), paths.end(), dir) != paths.end()) return;
    files.addSearchPath(dir);
    appendedPath = dir;
}

// Caller holds buildMutex.
bool loadTable() {
    appendLanguageDirectory(languageDirectory(engine::currentLanguage()));
    std::string content = engine::FileUtils::instance().getStringFromFile("Localizable.strings");
    if (content.empty()) return false;
    std::map<std::string, std::string> parsed = parseStrings(content);
    if (parsed.empty()) return false;
    table() = std::move(parsed);
    return true;
}

}  // namespace

const char* languageDirectory(engine::Language language) {
    switch (language) {
        case engine::Language::ChineseSimplified: return "zh-Hans.lproj";
        case engine::Language::ChineseTraditional: return "zh-Hant.lproj";
        case engine::Language::Japanese: return "ja.lproj";
        default: return "en.lproj";
    }
}

const char* LocalizedString(const char* key, const char* fallback) {
    if (fallback == nullptr) fallback = "";
    if (key == nullptr) return fallback;
    if (!published.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(buildMutex());
        if (!published.load(std::memory_order_relaxed)) {
            if (!loadTable()) return fallback;
            published.store(true, std::memory_order_release);
        }
    }
    const auto& texts = table();
    auto it = texts.find(key);
    return it == texts.end() ? fallback : it->second.c_str();
}

std::string LocalizedFormat(const char* key, const char* fallback, const char* signature, ...) {
    if (fallback == nullptr) fallback = "";
    const char* text = LocalizedString(key, fallback);
    if (text == fallback || !formatAccepts(text, signature)) return fallback;

    va_list args;
    va_start(args, signature);
    va_list again;
    va_copy(again, args);
    char small[256];
    int length = std::vsnprintf(small, sizeof small, text, args);
    va_end(args);
    std::string out;
    if (length >= 0 && size_t(length) < sizeof small) {
        out.assign(small, size_t(length));
    } else if (length >= 0) {
        out.resize(size_t(length) + 1);
        std::vsnprintf(out.data(), out.size(), text, again);
        out.resize(size_t(length));
    } else {
        out = fallback;
    }
    va_end(again);
    return out;
}

void resetLocalizedStringsForTests() {
    std::lock_guard<std::mutex> lock(buildMutex());
    published.store(false, std::memory_order_release);
    table().clear();
    if (!appendedPath.empty()) {
        auto& files = engine::FileUtils::instance();
        std::vector<std::string> paths = files.searchPaths();
        paths.erase(std::remove(paths.begin(), paths.end(), appendedPath), paths.end());
        files.setSearchPaths(paths);
        appendedPath.clear();
    }
}
