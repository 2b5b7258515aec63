// What the desktop host suites share: a wall clock stopped at a known
// instant and reading a whole file.
#pragma once

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/services.h"

namespace desktop_test {

constexpr int64_t kNow = 1706695200;  // 2024-01-31 10:00:00 UTC

class FixedClock final : public engine::WallClock {
public:
    int64_t nowMicroseconds() override { return kNow * 1000000; }
    std::tm localTime(int64_t unixSeconds) override {
        std::time_t t = std::time_t(unixSeconds);
        std::tm out{};
        gmtime_r(&t, &out);
        return out;
    }
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace desktop_test
