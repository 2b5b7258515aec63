// Parsing of the desktop program's options; every bad value is one clear line.
#include "app/CommandLine.h"

#include <cstdlib>
#include <limits>

#include "platform/desktop_host.h"

namespace {

// Takes plain decimal digits only: a sign, a space or an empty string gives false, and out is
// written only on success. Leading zeros count towards the ten characters allowed.
bool parseUint32(const std::string& text, uint32_t& out) {
    // Ten digits are enough for 4294967295 and keep the sum below far from overflowing 64 bits:
    // the largest it can reach is 9999999999.
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
    }
    // Ten digits can still be too many for 32 bits: 4294967296 gets this far and is refused here,
    // before the cast would wrap it to 0.
    if (v > std::numeric_limits<uint32_t>::max()) return false;
    out = uint32_t(v);
    return true;
}

// Splits at the first lower-case x, so 540x960 gives 540 and 960, while 540x960x2 fails because
// its second part, 960x2, is not all digits. w and h keep their old values unless both sides pass.
bool parseWindow(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    uint32_t a = 0, b = 0;
    if (!parseUint32(text.substr(0, x), a) || !parseUint32(text.substr(x + 1), b)) return false;
    // Compared while still unsigned, so a huge number is refused before the casts to int. Both
    // bounds are inclusive, and each side has its own minimum: 180x320 passes, 320x180 does not.
    if (a < uint32_t(kWindowMinWidth) || b < uint32_t(kWindowMinHeight) || a > uint32_t(kWindowMaxSide) ||
        b > uint32_t(kWindowMaxSide))
        return false;
    w = int(a);
    h = int(b);
    return true;
}

// Matches the whole code, case included: "zh" or "EN" gives nullopt, which parseCommandLine turns
// into an error. The accepted codes are also spelled out in the help text and in two error
// messages, so a new language has to be added there too.
std::optional<engine::Language> parseLanguage(const std::string& text) {
    if (text == "en") return engine::Language::English;
    if (text == "ja") return engine::Language::Japanese;
    if (text == "zh-Hans") return engine::Language::ChineseSimplified;
    if (text == "zh-Hant") return engine::Language::ChineseTraditional;
    return std::nullopt;
}

}  // namespace

std::string windowSizeRange() {
    return "from " + std::to_string(kWindowMinWidth) + "x" + std::to_string(kWindowMinHeight) + " to " +
           std::to_string(kWindowMaxSide) + "x" + std::to_string(kWindowMaxSide);
}

std::string commandLineHelp() {
    return "Usage: brindlecap [options]\n"
           "A memory-training game: Order, Position and Matrix.\n"
           "\n"
           "Options:\n"
           "  --lang LANG        text language: en, ja, zh-Hans or zh-Hant (default: from the locale)\n"
           "  --data-dir DIR     where settings, records and screenshots live\n"
           "                     (default: $XDG_DATA_HOME/brindlecap or ~/.local/share/brindlecap)\n"
           "  --window WxH       window size in points, " + windowSizeRange() + ", e.g. 540x960;\n"
           "                     the game stays 9:16 inside it\n"
           "                     (default: fits the screen; F11 or Alt+Enter toggles full screen)\n"
           "  --fullscreen       start in full screen\n"
           "  --seed N           replay every random draw from seed N (0 to 4294967295)\n"
           "  --feed-url URL     promotion feed address (http or https)\n"
           "  --mute             no music and no sound effects output\n"
           "  --verbose          write the program's debug lines to stderr (as BRINDLECAP_VERBOSE=1 does)\n"
           "  --reminders        list the scheduled reminders and exit\n"
           "  --history          print every run kept, oldest first, with a header row, and exit\n"
           "                     (columns: mode, value, shown, ended in ISO 8601 with its UTC offset,\n"
           "                     duration in seconds, seeded, version)\n"
           "  --history-format F\n"
           "                     the format --history prints: csv (the default), tsv or json\n"
           "  --demo DIR         play through every screen headless, write one PNG each to DIR, exit\n"
           "  --contact-sheet F  write one PNG showing every image and sprite factory product, exit\n"
           "  --version          print the version and exit\n"
           "  --help             show this help and exit\n"
           "\n"
           "Keys: arrows move the focus, Enter or Space taps, Escape or Backspace goes back.\n"
           "Game controller: the D-pad or the left stick moves the focus, A or Start taps, B goes back.\n";
}

