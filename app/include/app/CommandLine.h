// The desktop program's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/services.h"
#include "util/HistoryExport.h"

// --window's bounds: the smallest window the game lays out (it must match
// the window's own minimum) and a side no screen has.
constexpr int kWindowMinWidth = 180, kWindowMinHeight = 320, kWindowMaxSide = 16384;
// "from 180x320 to 16384x16384", as --help and --window's error say it.
std::string windowSizeRange();

struct CommandLine {
    bool help = false, version = false, fullscreen = false, mute = false, listReminders = false;
    bool verbose = false;  // the program's debug lines on stderr
    bool history = false;  // print the runs kept and exit
    HistoryFormat historyFormat = HistoryFormat::Csv;
    std::optional<engine::Language> language;
    std::string dataDir;          // "" = the default location
    int windowWidth = 0, windowHeight = 0;
    std::optional<uint32_t> seed;
    std::string feedUrl;          // "" = the built-in address
    std::string demoDir;          // non-empty: headless demo run
    std::string contactSheet;     // non-empty: write the art contact sheet there
};

struct CommandLineResult {
    std::optional<CommandLine> options;
    std::string error;  // one line, set when options is empty
};

CommandLineResult parseCommandLine(const std::vector<std::string>& args);
// Debug lines are written when --verbose is given or BRINDLECAP_VERBOSE is
// set to anything but "" or "0".
bool verboseWanted(const CommandLine& options);
std::string commandLineHelp();
// $XDG_DATA_HOME/brindlecap, else ~/.local/share/brindlecap (the home from
// $HOME or the password database); "" when there is no home to name.
std::string defaultDataDir();
