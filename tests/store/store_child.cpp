// Child process for the crash and restart tests: opens the store at a path
// and either writes the typed table and exits, or counts up for ever,
// printing each value only after its save has returned.
#include <cstdio>
#include <cstring>

#include "engine/services.h"
#include "engine_backend/backend.h"
#include "store_fixture.h"
#include "util/SaveData.h"

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "write") != 0 && std::strcmp(argv[2], "count") != 0)) {
        std::fprintf(stderr, "usage: %s STORE_FILE write|count\n", argv[0]);
        return 2;
    }
    engine::setKeyValueStore(engine::backend::openSqliteStore(argv[1]));
    if (std::strcmp(argv[2], "write") == 0) {
        for (const auto& tv : store_test::typedValues()) store_test::save(tv);
        std::puts("written");
        engine::setKeyValueStore(nullptr);
        return 0;
    }
    for (int n = 1;; ++n) {
        SaveData::saveInt("counter", n);
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}
