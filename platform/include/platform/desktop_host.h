// The desktop stand-in for the Java side: shares into the data directory and
// the clipboard, opens store pages in the browser, keeps reminders in a file
// and as systemd user timers, shows no ads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/java_side.h"

namespace platform {

// $HOME when it names a folder (an absolute path), else the running user's
// home in the password database; "" when neither does.
std::string homeDirectory();

// Whether a systemd timer can fall due then: its calendar runs from 1970
// to the end of kLastTimerYear (UTC).
constexpr int kLastTimerYear = 2199;
bool timerCalendarHolds(int64_t dueUnixSeconds);

// One scheduled reminder as the desktop host keeps it.
struct DesktopReminder {
    int id = 0;
    std::string key;
    int64_t dueUnixSeconds = 0;
    std::string message;
};

// The reminders kept in dataDir, in id order; none when the file is absent
// or unreadable (unreadable lines are skipped).
std::vector<DesktopReminder> readDesktopReminders(const std::string& dataDir);

// True for an address the host will hand to the browser: "https://" and a
// host, printable ASCII only.
bool isStoreAddress(const std::string& url);
// Starts xdg-open with the address as its single argument, no shell. Refuses
// (false, nothing started) anything isStoreAddress rejects; false as well
// when xdg-open cannot be started.
bool openInBrowser(const std::string& url);

// Opens a store address; tests swap in a recorder.
using AddressOpener = std::function<void(const std::string& url)>;

// Shows a notification through the desktop's notification service
// (org.freedesktop.Notifications, by notify-send). False, and nothing
// shown, when notify-send cannot be started.
bool showDesktopNotification(const std::string& title, const std::string& body);

// The folder for the user's systemd units when a user manager answers
// `systemctl --user`, else "".
std::string reachableUserUnitDir();

// How the host reaches the player; empty members take the defaults.
// What a share did, for the window to say in the game's language.
struct ShareOutcome {
    bool screenshotSaved = false;
    std::string screenshot;   // where it went, when saved
    std::string messageFile;  // the message's own copy
    bool copied = false;      // the message is on the clipboard
};

struct DesktopOutlets {
    AddressOpener openAddress;                                                 // openInBrowser
    std::function<bool(const std::string& title, const std::string& body)> notify;  // showDesktopNotification
    std::function<bool(const std::string& text)> copyText;                    // engine::setClipboardText
    // Whether a copied text stays on the clipboard once the game has closed
    // (X11 drops it with its owner unless a clipboard manager holds it); none: it does.
    std::function<bool()> clipboardOutlivesGame;
    // On-screen word of a share and of a store page asked for, whatever the
    // desktop shows besides; none: the terminal's lines only.
    std::function<void(const ShareOutcome&)> onShared;
    std::function<void(const std::string& url)> onStorePage;
    // Reminders also become systemd user timers with their units here; ""
    // keeps them in the reminders file only.
    std::string timerUnitDir;
    // With no timerUnitDir: the user's unit folder, once the timers' worker
    // has found the user manager answering (asked off the caller's thread,
    // so a slow manager never holds up the window).
    bool userTimers = false;
};

// `dataDir` holds the reminders file and the shared/ folder. By default
// store pages go to openInBrowser and reminders stay in the file.
std::shared_ptr<JavaSide> makeDesktopHost(const std::string& dataDir, AddressOpener opener = {});
std::shared_ptr<JavaSide> makeDesktopHost(const std::string& dataDir, DesktopOutlets outlets);

}  // namespace platform
