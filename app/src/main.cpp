// The desktop program: parse the command line, then play in a window,
// run the headless demo, or list the reminders.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ContactSheet.h"
#include "app/DataDirLock.h"
#include "app/Demo.h"
#include "app/Runtime.h"
#include "engine_backend/backend.h"

int main(int argc, char** argv) {
    // A reader that went away (`brindlecap ... | head -1`) must not end the
    // game in the middle of a share: the write fails instead, and what it
    // said is in the shared folder and the notification as well.
    std::signal(SIGPIPE, SIG_IGN);
    // An ignored SIGCHLD, inherited from a launcher, would reap the helpers
    // (systemctl, notify-send) before their status could be read.
    std::signal(SIGCHLD, SIG_DFL);
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = parseCommandLine(args);
    if (!parsed.options) {
        std::fprintf(stderr, "brindlecap: %s\n", parsed.error.c_str());
        return 2;
    }
    const CommandLine& o = *parsed.options;
    if (o.help) {
        std::fputs(commandLineHelp().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("brindlecap %s\n", BRINDLE_VERSION);
        return 0;
    }

    RuntimeConfig config;
    config.dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    if (config.dataDir.empty()) {
        std::fprintf(stderr, "brindlecap: no home folder to keep the records in: HOME is not set and the password "
                             "database names none (set HOME or XDG_DATA_HOME, or choose --data-dir)\n");
        return 1;
    }
    // Named as the player gave it, so the fix is plain.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string origin = !o.dataDir.empty()                ? "--data-dir " + config.dataDir
                               : xdg && *xdg == '/'              ? "the data directory " + config.dataDir + " (from XDG_DATA_HOME)"
                                                                 : "the data directory " + config.dataDir + " (in the home folder)";
    if (o.listReminders) return listReminders(config.dataDir);
    if (o.history) return printHistory(config.dataDir, o.historyFormat);

    std::vector<std::string> tried;
    config.assetsDir = findAssetsDir(argv[0], tried);
    if (config.assetsDir.empty()) {
        std::fprintf(stderr, "brindlecap: cannot find the game's assets; looked in:\n");
        for (auto& t : tried) std::fprintf(stderr, "  %s\n", t.c_str());
        return 1;
    }
    for (auto& name : missingAssets(config.assetsDir))
        std::fprintf(stderr, "brindlecap: missing asset %s/%s (it will not be shown or heard)\n", config.assetsDir.c_str(), name.c_str());
    if (auto err = prepareDataDir(config.dataDir); !err.empty()) {
        std::fprintf(stderr, "brindlecap: %s: %s\n", origin.c_str(), err.c_str());
        return 2;
    }
    config.feedUrl = o.feedUrl;
    config.language = o.language;
    config.seed = o.seed;
    config.mute = o.mute;

    if (!o.demoDir.empty()) return runDemo(o, config);
    if (!o.contactSheet.empty()) return runContactSheet(o.contactSheet, config);
    DataDirLock lock(config.dataDir);
    if (lock.otherHolder()) {
        std::fprintf(stderr, "brindlecap: already running with this data directory (%s)\n", config.dataDir.c_str());
        return 2;
    }
    if (!lock.held()) {
        std::fprintf(stderr, "brindlecap: cannot take the lock %s: %s (remove it or choose another --data-dir)\n",
                     lock.path().c_str(), lock.problem().c_str());
        return 1;
    }
    // A settings file left unopenable (after a run with sudo, say) is not
    // the player's to lose: say what to do instead of playing on defaults.
    if (auto why = engine::backend::storeAccessProblem(config.dataDir + "/settings.db"); !why.empty()) {
        std::fprintf(stderr, "brindlecap: cannot open %s (give it back to your user, or choose another --data-dir)\n",
                     why.c_str());
        return 1;
    }
    return runWindowed(o, config);
}
