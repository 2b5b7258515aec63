// The history of finished runs: every run a result screen showed, kept one
// durable record at a time beside the settings, and read back for the
// progress screen and the export.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One finished run as kept.
struct RunRecord {
    std::string mode;       // the game mode's id
    double value = 0;       // what the rules decided: a count, or seconds
    std::string shown;      // the value as the result screen shows it
    int64_t endedAt = 0;    // Unix seconds
    int32_t utcOffset = 0;  // seconds east of UTC of the local time it ended at
    double duration = 0;    // seconds from the run's start to its end
    bool seeded = false;    // played on a seeded random source (a replay, the demo)
    std::string version;    // the program's version that played it
};

class RunHistory {
public:
    virtual ~RunHistory() = default;
    // Keeps a run; true once it is durable.
    virtual bool append(const RunRecord& run) = 0;
    // Every run kept, oldest first. A record that cannot be understood is
    // skipped (and said once); a record of a later version is read as far
    // as it is understood.
    virtual std::vector<RunRecord> runs() = 0;
};

// The installed history. Without one installed, runs are kept in memory
// for the life of the process.
RunHistory& runHistory();
void setRunHistory(std::shared_ptr<RunHistory> history);  // null: back to memory
// A history that lives only as long as the process: where no store can be had.
std::shared_ptr<RunHistory> makeMemoryRunHistory();

}  // namespace engine
