// Boots the real game headless (offscreen drawing, a temporary data
// directory, a chosen language) with the services every run installs,
// drives it through the headless driver (virtual time, taps and keys), and
// lets a test read what a player would see and hear.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/services.h"
#include "engine/sprite.h"
#include "app/FrameClock.h"
#include "app/HeadlessDriver.h"
#include "recording_java_side.h"
#include "scenes/GameMode.h"

namespace harness {

// Replays a fixed list of values (cycling), or a seeded sequence.
class FixedRandom : public engine::RandomSource {
public:
    explicit FixedRandom(std::vector<uint32_t> values) : values_(std::move(values)) {}
    uint32_t next() override {
        if (values_.empty()) return 0;
        uint32_t v = values_[pos_ % values_.size()];
        ++pos_;
        return v;
    }
    size_t drawn() const { return pos_; }

private:
    std::vector<uint32_t> values_;
    size_t pos_ = 0;
};

// A wall clock that moves only when told; the harness's follows $TZ.
using FixedClock = ::FrameClock;

struct HarnessOptions {
    engine::Language language = engine::Language::English;
    int width = 1080, height = 1920;
    std::optional<uint32_t> seed = 1;   // null: the system's arc4random
    int64_t clockStart = 1706695200;     // 2024-01-31 10:00:00 UTC
    std::string dataDir;                 // "" = a fresh temporary directory
    bool launch = true;                  // run the launch sequence at once
};

// A 360 x 640 screen: software drawing costs grow with the pixels, and the
// play tests need the rules, not the full-size picture.
HarnessOptions smallScreen(engine::Language language = engine::Language::English);
// The first-launch defaults plus an installed version "1.0" (not yet rated).
void freshInstall();

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Library load and launch, as the platform would run them.
    void launch();
    // Steps the director through `seconds` of virtual time; the wall clock
    // moves only when a test moves it.
    void advance(double seconds, double frame = HeadlessDriver::kFrame) { driver_.advance(seconds, frame); }
    // Steps until cond holds (true) or maxSeconds have passed (false).
    bool advanceUntil(const std::function<bool()>& cond, double maxSeconds, double frame = HeadlessDriver::kFrame) {
        return driver_.advanceUntil(cond, maxSeconds, frame);
    }
    // Taps the centre of a node (world space). False when it is not visible.
    bool tap(engine::Node* node) { return HeadlessDriver::tap(node); }
    void tapPoint(const engine::Vec2& world) { HeadlessDriver::tapPoint(world); }
    void pressKey(int keyCode) { HeadlessDriver::pressKey(keyCode); }
    void background();
    void foreground();

    engine::Scene* scene() const;
    // Depth-first, drawing order, over the running scene.
    std::vector<engine::Node*> findAll(const std::function<bool(engine::Node*)>& pred) const;
    template <class T>
    T* find() const {
        auto all = findAll([](engine::Node* n) { return dynamic_cast<T*>(n) != nullptr; });
        return all.empty() ? nullptr : static_cast<T*>(all.front());
    }
    template <class T>
    std::vector<T*> findAllOf() const {
        std::vector<T*> out;
        for (auto* n : findAll([](engine::Node* n) { return dynamic_cast<T*>(n) != nullptr; }))
            out.push_back(static_cast<T*>(n));
        return out;
    }
    // Sprites currently visible in the tree with this texture file.
    std::vector<engine::Sprite*> visibleSprites(const std::string& textureFile) const;
    // Text of every label visible in the tree with non-zero opacity.
    std::vector<std::string> visibleTexts() const;
    // The menu item whose normal image shows this file and is visible.
    engine::MenuItemSprite* button(const std::string& imageFile) const;
    // Whether a node, its ancestors included, would be seen (visible, opaque > 0).
    static bool isShown(const engine::Node* node);

    // Sounds heard since the start (or the last clearSounds).
    const std::vector<engine::SoundEvent>& sounds() const { return sounds_; }
    std::vector<std::string> effects() const;
    void clearSounds() { sounds_.clear(); }
    RecordingJavaSide& java() { return *java_; }
    FixedClock& clock() { return *clock_; }
    const std::string& dataDir() const { return dataDir_; }
    // Draws a frame and writes it as PNG.
    bool renderPng(const std::string& path) { return HeadlessDriver::writePng(path); }

private:
    HarnessOptions options_;
    HeadlessDriver driver_;
    std::string dataDir_;
    bool ownsDataDir_ = false;
    std::shared_ptr<RecordingJavaSide> java_;
    std::shared_ptr<FixedClock> clock_;
    std::vector<engine::SoundEvent> sounds_;
};

// A game mode's scripted player driving a harness: its moves go through
// the harness's virtual time and taps; its shots are noted by name.
class ScriptPlayer : public ModePlayer {
public:
    explicit ScriptPlayer(Harness& h) : h_(h) {}
    void advance(double seconds) override { h_.advance(seconds); }
    bool advanceUntil(const std::function<bool()>& cond, double maxSeconds) override {
        return h_.advanceUntil(cond, maxSeconds);
    }
    // A tap on something not shown is a fault of the script.
    void tap(engine::Node* node) override;
    void shot(const std::string& name) override {
        shots.push_back(name);
        if (onShot) onShot(name);
    }
    // Looks at the screen at each shot, as the demo's picture would show it.
    std::function<void(const std::string&)> onShot;
    void fail(const std::string& what) override;
    // The cells tapped, as indices into the mode's probed cells (-1: none of them).
    std::vector<int> tappedCells(const ProbeState& board) const;
    std::vector<std::string> shots;
    std::vector<const engine::Node*> taps;

private:
    Harness& h_;
};

}  // namespace harness
