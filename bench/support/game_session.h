// The real game booted headless for benchmarks: GameApp on an offscreen
// 1080 x 1920 view with a scratch data directory, a seeded random source and
// a wall clock that moves with the frames, driven like the demo player.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/director.h"

class FrameClock;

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
    void step(double dt = 1.0 / 60.0);
    void advance(double seconds);
    bool advanceUntil(const std::function<bool()>& cond, double maxSeconds);
    // Taps the node's centre, then lets 0.1 s pass.
    void tap(engine::Node* node);
    bool tapButton(const std::string& imageFile);
    // Virtual seconds stepped so far.
    double virtualSeconds() const { return virtual_; }

private:
    std::string dataDir_;
    std::shared_ptr<FrameClock> clock_;
    double virtual_ = 0;
    bool ok_ = false;
};

}  // namespace bench
