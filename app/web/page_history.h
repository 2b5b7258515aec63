// The page's history of runs: kept in the site's storage, stamped as the
// desktop stamps its runs (the CSV download is the desktop export's own
// formatter, util/HistoryExport.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/run_history.h"

// Wraps `kept` so that each run is stamped with `version` and `seeded`, and
// `changed` runs after every append. A run `kept` refuses stays in memory
// and is read back with the kept ones for the rest of the visit.
std::shared_ptr<engine::RunHistory> makeStampedHistory(std::shared_ptr<engine::RunHistory> kept,
                                                       std::string version, bool seeded,
                                                       std::function<void()> changed);

