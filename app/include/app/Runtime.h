// The desktop program around GameApp: finding its assets and data
// directory, its window loop and the reminder listing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Services.h"

// Where the assets are: next to the program (build tree) or under the
// install prefix. Returns "" and fills `tried` when none has them.
std::string findAssetsDir(const std::string& exePath, std::vector<std::string>& tried);

// Files the asset manifest lists that are not there (the game still runs;
// their sprites draw nothing).
std::vector<std::string> missingAssets(const std::string& assetsDir);

// Creates dir (and parents) and checks it can be written. Returns "" on
// success, else a one-line reason.
std::string prepareDataDir(const std::string& dir);

// The windowed main loop; returns the exit status.
int runWindowed(const CommandLine& options, const RuntimeConfig& config);
// Prints the desktop reminders, soonest first; returns the exit status.
int listReminders(const std::string& dataDir);
// Prints the runs kept in dataDir's store, the file left as it is: 0, or 1
// with a line on stderr when they cannot be read or written out.
int printHistory(const std::string& dataDir, HistoryFormat format);