// The option alone is enough. Otherwise any non-empty value of the variable except exactly "0"
// counts, so "false" turns the lines on as well.
bool verboseWanted(const CommandLine& options) {
    const char* env = std::getenv("BRINDLECAP_VERBOSE");
    return options.verbose || (env && *env && std::string(env) != "0");
}

std::string defaultDataDir() {
    // Only an absolute path is taken. An empty or relative value falls through to the home
    // directory, so the data never depends on the directory the program was started from.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/brindlecap";
#ifdef __EMSCRIPTEN__
    return "";  // the page keeps its data in the browser's storage
#else
    const std::string home = platform::homeDirectory();
    // Without this check an empty home would yield /.local/share/brindlecap, a path at the file
    // system's root.
    return home.empty() ? "" : home + "/.local/share/brindlecap";
#endif
}

// Every element is read as an option, so args must not hold the program's name. The first bad one
// ends the parse with its error, even after --help; when an option is repeated, the last one wins.
CommandLineResult parseCommandLine(const std::vector<std::string>& args) {
    CommandLine o;
    bool formatGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the next argument whatever it looks like: "--lang --mute" reports an unknown
        // language '--mute'. Advancing i here keeps the loop from reading the value as an option,
        // and a still refers to the option itself.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--mute") o.mute = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--reminders") o.listReminders = true;
        else if (a == "--history") o.history = true;
        else if (a == "--history-format") {
            std::optional<HistoryFormat> format;
            if (!value(v) || !(format = parseHistoryFormat(v)))
                return {std::nullopt, "--history-format: expected csv, tsv or json"};
            o.historyFormat = *format;
            formatGiven = true;
        }
        else if (a == "--lang") {
            if (!value(v)) return {std::nullopt, "--lang needs a value: en, ja, zh-Hans or zh-Hant"};
            o.language = parseLanguage(v);
            if (!o.language) return {std::nullopt, "--lang: unknown language '" + v + "' (use en, ja, zh-Hans or zh-Hant)"};
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return {std::nullopt, "--data-dir needs a directory"};
            o.dataDir = v;
        } else if (a == "--window") {
            if (!value(v) || !parseWindow(v, o.windowWidth, o.windowHeight))
                return {std::nullopt, "--window: expected WIDTHxHEIGHT " + windowSizeRange() + ", e.g. 540x960"};
        } else if (a == "--seed") {
            uint32_t s = 0;
            if (!value(v) || !parseUint32(v, s)) return {std::nullopt, "--seed: expected a whole number from 0 to 4294967295"};
            // Optional rather than a plain number, because 0 is a valid seed and must differ from
            // no seed given.
            o.seed = s;
        } else if (a == "--feed-url") {
            // rfind with position 0 can match only at the very start, so this is a prefix test,
            // and a case-sensitive one.
            if (!value(v) || (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0))
                return {std::nullopt, "--feed-url: expected an http:// or https:// address"};
            o.feedUrl = v;
        } else if (a == "--demo") {
            if (!value(v) || v.empty()) return {std::nullopt, "--demo needs an output directory"};
            o.demoDir = v;
        } else if (a == "--contact-sheet") {
            // The length test comes first because size() - 4 would wrap round on a shorter string.
            // It also asks for at least one character before the suffix: a.png passes, .png alone
            // does not.
            if (!value(v) || v.size() < 5 || v.compare(v.size() - 4, 4, ".png") != 0)
                return {std::nullopt, "--contact-sheet needs a file name ending in .png"};
            o.contactSheet = v;
        } else {
            return {std::nullopt, "unknown option '" + a + "' (see --help)"};
        }
    }
    // Checked after the loop so that the two options may come in either order. formatGiven is
    // needed because historyFormat already starts as Csv, which looks the same as an explicit csv.
    if (formatGiven && !o.history) return {std::nullopt, "--history-format goes with --history"};
    return {o, ""};
}
