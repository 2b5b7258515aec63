// The desktop program: its assets and data directory, its window loop and
// the reminder listing.
#include "app/Runtime.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/BenchScript.h"
#include "app/GameApp.h"
#include "app/ReminderList.h"
#include "app/WindowIcon.h"
#include "engine/focus.h"
#include "engine/frame_loop.h"
#include "engine_backend/backend.h"
#include "platform/desktop_host.h"
#include "platform/java_side.h"

namespace fs = std::filesystem;

static_assert(kWindowMinWidth == engine::backend::kMinWindowWidth && kWindowMinHeight == engine::backend::kMinWindowHeight,
              "--window must refuse what the window would silently enlarge");

namespace {
// A hook for bench/run's start-up measurement: end after N frames.
long framesFromEnv(const char* name) {
    // Unset, unparsable and negative values all give 0, which the window loop takes as no limit.
    const char* v = std::getenv(name);
    return v ? std::max(0L, std::strtol(v, nullptr, 10)) : 0;
}
}  // namespace

// Looks beside the running program, then in its parent folder, then under share. For
// /usr/bin/brindlecap that means /usr/bin/assets, /usr/assets and /usr/share/brindlecap/assets.
// Each path looked at is added to tried, which the caller prints when the result is empty.
std::string findAssetsDir(const std::string& exePath, std::vector<std::string>& tried) {
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(exePath), ec);
    // The kernel's link names the real binary even when the program was started by bare name
    // through PATH, where exePath would resolve against the current folder. Without /proc the
    // given path has to do.
    if (fs::exists("/proc/self/exe")) exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path dir = exe.parent_path();
    std::vector<fs::path> candidates = {dir / "assets", dir / ".." / "assets",
                                        dir / ".." / "share" / "brindlecap" / "assets"};
    for (auto& c : candidates) {
        fs::path p = c.lexically_normal();
        tried.push_back(p.string());
        // Two known files must be there, so an unrelated folder that happens to be called assets
        // is passed over.
        if (fs::exists(p / "en.lproj" / "Localizable.strings") && fs::exists(p / "fonts/msyh.ttf"))
            return p.string();
    }
    return "";
}

// Returns the manifest's names that do not exist under assetsDir, one name per line and blank
// lines skipped. When the manifest cannot be opened the loop never runs and the list is empty.
std::vector<std::string> missingAssets(const std::string& assetsDir) {
    std::vector<std::string> missing;
    std::ifstream manifest(fs::path(assetsDir) / "MANIFEST");
    std::string name;
    while (std::getline(manifest, name))
        if (!name.empty() && !fs::exists(fs::path(assetsDir) / name)) missing.push_back(name);
    return missing;
}

// Returns an empty string when the folder can be used, otherwise the reason, worded to follow the
// folder's name in the caller's message. The folder is created first, so the later checks also
// cover one made just now.
std::string prepareDataDir(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot create it (" + ec.message() + ")";
    if (!fs::is_directory(dir)) return "it is not a directory";
    // Run as root (sudo -E, say) on a player's folder, the game would leave
    // files there the player cannot change or remove.
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0 && st.st_uid != ::geteuid())
        return "it belongs to another user (uid " + std::to_string(st.st_uid) +
               "): give it back to your user, or choose another --data-dir";
    // Making or removing a file in a folder takes both write and search permission on it.
    if (access(dir.c_str(), W_OK | X_OK) != 0) return "it cannot be written";
    if (auto why = engine::backend::storePathProblem(dir + "/settings.db"); !why.empty()) return why;
    return "";
}

