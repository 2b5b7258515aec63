/*
 * Wraps one run store in another: append copies the run, sets two fields on the copy and passes it
 * on, while runs reads the wrapped store afresh and merges in whatever it would not keep. The
 * fallback list is a member, so it lasts no longer than the object.
 */
#include "page_history.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class StampedHistory final : public engine::RunHistory {
public:
    StampedHistory(std::shared_ptr<engine::RunHistory> kept, std::string version, bool seeded,
                   std::function<void()> changed)
        : kept_(std::move(kept)), version_(std::move(version)), seeded_(seeded), changed_(std::move(changed)) {}

    bool append(const engine::RunRecord& run) override {
        engine::RunRecord stamped = run;
        stamped.version = version_;
        stamped.seeded = seeded_;
        const bool durable = kept_->append(stamped);
        // Storage that keeps nothing (said on the page) still shows this
        // visit's runs, as the game plays on with its records in memory.
        if (!durable) unkept_.push_back(stamped);
        // Called after the fallback list is filled, so a callback that reads runs() already finds
        // a refused run there.
        if (changed_) changed_();
        return durable;
    }
    std::vector<engine::RunRecord> runs() override {
        std::vector<engine::RunRecord> all = kept_->runs();
        if (unkept_.empty()) return all;
        all.insert(all.end(), unkept_.begin(), unkept_.end());
        // Stable, so on equal end times the kept run stays ahead of the unkept one: kept 10, 30
        // with unkept 20, 30 gives 10, 20, kept 30, unkept 30.
        std::stable_sort(all.begin(), all.end(),
                         [](const engine::RunRecord& a, const engine::RunRecord& b) { return a.endedAt < b.endedAt; });
        return all;
    }

private:
    std::shared_ptr<engine::RunHistory> kept_;
    std::string version_;
    bool seeded_;
    std::function<void()> changed_;
    std::vector<engine::RunRecord> unkept_;
};

}  // namespace

std::shared_ptr<engine::RunHistory> makeStampedHistory(std::shared_ptr<engine::RunHistory> kept,
                                                       std::string version, bool seeded,
                                                       std::function<void()> changed) {
    return std::make_shared<StampedHistory>(std::move(kept), std::move(version), seeded, std::move(changed));
}
