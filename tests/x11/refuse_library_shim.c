/* An LD_PRELOAD library that makes dlopen refuse every library whose name
 * contains $BRINDLE_REFUSE_LIBRARY, as on a machine where it is not
 * installed; every other name goes to the real dlopen. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

void* dlopen(const char* name, int flags) {
    static void* (*real)(const char*, int);
    if (!real) real = (void* (*)(const char*, int))dlsym(RTLD_NEXT, "dlopen");
    const char* refused = getenv("BRINDLE_REFUSE_LIBRARY");
    if (name && refused && *refused && strstr(name, refused)) return NULL;
    return real(name, flags);
}
