// Drives the windowed game to one screen for bench/run's idle figures, then
// measures CPU time and presents over a span of wall time and ends the
// program. Only runs when BRINDLECAP_BENCH_SCREEN names a screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/frame_loop.h"

struct GameMode;

class BenchScript {
public:
    // Null unless BRINDLECAP_BENCH_SCREEN is "menu", a mode's id such as
    // "order" (its board waiting for a tap) or "result" (a result screen
    // after its count-up);
    // BRINDLECAP_BENCH_SECONDS sets the span (default 5).
    // A value it cannot take is said in one line and sets *refused.
    static std::unique_ptr<BenchScript> fromEnvironment(bool* refused);
    ~BenchScript();
    // Called after every turn of the loop, outside the director's step.
    void afterTurn(const engine::FrameLoop& loop);
    // Prints "bench: SCREEN cpu_per_s X presents_per_s Y" once measured.
    void report(const engine::FrameLoop& loop) const;

private:
    static const GameMode* benchMode(const std::string& screen);
    static std::string describeArrival();
    enum class Stage { Settling, Playing, Waiting, Arrived, Measuring };
    BenchScript(std::string screen, double seconds) : screen_(std::move(screen)), seconds_(seconds) {}
    void arrived(const engine::FrameLoop& loop);

    std::string screen_;
    double seconds_;
    Stage stage_ = Stage::Settling;
    double stageStart_ = -1, wallStart_ = 0, cpuStart_ = 0;
    uint64_t presentsStart_ = 0;
    std::thread timer_;
};
