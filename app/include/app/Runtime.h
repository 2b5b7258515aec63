// Wiring of the real services around GameApp for the desktop program
// (window or headless), shared by main() and the demo.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"

// Where the assets are: next to the program (build tree) or under the
// install prefix. Returns "" and fills `tried` when none has them.
std::string findAssetsDir(const std::string& exePath, std::vector<std::string>& tried);

// Files the asset manifest lists that are not there (the game still runs;
// their sprites draw nothing).
std::vector<std::string> missingAssets(const std::string& assetsDir);

// Creates dir (and parents) and checks it can be written. Returns "" on
// success, else a one-line reason.
std::string prepareDataDir(const std::string& dir);

struct RuntimeConfig {
    std::string assetsDir, dataDir, feedUrl;
    std::optional<engine::Language> language;
    std::optional<uint32_t> seed;
    bool mute = false, headless = false;
};

// Installs search paths, writable path, store, audio, text, HTTP, random
// source and the desktop Java side. Returns "" or a one-line error.
std::string installDesktopServices(const RuntimeConfig& config);
void shutdownDesktopServices();
// Lets work that outlives its screen (the reminder commit) finish first.
void waitForBackgroundWork();

// The windowed main loop; returns the exit status.
int runWindowed(const CommandLine& options, const RuntimeConfig& config);
// Prints the desktop reminders, soonest first; returns the exit status.
int listReminders(const std::string& dataDir);
