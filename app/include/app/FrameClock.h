// A wall clock that moves only when told: by the headless driver with every
// frame it steps (the demo, the benchmarks), or by a test that sets it. The
// same times come back on every run.
#pragma once

#include <cstdint>
#include <ctime>

#include "engine/services.h"

class FrameClock : public engine::WallClock {
public:
    // Local time in UTC keeps pictures the same on every machine; tests of
    // the calendar ask for the zone in $TZ.
    enum class Zone { Utc, FromTz };
    explicit FrameClock(int64_t unixSeconds = 1767225600 /* 2026-01-01 00:00 UTC */, Zone zone = Zone::Utc)
        : micros_(unixSeconds * 1000000), zone_(zone) {}

    int64_t nowMicroseconds() override { return micros_; }
    std::tm localTime(int64_t unixSeconds) override {
        std::time_t t = std::time_t(unixSeconds);
        std::tm out{};
        if (zone_ == Zone::Utc) gmtime_r(&t, &out);
        else localtime_r(&t, &out);
        return out;
    }
    void set(int64_t unixSeconds) { micros_ = unixSeconds * 1000000; }
    void advance(double seconds) { micros_ += int64_t(seconds * 1e6); }

private:
    int64_t micros_;
    Zone zone_;
};
