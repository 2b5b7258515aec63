// The runs table in the settings store's file: its shape, the insert and
// the careful read that the store and the export share.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/run_history.h"

namespace engine::backend {

constexpr const char* kRunsTableShape =
    "runs(id INTEGER PRIMARY KEY, mode TEXT NOT NULL, value REAL NOT NULL, shown TEXT NOT NULL, "
    "ended_at INTEGER NOT NULL, utc_offset INTEGER NOT NULL, duration REAL NOT NULL, seeded INTEGER NOT NULL, "
    "version TEXT NOT NULL)";
// Named columns, so a later version's added ones take their defaults.
constexpr const char* kRunInsert =
    "INSERT INTO runs(mode, value, shown, ended_at, utc_offset, duration, seeded, version) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

enum class RunsTable { Absent, Ours, Foreign };
// Ours when it has every column this version reads, whatever else a later
// version added to it. rc, when given, has the code of a read that failed.
RunsTable runsTableProblem(sqlite3* db, int* rc = nullptr);

// Why a run could never be kept ("" when it can): rows of it would read as damaged.
std::string unkeepableRun(const RunRecord& run);
bool bindRun(sqlite3_stmt* insert, const RunRecord& run);

// Appends every row that reads as a run to out, oldest first. A row that
// does not is skipped, said on stderr once per row id in told (every time
// when told is null). Returns the SQLite code that ended the read.
int readRuns(sqlite3* db, const std::string& path, std::vector<RunRecord>& out, std::set<int64_t>* told);

}  // namespace engine::backend
