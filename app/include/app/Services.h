// The one list of services a run of the game installs around GameApp, and
// its teardown: used by the desktop program (window or headless), the demo,
// the benchmarks and the test harness, each with its own choices.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services.h"
#include "platform/java_side.h"

struct RuntimeConfig {
    std::string assetsDir, dataDir, feedUrl;
    std::optional<engine::Language> language;
    std::optional<uint32_t> seed;  // null: the system's random source
    bool mute = false, headless = false;
    // Null: the system clock.
    std::shared_ptr<engine::WallClock> clock;
    // Null: the desktop stand-in for the Java side, keeping its records in dataDir.
    std::shared_ptr<platform::JavaSide> javaSide;
    // Hears every sound the game plays (the harness records them).
    std::function<void(const engine::SoundEvent&)> onSound;
};

// Installs search paths, writable path, language, store, text, audio,
// random source, clock, feed address and the Java side. Returns what could
// not be had, one line each (the game runs without it); empty when all is in.
// Sound opens with the first sound, after the first frame: a missing device
// is said on stderr then, in the same words.
std::vector<std::string> installDesktopServices(const RuntimeConfig& config);
// Ends the run: stops transfers, drops the scenes and GameApp, and takes
// back every service installDesktopServices put in.
void shutdownDesktopServices();
// Lets work that outlives its screen (the reminder commit) finish first.
void waitForBackgroundWork();
