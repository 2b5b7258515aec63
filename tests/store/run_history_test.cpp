// The history of runs in the store's file: kept across a restart, a store
// of the version before it upgraded in place, rows a hand or a later version
// left read as far as they can be, and the export's read that changes nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine_backend/backend.h"
#include "store_fixture.h"
#include "util/SaveData.h"

using namespace store_test;
namespace fs = std::filesystem;

namespace {

// The result passes every range check the history makes as long as mode, value and endedAt do, so
// a test spoils one field at a time. The shown text comes from std::to_string, so 7 becomes
// "7.000000", and 12.5 has an exact binary form.
engine::RunRecord run(const std::string& mode, double value, int64_t endedAt, const std::string& version = "1.0") {
    engine::RunRecord r;
    r.mode = mode;
    r.value = value;
    r.shown = std::to_string(value);
    r.endedAt = endedAt;
    r.utcOffset = 3600;
    r.duration = 12.5;
    r.seeded = false;
    r.version = version;
    return r;
}

// Doubles are compared with ==, so value and duration must come back from the file without any
// rounding. A field added to RunRecord goes unchecked until it is added here too.
bool sameRun(const engine::RunRecord& a, const engine::RunRecord& b) {
    return a.mode == b.mode && a.value == b.value && a.shown == b.shown && a.endedAt == b.endedAt &&
           a.utcOffset == b.utcOffset && a.duration == b.duration && a.seeded == b.seeded && a.version == b.version;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so callers that care check for existence separately.
std::string readBytes(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// SQL run straight on the file, as another program or a hand would.
void exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, which is how the tests build a store from nothing. A
    // failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

// The rows come back as text, columns joined by "|" and each row ended by a newline, with NULL
// spelled out: one row of two columns reads "order|easy\n". The file is opened read-only, so
// looking at it cannot create or alter it.
std::string query(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string out;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* to, int n, char** values, char**) {
            auto& s = *static_cast<std::string*>(to);
            for (int i = 0; i < n; ++i) s += std::string(values[i] ? values[i] : "NULL") + (i + 1 < n ? "|" : "\n");
            // Any value but zero would make sqlite3_exec stop after this row.
            return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return out;
}

// A store given up as damaged leaves a file with this mark in its name, so finding none shows the
// store was kept in place.
bool asideExists(const ScratchDir& dir) {
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

// Only the kv table, without runs, as a store had it before the history. There is no closing
// semicolon, so callers add one before further SQL.
constexpr const char* kTodaysKv = "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";

class RunHistoryTest : public ::testing::Test {
protected:
    ScratchDir dir;
    // Initialised from dir, so it must stay declared after it.
    std::string path = dir.file("settings.db");
};

TEST_F(RunHistoryTest, RunsSurviveARestartOldestFirstEveryFieldAsKept) {
    // The end times 2000, 1000 and 3000 are out of order on purpose: reading back must give
    // kept[1], kept[0], kept[2], which insertion order would not.
    std::vector<engine::RunRecord> kept = {run("order", 7, 2000), run("position", 23.45, 1000), run("matrix", 3, 3000)};
    kept[0].shown = "Level \"7\", best";
    kept[0].seeded = true;
    // Minus 34200 seconds, an offset that is both negative and not a whole number of hours.
    kept[1].utcOffset = -(9 * 3600 + 30 * 60);
    kept[2].shown = "\xe6\x97\xa5\xe6\x9c\xac";
    {
        // Store and history both go at the end of this block, so the next read starts from a newly
        // opened file.
        auto store = engine::backend::openSqliteStore(path);
        auto history = engine::backend::storeRunHistory(store);
        ASSERT_NE(history, nullptr);
        for (const auto& r : kept) EXPECT_TRUE(history->append(r));
        // Read back from the file, not from memory.
        EXPECT_EQ(history->runs().size(), 3u);
    }
    auto runs = engine::backend::storeRunHistory(engine::backend::openSqliteStore(path))->runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(sameRun(runs[0], kept[1]));
    EXPECT_TRUE(sameRun(runs[1], kept[0]));
    EXPECT_TRUE(sameRun(runs[2], kept[2]));
    EXPECT_EQ(engine::backend::readStoredRuns(path).runs.size(), 3u);
}

// A store from before the history gains its table; the records stay.
TEST_F(RunHistoryTest, TodaysStoreIsUpgradedInPlaceItsRecordsKept) {
    exec(path, std::string(kTodaysKv) + "; INSERT INTO kv VALUES('" + kKeyPBestTime + "', 'int', 1805);"
               "INSERT INTO kv VALUES('" + kKeyOBestLevel + "', 'int', 9);");
    // These reads must come before openSqliteStore, which adds the missing table. Without the
    // table, the answer is an empty history and no problem.
    EXPECT_TRUE(engine::backend::readStoredRuns(path).runs.empty());
    EXPECT_TRUE(engine::backend::readStoredRuns(path).problem.empty());
    {
        auto store = engine::backend::openSqliteStore(path);
        EXPECT_EQ(store->getInt(kKeyPBestTime), 1805);
        EXPECT_EQ(store->getInt(kKeyOBestLevel), 9);
        auto history = engine::backend::storeRunHistory(store);
        EXPECT_TRUE(history->runs().empty());
        EXPECT_TRUE(history->append(run("order", 10, 5000)));
    }
    EXPECT_FALSE(asideExists(dir));
    auto store = engine::backend::openSqliteStore(path);
    EXPECT_EQ(store->getInt(kKeyPBestTime), 1805);
    EXPECT_EQ(engine::backend::storeRunHistory(store)->runs().size(), 1u);
}

// Each row a hand could leave: skipped with one line naming it, once per
// store, the good rows around it read.
TEST_F(RunHistoryTest, DamagedRowsAreSkippedWithOneLineEach) {
    { engine::backend::storeRunHistory(engine::backend::openSqliteStore(path))->append(run("order", 1, 100)); }
    struct Row {
        const char* column;
        const char* values;  // mode, value, shown, ended_at, utc_offset, duration, seeded, version
    };
    // Each row breaks just the column it names. Some sit one step past a limit: 257 characters
    // where 256 pass, an offset of 64801 where 64800 passes. SQLite turns 9e999 into infinity, and
    // text or 1.5 in an INTEGER column stays as it is, so the reader has to check types itself.
    const Row rows[] = {
        {"mode", "'', 1, 's', 200, 0, 1, 0, 'v'"},
        {"mode", "x'6f72', 1, 's', 200, 0, 1, 0, 'v'"},
        {"value", "'order', 'seven', 's', 200, 0, 1, 0, 'v'"},
        {"value", "'order', 9e999, 's', 200, 0, 1, 0, 'v'"},
        {"shown", "'order', 1, x'00ff', 200, 0, 1, 0, 'v'"},
        {"shown", "'order', 1, printf('%.257c', 'x'), 200, 0, 1, 0, 'v'"},
        {"ended_at", "'order', 1, 's', '2027-01-04', 0, 1, 0, 'v'"},
        {"ended_at", "'order', 1, 's', -1, 0, 1, 0, 'v'"},
        {"ended_at", "'order', 1, 's', 253402300800, 0, 1, 0, 'v'"},
        {"utc_offset", "'order', 1, 's', 200, 64801, 1, 0, 'v'"},
        {"utc_offset", "'order', 1, 's', 200, 1.5, 1, 0, 'v'"},
        {"duration", "'order', 1, 's', 200, 0, -0.5, 0, 'v'"},
        {"duration", "'order', 1, 's', 200, 0, 'long', 0, 'v'"},
        {"seeded", "'order', 1, 's', 200, 0, 1, 2, 'v'"},
        {"seeded", "'order', 1, 's', 200, 0, 1, -1, 'v'"},
        {"version", "'order', 1, 's', 200, 0, 1, 0, x'76'"},
    };
    std::string sql;
    for (const Row& r : rows)
        sql += std::string("INSERT INTO runs(mode, value, shown, ended_at, utc_offset, duration, seeded, version) VALUES(") +
               r.values + ");";
    // This good row goes in last and sits exactly on the limits for shown and utc_offset, so it
    // proves both that they are inclusive and that reading goes on past the damaged rows.
    exec(path, sql + "INSERT INTO runs(mode, value, shown, ended_at, utc_offset, duration, seeded, version) "
                     "VALUES('matrix', 4, printf('%.256c', '4'), 300, 64800, 0, 1, 'v');");

    // No variable holds the store here, so the history must keep it open itself for the reads and
    // the append below.
    auto history = engine::backend::storeRunHistory(engine::backend::openSqliteStore(path));
    testing::internal::CaptureStderr();
    auto runs = history->runs();
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(runs.size(), 2u) << said;
    EXPECT_EQ(runs[0].mode, "order");
    EXPECT_EQ(runs[1].mode, "matrix");
    EXPECT_EQ(runs[1].utcOffset, 64800);
    EXPECT_EQ(runs[1].shown, std::string(256, '4'));
    EXPECT_TRUE(runs[1].seeded);
    // With one line for each damaged row, nothing else may have been printed, not even about the
    // two good rows.
    EXPECT_EQ(count(said, "\n"), std::size(rows)) << said;
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Id 1 is the good run appended first, so rows[0] has id 2 and the last of the sixteen has
        // id 17.
        const std::string line = "run " + std::to_string(i + 2) + " of the history cannot be read (its " +
                                 rows[i].column + "); skipped";
        EXPECT_EQ(count(said, line), 1u) << line << "\n" << said;
    }
    // The same history object is asked again: it still skips the rows but has already reported
    // them.
    testing::internal::CaptureStderr();
    EXPECT_EQ(history->runs().size(), 2u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // New runs still go in beside them.
    EXPECT_TRUE(history->append(run("order", 2, 400)));
    EXPECT_EQ(engine::backend::readStoredRuns(path).runs.size(), 3u);
}

// A later version's table: more columns, an index, rows with more in them.
// Read as far as understood, added to, never rewritten.
TEST_F(RunHistoryTest, ALaterVersionsHistoryIsReadAndNeverRewritten) {
    // Both added columns can be left out of an insert, level through its default and taps as NULL,
    // so this version can still append.
    exec(path, std::string(kTodaysKv) + ";"
               "CREATE TABLE runs(id INTEGER PRIMARY KEY, mode TEXT NOT NULL, value REAL NOT NULL, shown TEXT NOT NULL, "
               "ended_at INTEGER NOT NULL, utc_offset INTEGER NOT NULL, duration REAL NOT NULL, "
               "seeded INTEGER NOT NULL, version TEXT NOT NULL, level TEXT DEFAULT 'easy', taps BLOB);"
               "CREATE INDEX runs_by_mode ON runs(mode, ended_at);"
               "INSERT INTO runs VALUES(1, 'order', 12, '12', 100, 0, 30, 0, '9.0', 'hard', x'0102');"
               "INSERT INTO runs VALUES(2, 'spiral', 5, '5', 200, 0, 31, 0, '9.0', 'hard', x'03');");
    const std::string before = query(path, "SELECT * FROM runs ORDER BY id");
    const std::string schema = query(path, "SELECT sql FROM sqlite_schema ORDER BY name");
    {
        auto store = engine::backend::openSqliteStore(path);
        auto history = engine::backend::storeRunHistory(store);
        auto runs = history->runs();
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].version, "9.0");
        // A mode this version may not know is handed on as it stands, not treated as damage.
        EXPECT_EQ(runs[1].mode, "spiral");
        EXPECT_TRUE(history->append(run("order", 13, 300)));
        EXPECT_TRUE(store->setInt(kKeyOBestLevel, 13));
    }
    EXPECT_FALSE(asideExists(dir));
    // The appended run takes id 3, so the filter leaves just the two rows that were there before.
    EXPECT_EQ(query(path, "SELECT * FROM runs WHERE id <= 2 ORDER BY id"), before);
    EXPECT_EQ(query(path, "SELECT sql FROM sqlite_schema ORDER BY name"), schema);
    // The default in level shows that the append names the columns it fills and leaves the rest to
    // the table.
    EXPECT_EQ(query(path, "SELECT mode, level FROM runs WHERE id = 3"), "order|easy\n");
}

// A run the table will not take, or that no row could hold, is said and
// dropped: it never holds up the saves after it.
TEST_F(RunHistoryTest, ARunThatCannotBeKeptIsSaidAndHoldsUpNothing) {
    // Here level is NOT NULL with no default, so the table turns down any insert that does not
    // name it.
    exec(path, std::string(kTodaysKv) + ";"
               "CREATE TABLE runs(id INTEGER PRIMARY KEY, mode TEXT NOT NULL, value REAL NOT NULL, shown TEXT NOT NULL, "
               "ended_at INTEGER NOT NULL, utc_offset INTEGER NOT NULL, duration REAL NOT NULL, "
               "seeded INTEGER NOT NULL, version TEXT NOT NULL, level TEXT NOT NULL)");
    auto store = engine::backend::openSqliteStore(path);
    auto history = engine::backend::storeRunHistory(store);
    struct Case {
        const char* name;
        engine::RunRecord run;
        const char* said;
    };
    auto nan = run("order", std::nan(""), 100);
    auto noMode = run("", 1, 100);
    auto longAgo = run("order", 1, -5);
    auto farOffset = run("order", 1, 100);
    // 68400 seconds, beyond the 64800 that the history accepts.
    farOffset.utcOffset = 19 * 3600;
    // The table would refuse all five runs, so the four range messages show that those runs are
    // caught by a check of their own.
    for (const Case& c : {Case{"refused by a later version's column", run("order", 1, 100), "refuses a run"},
                          Case{"not a number", nan, "its value is out of range"},
                          Case{"no mode", noMode, "its mode id is out of range"},
                          Case{"before 1970", longAgo, "its end time is out of range"},
                          Case{"no such offset", farOffset, "its UTC offset is out of range"}}) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(history->append(c.run));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(said, c.said), 1u) << said;
        // Saved after each dropped run: if the run were kept for another try, its failure would
        // show up here.
        EXPECT_TRUE(store->setInt(kKeyOBestLevel, 4));
        EXPECT_TRUE(history->runs().empty());
    }
    // Both may hold the store, so both are released before the file is opened again to read what
    // really reached it.
    store.reset();
    history.reset();
    EXPECT_EQ(engine::backend::openSqliteStore(path)->getInt(kKeyOBestLevel), 4);
}

