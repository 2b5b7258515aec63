#include "loaded_library.h"

#include <dlfcn.h>

namespace engine::backend {

LoadedLibrary openLibrary(const char* soname) {
    LoadedLibrary lib;
    // RTLD_NOW: a missing entry point is found here, not in the middle of a transfer.
    lib.handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle) {
        const char* why = dlerror();
        lib.problem = std::string("cannot load ") + soname + (why ? std::string(": ") + why : "");
    }
    return lib;
}

void* librarySymbol(void* handle, const char* name, std::string& problem) {
    void* symbol = dlsym(handle, name);
    if (!symbol && problem.empty()) problem = std::string("the library has no ") + name;
    return symbol;
}

}  // namespace engine::backend
