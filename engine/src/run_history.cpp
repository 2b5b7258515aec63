// The history holder and the in-memory history.
#include "engine/run_history.h"

#include <mutex>

namespace engine {
namespace {

class MemoryRunHistory final : public RunHistory {
public:
    bool append(const RunRecord& run) override {
        std::lock_guard lock(mutex_);
        runs_.push_back(run);
        // Kept, but not durable.
        return false;
    }
    // Returns a copy made under the lock, in append order, so later appends don't change the
    // caller's list.
    std::vector<RunRecord> runs() override {
        std::lock_guard lock(mutex_);
        return runs_;
    }

private:
    std::mutex mutex_;
    std::vector<RunRecord> runs_;
};

// Guards which history is installed, not its records; the in-memory history locks those itself.
std::mutex holderMutex;
// Callers hold holderMutex, as the reference exposes the shared pointer itself.
std::shared_ptr<RunHistory>& installed() {
    static std::shared_ptr<RunHistory> history = makeMemoryRunHistory();
    return history;
}

}  // namespace

std::shared_ptr<RunHistory> makeMemoryRunHistory() { return std::make_shared<MemoryRunHistory>(); }

RunHistory& runHistory() {
    std::lock_guard lock(holderMutex);
    return *installed();
}

void setRunHistory(std::shared_ptr<RunHistory> history) {
    std::lock_guard lock(holderMutex);
    // Null installs a fresh, empty in-memory history, so runHistory() always has an object to
    // dereference.
    installed() = history ? std::move(history) : makeMemoryRunHistory();
}

}  // namespace engine
