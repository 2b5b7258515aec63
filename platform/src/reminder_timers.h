// Reminders scheduled with the user's own service manager: one systemd user
// timer and service per reminder id, whose service shows the message with
// notify-send. Private to the platform library.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// $XDG_CONFIG_HOME/systemd/user, else ~/.config/systemd/user; "" when
// neither variable names an absolute folder.
std::string userUnitDir();

// Whether `systemctl --user` reaches a running user manager.
bool userSystemdReachable();

// The message as one double-quoted ExecStart= word: quotes, backslashes
// and control characters escaped, '%' and '$' doubled so systemd takes them
// literally, bytes that are not UTF-8 written as \xNN, NUL left out.
std::string quoteForUnitFile(const std::string& text);

// The text of the two unit files. `notifySend` is the program the service
// runs. The due time is written in UTC; "" when it has no calendar date
// systemd accepts.
std::string reminderTimerUnit(int id, int64_t dueUnixSeconds);
std::string reminderServiceUnit(int id, const std::string& message, const std::string& notifySend);

// "brindlecap-reminder-ID.timer" / ".service".
std::string reminderUnitName(int id, const char* suffix);

// Writes and removes the unit files at once; the systemctl calls that load,
// start and stop them run on a worker of its own, gathered so that many
// changes cost one reload. With probeFirst the worker first asks whether a
// user manager answers; changes made meanwhile wait for the answer (their
// unit files too) and are dropped when none answers: the reminders file
// still has them. The destructor gives the worker about a second to hand
// over what is left, then kills the call in flight; what was not handed
// over is kept on file in the unit folder, said on stderr, and handed over
// first by the next launch.
class ReminderTimers {
public:
    explicit ReminderTimers(std::string unitDir, bool probeFirst = false);
    ~ReminderTimers();
    ReminderTimers(const ReminderTimers&) = delete;
    ReminderTimers& operator=(const ReminderTimers&) = delete;

    // Replaces any timer of that id. False when the files could not be
    // written, or no user manager answered the probe.
    bool schedule(int id, int64_t dueUnixSeconds, const std::string& message);
    void cancel(int id);
    // Waits until the probe has answered and every change so far has been
    // handed to systemctl.
    void flush();

private:
    enum class Probe { Asking, Answered, NoManager };
    struct Change {
        bool active;
        int64_t due;
        std::string message;
    };
    void run();
    void handOver();
    // Caller holds filesMutex_.
    bool writeUnits(int id, int64_t due, const std::string& message);
    void removeUnits(int id);
    void request(int id, bool active);

    const std::string dir_;
    // Held around unit file changes, before mutex_, so that changes made
    // while the probe ran are written before any later one.
    std::mutex filesMutex_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    Probe probe_;
    std::map<int, Change> held_;   // made while the probe runs
    std::map<int, bool> pending_;  // id -> started (true) or stopped
    bool busy_ = false, stopping_ = false;
    std::map<int, bool> unsent_;  // what the quit cut off, for the next start
    bool resent_ = false;         // pending_ holds what the last quit cut off
    std::atomic<bool> abandon_{false};
    // Ready when the worker has returned: nothing to forget to signal.
    std::future<void> worker_;
};

}  // namespace platform
