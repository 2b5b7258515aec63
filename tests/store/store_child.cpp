// Child process for the crash, restart and lock tests: opens the store at a
// path and either writes the typed table and exits, counts up for ever,
// printing each value only after its save has returned, or (hold) takes the
// file's write lock as another program might and keeps it for 20 seconds.
// runs: as count, but each n a finished run appended to the history.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/services.h"
#include "engine_backend/backend.h"
#include "store_fixture.h"
#include "util/SaveData.h"

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "write") != 0 && std::strcmp(argv[2], "count") != 0 &&
                      std::strcmp(argv[2], "hold") != 0 && std::strcmp(argv[2], "runs") != 0)) {
        std::fprintf(stderr, "usage: %s STORE_FILE write|count|hold|runs\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[2], "hold") == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(argv[1], &db) != SQLITE_OK ||
            sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO kv VALUES('holder', 'int', 1)", nullptr,
                         nullptr, nullptr) != SQLITE_OK) {
            std::puts("cannot hold");
            return 1;
        }
        std::puts("held");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(20));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::puts("released");
        return 0;
    }
    auto store = engine::backend::openSqliteStore(argv[1]);
    engine::setKeyValueStore(store);
    if (std::strcmp(argv[2], "runs") == 0) {
        auto history = engine::backend::storeRunHistory(store);
        for (int n = 1;; ++n) {
            engine::RunRecord run;
            run.mode = "order";
            run.value = n;
            run.shown = std::to_string(n);
            run.endedAt = 1000 + n;
            run.version = "child";
            if (!history->append(run)) return 1;
            std::printf("%d\n", n);
            std::fflush(stdout);
        }
    }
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
