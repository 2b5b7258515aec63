// The runs table: rows are checked one by one on the way out, since a
// hand-edited row may hold any type in any column.
#include "sqlite_runs.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace engine::backend {
namespace {

// The loop in runsTableProblem builds its query from these names and expects to count all nine.
// readRuns spells the same columns out in its own SELECT, so the two lists must change together.
constexpr const char* kColumns[] = {"id",         "mode",     "value",  "shown",  "ended_at",
                                    "utc_offset", "duration", "seeded", "version"};
// Beyond these a row is not one this program wrote.
constexpr int kTextMaxBytes = 256;
constexpr int64_t kLatestEnd = 253402300799;  // 9999-12-31T23:59:59Z
// 64800 seconds either side of UTC, small enough for the int32_t that readRuns narrows it to.
constexpr int64_t kOffsetLimit = 18 * 3600;

// The type is asked first because reading a text or NULL as a double would convert it to a
// plausible number. The finite test then turns away an infinity, which a REAL column can hold.
bool isNumber(sqlite3_stmt* s, int col) {
    const int t = sqlite3_column_type(s, col);
    return (t == SQLITE_INTEGER || t == SQLITE_FLOAT) && std::isfinite(sqlite3_column_double(s, col));
}
bool isText(sqlite3_stmt* s, int col) {
    return sqlite3_column_type(s, col) == SQLITE_TEXT && sqlite3_column_bytes(s, col) <= kTextMaxBytes;
}
// The pointer is fetched before the length, so the length is that of the UTF-8 text; passing it on
// keeps any embedded NUL.
std::string text(sqlite3_stmt* s, int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, col)) : std::string();
}

// The first column of a row that no run could have left, or null.
const char* damagedColumn(sqlite3_stmt* s) {
    // Column numbers follow the SELECT in readRuns: 0 is id, 1 is mode, up to 8 for version. Mode
    // is the one text that may not be empty.
    if (!isText(s, 1) || sqlite3_column_bytes(s, 1) == 0) return "mode";
    if (!isNumber(s, 2)) return "value";
    if (!isText(s, 3)) return "shown";
    if (sqlite3_column_type(s, 4) != SQLITE_INTEGER || sqlite3_column_int64(s, 4) < 0 ||
        sqlite3_column_int64(s, 4) > kLatestEnd)
        return "ended_at";
    if (sqlite3_column_type(s, 5) != SQLITE_INTEGER || std::llabs(sqlite3_column_int64(s, 5)) > kOffsetLimit)
        return "utc_offset";
    if (!isNumber(s, 6) || sqlite3_column_double(s, 6) < 0) return "duration";
    // As unsigned, -1 becomes the largest 64-bit value, so one comparison turns away negatives as
    // well as 2 and above.
    if (sqlite3_column_type(s, 7) != SQLITE_INTEGER || uint64_t(sqlite3_column_int64(s, 7)) > 1) return "seeded";
    if (!isText(s, 8)) return "version";
    return nullptr;
}

}  // namespace

RunsTable runsTableProblem(sqlite3* db, int* rc) {
    std::string sql = "SELECT (SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'runs'), "
                      "(SELECT count(DISTINCT name) FROM pragma_table_info('runs') WHERE name IN (";
    for (const char* c : kColumns) sql += std::string(c == kColumns[0] ? "'" : ", '") + c + "'";
    sql += "))";
    sqlite3_stmt* stmt = nullptr;
    // Foreign is also the answer when the query fails, so a caller must look at rc before
    // believing it.
    RunsTable verdict = RunsTable::Foreign;
    int got = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (got == SQLITE_OK) got = sqlite3_step(stmt);
    if (got == SQLITE_ROW) {
        got = SQLITE_OK;
        // Eight of the nine names found leaves the verdict Foreign; extra columns are not counted,
        // so they do no harm.
        if (sqlite3_column_int(stmt, 0) == 0) verdict = RunsTable::Absent;
        else if (sqlite3_column_int(stmt, 1) == int(std::size(kColumns))) verdict = RunsTable::Ours;
    }
    sqlite3_finalize(stmt);
    if (rc) *rc = got;
    return verdict;
}

// Applies the same limits to a record that damagedColumn applies to a row. If the two drift apart,
// a run could be saved and then skipped on every read.
std::string unkeepableRun(const RunRecord& run) {
    if (run.mode.empty() || run.mode.size() > size_t(kTextMaxBytes)) return "its mode id";
    if (!std::isfinite(run.value)) return "its value";
    if (run.shown.size() > size_t(kTextMaxBytes)) return "its shown value";
    if (run.endedAt < 0 || run.endedAt > kLatestEnd) return "its end time";
    if (std::llabs(run.utcOffset) > kOffsetLimit) return "its UTC offset";
    if (!std::isfinite(run.duration) || run.duration < 0) return "its duration";
    if (run.version.size() > size_t(kTextMaxBytes)) return "its version";
    return "";
}

bool bindRun(sqlite3_stmt* insert, const RunRecord& run) {
    auto bindText = [&](int at, const std::string& v) {
        // An empty string still has a non-null data pointer, so it binds as empty text and not as
        // NULL, which the NOT NULL columns would refuse.
        return sqlite3_bind_text64(insert, at, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
    };
    // Positions match ?1 to ?8 in kRunInsert; id is left out there, so SQLite assigns it. The
    // first bind that fails ends the chain, and writeRun then does not step the statement.
    return bindText(1, run.mode) && sqlite3_bind_double(insert, 2, run.value) == SQLITE_OK && bindText(3, run.shown) &&
           sqlite3_bind_int64(insert, 4, run.endedAt) == SQLITE_OK &&
           sqlite3_bind_int64(insert, 5, run.utcOffset) == SQLITE_OK &&
           sqlite3_bind_double(insert, 6, run.duration) == SQLITE_OK &&
           sqlite3_bind_int64(insert, 7, run.seeded ? 1 : 0) == SQLITE_OK && bindText(8, run.version);
}

int readRuns(sqlite3* db, const std::string& path, std::vector<RunRecord>& out, std::set<int64_t>* told) {
    if (runsTableProblem(db) != RunsTable::Ours) return SQLITE_OK;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT id, mode, value, shown, ended_at, utc_offset, duration, seeded, version "
                                "FROM runs ORDER BY ended_at, id",
                                -1, &s, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        // Set back to OK so that the loop condition holds for the next step, also after a skipped
        // row.
        rc = SQLITE_OK;
        if (const char* column = damagedColumn(s)) {
            const int64_t id = sqlite3_column_int64(s, 0);
            if (!told || told->insert(id).second)
                std::fprintf(stderr, "brindlecap: %s: run %lld of the history cannot be read (its %s); skipped\n",
                             path.c_str(), static_cast<long long>(id), column);
            continue;
        }
        // Added only once the row has passed, so out never gains a half-filled record.
        RunRecord& r = out.emplace_back();
        r.mode = text(s, 1);
        r.value = sqlite3_column_double(s, 2);
        r.shown = text(s, 3);
        r.endedAt = sqlite3_column_int64(s, 4);
        r.utcOffset = int32_t(sqlite3_column_int64(s, 5));
        r.duration = sqlite3_column_double(s, 6);
        r.seeded = sqlite3_column_int64(s, 7) != 0;
        r.version = text(s, 8);
    }
    sqlite3_finalize(s);
    // Rows read before an error stay in out: readStoredRuns clears them, while SqliteStore::runs
    // returns them.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace engine::backend