// The order matters: services are installed before the game launches, the view factory is set
// before applicationDidFinishLaunching calls it, and brindlecapLibraryLoad creates the GameApp
// that the calls after it dereference.
int runWindowed(const CommandLine& options, const RuntimeConfig& config) {
    // A window nobody sees would run for ever: without a display, say so.
    if (!engine::backend::initDisplayVideo()) {
        const std::string why = engine::backend::videoFailureReason();
        const std::string because = why.empty() ? "" : ": " + why;
        if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) {
            std::fprintf(stderr, "brindlecap: cannot open a window on SDL_VIDEODRIVER=%s%s\n", driver, because.c_str());
            return 1;
        }
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // A variable set to an empty string counts as unset. When both name a display, the message
        // gives DISPLAY.
        if ((display && *display) || (wayland && *wayland)) {
            // A display is named: the advice to name one would mislead.
            std::fprintf(stderr, "brindlecap: cannot open a window on %s=%s%s\n", display && *display ? "DISPLAY" : "WAYLAND_DISPLAY",
                         display && *display ? display : wayland, because.c_str());
            return 2;
        }
        std::fprintf(stderr, "no display: set DISPLAY, or run `brindlecap --demo DIR` headless\n");
        return 2;
    }
    // These problems are only reported; the game goes on without the service concerned.
    for (const auto& problem : installDesktopServices(config)) std::fprintf(stderr, "brindlecap: %s\n", problem.c_str());
    engine::backend::setDisplayLostHandler([] {
        std::fputs("brindlecap: lost the display\n", stderr);
        // Closed as a quit closes it: a write held back is written now.
        engine::setKeyValueStore(nullptr);
    });

    engine::backend::WindowConfig window;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    window.fullscreen = options.fullscreen;
    window.iconPng = kWindowIconPng;
    window.iconPngSize = kWindowIconPngSize;
    // The app is looked up at each call instead of being captured, because brindlecapUnload
    // destroys it during teardown and the lookup then gives null.
    window.onBackground = [] { if (auto* app = brindlecapApp()) app->applicationDidEnterBackground(); };
    window.onForeground = [] { if (auto* app = brindlecapApp()) app->applicationWillEnterForeground(); };
    // The window settings are captured by value because the factory is kept in a static that
    // outlives this function; each call then titles its own copy.
    GameApp::setViewFactory([window](const std::string& name) {
        auto config = window;
        config.title = name;
        return engine::backend::makeWindowView(config);
    });

    // Set before brindlecapLibraryLoad, which prints its debug line only when this is on.
    setDebugLines(verboseWanted(options));

    // A bench run asked for wrongly ends here, before a window opens, rather
    // than playing on unmeasured.
    bool benchRefused = false;
    auto bench = BenchScript::fromEnvironment(&benchRefused);
    if (benchRefused) {
        shutdownDesktopServices();
        engine::backend::shutdownVideo();
        return 2;
    }

    brindlecapLibraryLoad();
    keyboardFocus().setBackKeysPressBackButton(true);
    brindlecapApp()->initGLContextAttrs();
    brindlecapApp()->applicationDidFinishLaunching();
    auto& director = engine::Director::instance();
    // applicationDidFinishLaunching returns true with or without a view, so a window that could
    // not be made is noticed only here.
    if (!director.getView()) {
        std::fprintf(stderr, "brindlecap: cannot create the game window\n");
        shutdownDesktopServices();
        return 1;
    }

    const long exitAfter = framesFromEnv("BRINDLECAP_EXIT_AFTER_FRAMES");
    long turns = 0;
    engine::FrameLoop loop;
    while (loop.turn()) {
        ++turns;
        // Counted after the turn: with a limit of 3 the loop ends in its third pass, without
        // waiting for another frame.
        if (exitAfter > 0 && turns >= exitAfter) break;
        if (bench) bench->afterTurn(loop);
        loop.wait();
    }
    if (bench) bench->report(loop);
    // Reminder commits still running must finish while the store and the Java side are installed;
    // shutdownDesktopServices clears both.
    waitForBackgroundWork();
    shutdownDesktopServices();
    engine::backend::shutdownVideo();
    // Asked to end by a signal: said the way a shell expects.
    const int signo = engine::backend::quitSignal();
    // Signal 15 gives 143; no signal gives 0.
    return signo ? 128 + signo : 0;
}

int printHistory(const std::string& dataDir, HistoryFormat format) {
    auto stored = engine::backend::readStoredRuns(dataDir + "/settings.db");
    if (!stored.problem.empty()) {
        std::fprintf(stderr, "brindlecap: cannot read the history: %s\n", stored.problem.c_str());
        return 1;
    }
    const std::string text = formatHistory(stored.runs, format);
    // Output may sit in stdio's buffer, so a full disk can show up only at the flush. Since main
    // ignores SIGPIPE, a reader that went away also ends here as a failed write and exit code 1.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "brindlecap: cannot write the history: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

int listReminders(const std::string& dataDir) {
    auto reminders = platform::readDesktopReminders(dataDir);
    // Asked only when there is something to show.
    const bool reachable = reminders.empty() || !platform::reachableUserUnitDir().empty();
    // Whether the timers can be reached is worked out above, before the move gives the list away.
    std::fputs(formatReminderList(std::move(reminders), reachable).c_str(), stdout);
    return 0;
}
