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
        if (changed_) changed_();
        return durable;
    }
    std::vector<engine::RunRecord> runs() override {
        std::vector<engine::RunRecord> all = kept_->runs();
        if (unkept_.empty()) return all;
        all.insert(all.end(), unkept_.begin(), unkept_.end());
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

// Quoted when it holds a comma, a quote or a line break, quotes doubled.
std::string csvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string number(double v) {
    for (int precision = 1; precision < 17; ++precision) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", precision, v);
        if (std::strtod(text, nullptr) == v) return text;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string localTime(int64_t endedAt, int32_t offset) {
    const time_t local = time_t(endedAt + offset);
    std::tm t{};
    gmtime_r(&local, &t);
    const int32_t a = offset < 0 ? -offset : offset;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, offset < 0 ? '-' : '+', int(a / 3600),
                  int(a % 3600 / 60));
    return text;
}

}  // namespace

std::shared_ptr<engine::RunHistory> makeStampedHistory(std::shared_ptr<engine::RunHistory> kept,
                                                       std::string version, bool seeded,
                                                       std::function<void()> changed) {
    return std::make_shared<StampedHistory>(std::move(kept), std::move(version), seeded, std::move(changed));
}

std::string historyCsv(const std::vector<engine::RunRecord>& runs) {
    std::string out = "mode,value,shown,ended_at,duration,seeded,version\n";
    for (const engine::RunRecord& run : runs) {
        out += csvField(run.mode) + ',' + number(run.value) + ',' + csvField(run.shown) + ',' +
               localTime(run.endedAt, run.utcOffset) + ',' + number(run.duration) + ',' +
               (run.seeded ? "true" : "false") + ',' + csvField(run.version) + '\n';
    }
    return out;
}
