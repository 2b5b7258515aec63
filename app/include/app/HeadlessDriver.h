// Drives the running game without a window, as the demo, the benchmarks and
// the test harness all do: an offscreen view, frame steps of virtual time,
// taps and keys as a player gives them, and pictures of the frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/director.h"

class FrameClock;

class HeadlessDriver {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // With a frame clock, every frame stepped moves the wall clock too (the
    // demo, the benchmarks); without, the wall clock moves only when told.
    explicit HeadlessDriver(std::shared_ptr<FrameClock> frameClock = nullptr);

    // GameApp's view becomes an offscreen one of this size.
    static void useOffscreenView(int width, int height);
    // Library load and launch, as the platform runs them.
    static void launch();

    // One frame of dt seconds.
    void step(double dt = kFrame);
    // Whole frames; the last one takes the rest, so runs are reproducible.
    void advance(double seconds, double frame = kFrame);
    // Steps until cond holds (true) or maxSeconds have passed (false).
    bool advanceUntil(const std::function<bool()>& cond, double maxSeconds, double frame = kFrame);
    // Virtual seconds stepped so far.
    double virtualSeconds() const { return virtual_; }

    // Taps the centre of a node. False when it is not visible.
    static bool tap(engine::Node* node);
    static void tapPoint(const engine::Vec2& world);
    // Taps the visible button showing this image. False when there is none.
    static bool tapButton(const std::string& imageFile);
    static void pressKey(int keyCode);
    // Draws a frame now and writes it as PNG.
    static bool writePng(const std::string& path);

private:
    std::shared_ptr<FrameClock> clock_;
    double virtual_ = 0;
};
