// Libraries the first frame does not need (curl and its TLS stack, the mixer
// and its codecs) are opened when first used, by the soname the linker would
// have recorded, so the dynamic linker finds the same file it would have
// found at start. Each entry point is declared with the library's own type.
#pragma once

#include <string>

namespace engine::backend {

// A library opened for good (never closed: its threads and atexit handlers
// may outlive any caller), or why it could not be.
struct LoadedLibrary {
    void* handle = nullptr;
    std::string problem;
};
LoadedLibrary openLibrary(const char* soname);
// The address of `name` in `handle`; null, with `problem` set, when missing.
void* librarySymbol(void* handle, const char* name, std::string& problem);

}  // namespace engine::backend