// The export reads: it never makes, upgrades or moves a file.
TEST_F(RunHistoryTest, TheExportsReadChangesNothing) {
    struct Case {
        const char* name;
        std::string bytes;  // "" = no file
        bool problem;
    };
    for (const Case& c : {Case{"no store yet", "", false}, Case{"not a database", std::string(4096, 'x'), true},
                          Case{"empty file", std::string(), false}}) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        // Two cases have empty bytes, so the name tells them apart: "empty file" is created with
        // zero length, "no store yet" is not created at all.
        if (c.name == std::string("empty file") || !c.bytes.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
        const bool existed = fs::exists(path);
        auto stored = engine::backend::readStoredRuns(path);
        EXPECT_TRUE(stored.runs.empty());
        // SQLite takes a zero-length file as an empty database, so only the 4096 bytes of "x"
        // count as a problem.
        EXPECT_EQ(!stored.problem.empty(), c.problem) << stored.problem;
        EXPECT_EQ(fs::exists(path), existed);
        if (existed) EXPECT_EQ(readBytes(path), c.bytes);
    }
    fs::remove(path);
    exec(path, std::string(kTodaysKv) + "; INSERT INTO kv VALUES('a', 'int', 1)");
    // Taken after exec has closed the file, so any later difference comes from the export's read.
    const std::string todays = readBytes(path);
    EXPECT_TRUE(engine::backend::readStoredRuns(path).problem.empty());
    EXPECT_EQ(readBytes(path), todays) << "the export upgraded the store";
    // A runs table lacking the expected columns must be reported as a problem, unlike a missing
    // table, which is just an empty history.
    exec(path, "CREATE TABLE runs(id INTEGER PRIMARY KEY, payload)");
    EXPECT_NE(engine::backend::readStoredRuns(path).problem, "");
}

}  // namespace
