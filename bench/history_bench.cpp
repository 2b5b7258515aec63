// What keeping the history costs: a run appended beside a durable settings
// write in the same kind of store, and `brindlecap --history` over 100,000
// runs beside the sqlite3 shell printing the same table as CSV (both whole
// processes, output to /dev/null). Their ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/services.h"
#include "engine_backend/backend.h"
#include "util/SaveData.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr int kExportRuns = 100000;

class ScratchDir {
public:
    ScratchDir() {
        // Beside the build, not in /tmp, which may be a RAM disk where fsync is free.
        std::string pattern = (fs::current_path() / "history-bench-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so the path is taken only after it
        // succeeds; otherwise path_ stays empty, which is what ok() tests.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload reports a failed removal in ec instead of throwing out of a
        // destructor.
        fs::remove_all(path_, ec);
    }
    std::string file(const char* name) const { return (path_ / name).string(); }
    std::string path() const { return path_.string(); }
    bool ok() const { return !path_.empty(); }

private:
    fs::path path_;
};

// Everything follows from i, so each benchmark writes the same data every time. For i = 4:
// "position", value 14, shown "14", duration 34.5, and an end 115,200 s after the base, as runs
// are 28,800 s apart.
engine::RunRecord sampleRun(int i) {
    engine::RunRecord r;
    r.mode = i % 3 == 0 ? "order" : i % 3 == 1 ? "position" : "matrix";
    r.value = 10 + i % 17;
    r.shown = std::to_string(10 + i % 17);
    // Widened before multiplying: at i = 99,999 the product is about 8.6 billion, too big for 32
    // bits.
    r.endedAt = 1700000000 + int64_t(i) * 86400 / 3;
    r.utcOffset = 3600;
    r.duration = 30.5 + i % 7;
    r.version = "1.0.0";
    return r;
}

void BM_SettingsWrite(benchmark::State& state) {
    ScratchDir dir;
    if (!dir.ok()) return state.SkipWithError("no scratch directory");
    engine::setKeyValueStore(engine::backend::openSqliteStore(dir.file("settings.db")));
    int i = 0;
    // The value changes on every pass, so no save repeats the one before it.
    for (auto _ : state) SaveData::saveInt(kKeyOBestLevel, i++);
    // i has already moved past the last value saved: after five passes 0 to 4 were written and i
    // is 5.
    if (SaveData::loadInt(kKeyOBestLevel) != i - 1) state.SkipWithError("the last save is missing");
    engine::setKeyValueStore(nullptr);
}

void BM_HistoryAppend(benchmark::State& state) {
    ScratchDir dir;
    if (!dir.ok()) return state.SkipWithError("no scratch directory");
    auto store = engine::backend::openSqliteStore(dir.file("settings.db"));
    // Declared after dir, so both store handles are released before the directory is deleted.
    auto history = engine::backend::storeRunHistory(store);
    int i = 0;
    for (auto _ : state)
        if (!history->append(sampleRun(i++))) state.SkipWithError("an append did not land");
}

// A data directory whose store holds kExportRuns runs, made once; null
// when it cannot be made.
const ScratchDir* exportData() {
    // Both statics are set up on the first call and shared by the two export benchmarks, which
    // therefore read the same file. A failure is remembered too: later calls return null without
    // trying again. The directory goes when the process exits.
    static ScratchDir dir;
    static bool made = [] {
        if (!dir.ok()) return false;
        { engine::backend::openSqliteStore(dir.file("settings.db")); }  // the game's own tables
        sqlite3* db = nullptr;
        sqlite3_stmt* insert = nullptr;
        // The chain stops at the first failure, leaving insert null if it was never prepared. One
        // transaction spans all the inserts, so they share a single commit.
        bool ok = sqlite3_open(dir.file("settings.db").c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
                  sqlite3_prepare_v2(db,
                                     "INSERT INTO runs(mode, value, shown, ended_at, utc_offset, duration, seeded, "
                                     "version) VALUES(?1, ?2, ?3, ?4, ?5, ?6, 0, ?7)",
                                     -1, &insert, nullptr) == SQLITE_OK;
        for (int i = 0; ok && i < kExportRuns; ++i) {
            const auto r = sampleRun(i);
            // SQLITE_TRANSIENT makes SQLite copy the text, since bindings outlive the reset below
            // while r dies with each pass.
            sqlite3_bind_text(insert, 1, r.mode.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 2, r.value);
            sqlite3_bind_text(insert, 3, r.shown.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 4, r.endedAt);
            sqlite3_bind_int64(insert, 5, r.utcOffset);
            sqlite3_bind_double(insert, 6, r.duration);
            sqlite3_bind_text(insert, 7, r.version.c_str(), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(insert);
        }
        // Runs on failure as well, where a null statement is a no-op. It has to precede
        // sqlite3_close, which refuses while a statement is open.
        sqlite3_finalize(insert);
        ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }();
    return made ? &dir : nullptr;
}

// Runs argv with its output thrown away; true when it exited 0.
bool runQuietly(std::vector<std::string> args) {
    // The pointers lead into the strings of args, which must not change until the spawn; the
    // closing null marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is redirected, so the child's error messages still appear.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Looks a bare name such as "sqlite3" up on PATH, and returns an error number rather than
    // setting errno.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // Waiting here puts the child's whole life inside the timed loop. A child ended by a signal
    // counts as failed.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_HistoryExport(benchmark::State& state) {
    const ScratchDir* dir = exportData();
    if (!dir) return state.SkipWithError("cannot make the history");
    for (auto _ : state)
        if (!runQuietly({BRINDLECAP_EXE, "--history", "--data-dir", dir->path()}))
            state.SkipWithError("brindlecap --history failed");
}

void BM_Sqlite3ShellCsv(benchmark::State& state) {
    const ScratchDir* dir = exportData();
    if (!dir) return state.SkipWithError("cannot make the history");
    for (auto _ : state)
        if (!runQuietly({"sqlite3", "-readonly", "-csv", "-header", dir->file("settings.db"),
                         "SELECT mode, value, shown, ended_at, utc_offset, duration, seeded, version FROM runs "
                         "ORDER BY ended_at, id"}))
            state.SkipWithError("sqlite3 failed (install it with tools/deps.sh --test)");
}

BENCHMARK(BM_SettingsWrite)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_HistoryAppend)->UseRealTime()->MinTime(2.0);
// Wall time is needed because the work happens in a child process, which this process's own CPU
// time does not include.
BENCHMARK(BM_HistoryExport)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Sqlite3ShellCsv)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour codes are left out when the output goes to a file or a pipe.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions, the median stands for them (not the mean or the spread).
        for (const auto& r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
                times_[r.run_name.function_name] = r.GetAdjustedRealTime() * unit(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    // The ratios wait for the end because each needs the times of two separate benchmarks.
    void Finalize() override {
        ConsoleReporter::Finalize();
        ratio("history append / durable settings write", "BM_HistoryAppend", "BM_SettingsWrite");
        ratio("--history of 100,000 runs / sqlite3 -csv", "BM_HistoryExport", "BM_Sqlite3ShellCsv");
    }

private:
    // Nanoseconds per unit, so times reported in different units can be divided: 250 ms is stored
    // as 2.5e8.
    static double unit(benchmark::TimeUnit u) {
        return u == benchmark::kMillisecond ? 1e6 : u == benchmark::kMicrosecond ? 1e3 : 1.0;
    }
    // Prints nothing if either time is absent, as when a filter left that benchmark out or it
    // ended in an error. Times of 3e6 and 2e6 print as 1.50x.
    void ratio(const char* label, const char* ours, const char* base) {
        auto a = times_.find(ours), b = times_.find(base);
        if (a != times_.end() && b != times_.end() && b->second > 0)
            std::printf("%s: %.2fx\n", label, a->second / b->second);
    }
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, and must come before the benchmarks run for them
    // to apply.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
