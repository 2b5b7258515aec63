// The real game booted headless for benchmarks: GameApp on an offscreen
// 1080 x 1920 view with a scratch data directory, a seeded random source and
// a wall clock that moves with the frames, driven by the headless driver
// the demo and the tests use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/HeadlessDriver.h"
#include "engine/director.h"

namespace bench {

class GameSession {
public:
    // drawEveryFrame off: only requested frames are drawn (headless runs).
    explicit GameSession(bool drawEveryFrame);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool ok() const { return ok_; }
    // One frame of dt seconds; the wall clock follows.
    void step(double dt = HeadlessDriver::kFrame) { driver_.step(dt); }
    void advance(double seconds) { driver_.advance(seconds); }
    bool advanceUntil(const std::function<bool()>& cond, double maxSeconds) {
        return driver_.advanceUntil(cond, maxSeconds);
    }
    // Taps the node's centre, then lets 0.1 s pass.
    void tap(engine::Node* node);
    bool tapButton(const std::string& imageFile);
    // Virtual seconds stepped so far.
    double virtualSeconds() const { return driver_.virtualSeconds(); }

private:
    std::string dataDir_;
    HeadlessDriver driver_;
    bool ok_ = false;
};

}  // namespace bench
