// The history of runs in the page's localStorage, one key per run. Two
// windows of the game on one site share that storage and finish runs on
// their own: a run is a new key that nothing else writes, so no window can
// put back a list that lacks another window's run. Nothing is cached, so a
// read sees the runs every window kept.
//
// A run's value is tab-separated: the record's format, then mode, value,
// shown, endedAt, utcOffset, duration, seeded, version. A later format may
// add fields after these; they are read as far as understood.
#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/run_history.h"
#include "engine_backend/web.h"

namespace engine::backend::web {

namespace {

// Every stored [key, value] under the prefix, as JSON, sorted by key; "[]"
// when the storage cannot be read.
EM_JS(char*, historyEntries, (const char* prefix), {
    var out = [];
    try {
        var p = UTF8ToString(prefix);
        var s = window.localStorage;
        for (var i = 0; i < s.length; ++i) {
            var k = s.key(i);
            if (k !== null && k.lastIndexOf(p, 0) === 0) {
                var v = s.getItem(k);
                if (v !== null) out.push({k: k, v: v});
            }
        }
    } catch (e) {
        out = [];
    }
    out.sort(function(a, b) { return a.k < b.k ? -1 : a.k > b.k ? 1 : 0; });
    var text = JSON.stringify(out);
    var n = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(n);
    stringToUTF8(text, ptr, n);
    return ptr;
});

// Stores the run under "<prefix><stem>-<random>", a name no other window
// picks: 0 when stored, 1 full, 2 refused (as the settings store says).
EM_JS(int, historyAdd, (const char* prefix, const char* stem, const char* value), {
    try {
        var s = window.localStorage;
        var base = UTF8ToString(prefix) + UTF8ToString(stem) + "-";
        var key;
        do {
            var r = crypto.getRandomValues(new Uint32Array(2));
            key = base + r[0].toString(16).padStart(8, '0') + (r[1] & 0xffff).toString(16).padStart(4, '0');
        } while (s.getItem(key) !== null);
        s.setItem(key, UTF8ToString(value));
        return 0;
    } catch (e) {
        var name = e && e.name;
        var full = name === 'QuotaExceededError' || name === 'NS_ERROR_DOM_QUOTA_REACHED' || (e && (e.code === 22 || e.code === 1014));
        return full ? 1 : 2;
    }
});

constexpr int kFormat = 1;
constexpr size_t kFields = 9;
// Local time is within a day of UTC everywhere.
constexpr int64_t kMaxOffset = 26 * 3600;

std::string escaped(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// The fields of a stored value, unescaped; empty when an escape is broken.
std::vector<std::string> fields(const std::string& value) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\t') {
            out.emplace_back();
        } else if (c == '\\') {
            if (++i == value.size()) return {};
            const char e = value[i];
            if (e == '\\') out.back() += '\\';
            else if (e == 't') out.back() += '\t';
            else if (e == 'n') out.back() += '\n';
            else if (e == 'r') out.back() += '\r';
            else return {};
        } else {
            out.back() += c;
        }
    }
    return out;
}

bool wholeNumber(const std::string& s, int64_t& out) {
    if (s.empty() || s.find_first_not_of("-0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = n;
    return true;
}

bool finiteNumber(const std::string& s, double& out) {
    // strtod also takes "inf", "nan", hex and leading spaces: none is a value we wrote.
    if (s.empty() || s.find_first_not_of("-+.0123456789eE") != std::string::npos) return false;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    if (*end != '\0' || !std::isfinite(d)) return false;
    out = d;
    return true;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    // The shortest form that reads back the same, as people would write it.
    for (int precision = 1; precision < 17; ++precision) {
        char shorter[32];
        std::snprintf(shorter, sizeof shorter, "%.*g", precision, v);
        if (std::strtod(shorter, nullptr) == v) return shorter;
    }
    return text;
}

bool validText(const std::string& s) { return s.find('\0') == std::string::npos; }

class LocalStorageRunHistory final : public RunHistory {
public:
    LocalStorageRunHistory(std::string prefix, std::function<void(StorageRefusal)> onRefused)
        : prefix_(std::move(prefix)), onRefused_(std::move(onRefused)) {}

    bool append(const RunRecord& run) override {
        if (!validText(run.mode) || run.mode.empty() || !validText(run.shown) || !validText(run.version) ||
            !std::isfinite(run.value) || !std::isfinite(run.duration))
            return false;
        const std::string value = std::to_string(kFormat) + '\t' + escaped(run.mode) + '\t' + number(run.value) +
                                  '\t' + escaped(run.shown) + '\t' + std::to_string(run.endedAt) + '\t' +
                                  std::to_string(run.utcOffset) + '\t' + number(run.duration) + '\t' +
                                  (run.seeded ? "1" : "0") + '\t' + escaped(run.version);
        // The end time first in the name, zero-padded, so the storage's own
        // listing reads in the order the runs were played.
        char stem[24];
        std::snprintf(stem, sizeof stem, "%012lld", static_cast<long long>(std::max<int64_t>(run.endedAt, 0)));
        const int refused = historyAdd(prefix_.c_str(), stem, value.c_str());
        if (refused != 0 && onRefused_) onRefused_(refused == 1 ? StorageRefusal::Full : StorageRefusal::Refused);
        return refused == 0;
    }

    std::vector<RunRecord> runs() override {
        char* raw = historyEntries(prefix_.c_str());
        const std::string text = raw ? raw : "[]";
        std::free(raw);
        std::vector<RunRecord> out;
        const auto doc = JsonDocument::parse(text);
        if (!doc) return out;
        doc->root().forEach([&](const JsonValue& entry) {
            const std::string key = entry.getString("k");
            RunRecord run;
            if (parse(entry.getString("v"), run)) out.push_back(std::move(run));
            else if (said_.insert(key).second)
                std::fprintf(stderr, "brindlecap: skipped a damaged run record (%s)\n", key.c_str());
        });
        // Keys sort by end time already; a hand-made key need not.
        std::stable_sort(out.begin(), out.end(),
                         [](const RunRecord& a, const RunRecord& b) { return a.endedAt < b.endedAt; });
        return out;
    }

private:
    static bool parse(const std::string& value, RunRecord& run) {
        const auto f = fields(value);
        int64_t format = 0, endedAt = 0, offset = 0;
        if (f.size() < kFields || !wholeNumber(f[0], format) || format < 1) return false;
        // This format has exactly these fields; only a later one adds more.
        if (format == kFormat && f.size() != kFields) return false;
        if (f[1].empty() || !finiteNumber(f[2], run.value) || !wholeNumber(f[4], endedAt) ||
            !wholeNumber(f[5], offset) || offset < -kMaxOffset || offset > kMaxOffset ||
            !finiteNumber(f[6], run.duration) || run.duration < 0 || (f[7] != "0" && f[7] != "1"))
            return false;
        run.mode = f[1];
        run.shown = f[3];
        run.endedAt = endedAt;
        run.utcOffset = int32_t(offset);
        run.seeded = f[7] == "1";
        run.version = f[8];
        return true;
    }

    std::string prefix_;
    std::function<void(StorageRefusal)> onRefused_;
    std::set<std::string> said_;
};

}  // namespace

std::shared_ptr<RunHistory> openLocalStorageRunHistory(const std::string& prefix,
                                                       std::function<void(StorageRefusal)> onRefused) {
    return std::make_shared<LocalStorageRunHistory>(prefix, std::move(onRefused));
}

}  // namespace engine::backend::web
