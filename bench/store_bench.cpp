// What the settings layer costs on top of SQLite: a durable SaveData save
// against a bare prepared SQLite write in the same journal and sync mode
// (their ratio is printed at the end of the run), and what a save costs the
// frame while another connection holds the write lock.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "engine/services.h"
#include "engine_backend/backend.h"
#include "util/SaveData.h"

namespace fs = std::filesystem;

namespace {

// The keys the game writes most, so both sides update rows that exist.
const char* const kKeys[] = {kKeyOBestLevel, kKeyPBestTime, kKeyMBestScore, kKeyMainInterstitial,
                             kKeyGameInterstitial, kKeyNotificationHour, kKeyNotificationMinute};
constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];

class ScratchDir {
public:
    ScratchDir() {
        // Beside the build, not in /tmp, which may be a RAM disk where fsync is free.
        std::string pattern = (fs::current_path() / "store-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const char* name) const { return (path_ / name).string(); }
    bool ok() const { return !path_.empty(); }

private:
    fs::path path_;
};

void BM_RawSqliteWrite(benchmark::State& state) {
    ScratchDir dir;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (!dir.ok() || sqlite3_open(dir.file("raw.db").c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID",
                     nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, 'int', ?2)", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot set up the raw database");
        sqlite3_close(db);
        return;
    }
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_text(stmt, 1, kKeys[i % kKeyCount], -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, i);
        if (sqlite3_step(stmt) != SQLITE_DONE) state.SkipWithError("write failed");
        sqlite3_reset(stmt);
        ++i;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void BM_SaveDataWrite(benchmark::State& state) {
    ScratchDir dir;
    if (!dir.ok()) {
        state.SkipWithError("no scratch directory");
        return;
    }
    engine::setKeyValueStore(engine::backend::openSqliteStore(dir.file("settings.db")));
    int i = 0;
    for (auto _ : state) {
        SaveData::saveInt(kKeys[i % kKeyCount], i);
        ++i;
    }
    if (SaveData::loadInt(kKeys[(i - 1) % kKeyCount]) != i - 1) state.SkipWithError("the last save is missing");
    engine::setKeyValueStore(nullptr);
}

// A save from the frame thread while another connection holds the write
// lock: what a frame pays before the write reports failure.
void BM_SaveDataWriteUnderForeignLock(benchmark::State& state) {
    ScratchDir dir;
    if (!dir.ok()) {
        state.SkipWithError("no scratch directory");
        return;
    }
    auto store = engine::backend::openSqliteStore(dir.file("settings.db"));
    sqlite3* holder = nullptr;
    if (sqlite3_open(dir.file("settings.db").c_str(), &holder) != SQLITE_OK ||
        sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot hold the lock");
        sqlite3_close(holder);
        return;
    }
    int i = 0;
    for (auto _ : state) {
        if (store->setInt(kKeys[i % kKeyCount], i)) state.SkipWithError("a write got past the lock");
        ++i;
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

BENCHMARK(BM_RawSqliteWrite)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SaveDataWrite)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SaveDataWriteUnderForeignLock)->UseRealTime()->Unit(benchmark::kMillisecond);

// Console output plus the SaveData / raw ratio of this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred) times_[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto raw = times_.find("BM_RawSqliteWrite");
        auto ours = times_.find("BM_SaveDataWrite");
        if (raw != times_.end() && ours != times_.end() && raw->second > 0)
            std::printf("SaveData write / raw SQLite write: %.2fx\n", ours->second / raw->second);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
