/*
 * Loads a libcurl by name at run time, fills a table with its entry points and keeps the outcome
 * per name, so later calls get the same table or the same failure text.
 */
#include "curl_api.h"

#include <map>
#include <mutex>

#include "loaded_library.h"

namespace engine::backend {

namespace {

struct Loaded {
    CurlApi api;
    bool usable = false;
    std::string problem;
};

Loaded load(const std::string& soname) {
    Loaded out;
    LoadedLibrary lib = openLibrary(soname.c_str());
    if (!lib.handle) {
        out.problem = lib.problem;
        return out;
    }
    std::string missing;
// For easy_init this looks up "curl_easy_init" and casts it to the type curl's header declares.
#define BRINDLE_CURL_RESOLVE(name) \
    out.api.name = reinterpret_cast<decltype(&curl_##name)>(librarySymbol(lib.handle, "curl_" #name, missing));
    BRINDLE_CURL_ENTRY_POINTS(BRINDLE_CURL_RESOLVE)
#undef BRINDLE_CURL_RESOLVE
    if (!missing.empty()) {
        out.problem = soname + ": " + missing;
        return out;
    }
    if (CURLcode rc = out.api.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
        out.problem = soname + ": " + out.api.easy_strerror(rc);
        return out;
    }
    out.usable = true;
    return out;
}

}  // namespace

const CurlApi* curlApi(const std::string& soname, std::string& problem) {
    // curl_global_init is not safe beside another thread's; one load at a time.
    static std::mutex mutex;
    static std::map<std::string, Loaded> loaded;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = loaded.find(soname);
    // A failed load is stored too, so it is not tried again.
    if (it == loaded.end()) it = loaded.emplace(soname, load(soname)).first;
    problem = it->second.problem;
    // Map entries stay put as others are added and none is erased, so the pointer outlasts the
    // lock.
    return it->second.usable ? &it->second.api : nullptr;
}

const char* curlSoname() { return BRINDLE_CURL_SONAME; }

}  // namespace engine::backend
