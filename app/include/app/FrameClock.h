// A wall clock that moves only with the frames a headless run steps, so
// reminders and the promotion cache see the same times on every run.
#pragma once

#include <cstdint>
#include <ctime>

#include "engine/services.h"

class FrameClock : public engine::WallClock {
public:
    int64_t nowMicroseconds() override { return micros; }
    std::tm localTime(int64_t unixSeconds) override {
        std::time_t t = std::time_t(unixSeconds);
        std::tm out{};
        gmtime_r(&t, &out);
        return out;
    }
    void advance(double seconds) { micros += int64_t(seconds * 1e6); }
    int64_t micros = int64_t(1767225600) * 1000000;  // 2026-01-01 00:00 UTC
};
