// Reminders scheduled with the user's own service manager: one systemd user
// timer and service per reminder id, whose service shows the message with
// notify-send. Private to the platform library.
#pragma once

#include <condition_variable>
#include <cstdint>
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
// changes cost one reload. The destructor waits for the calls in flight.
class ReminderTimers {
public:
    explicit ReminderTimers(std::string unitDir);
    ~ReminderTimers();
    ReminderTimers(const ReminderTimers&) = delete;
    ReminderTimers& operator=(const ReminderTimers&) = delete;

    // Replaces any timer of that id. False when the files could not be written.
    bool schedule(int id, int64_t dueUnixSeconds, const std::string& message);
    void cancel(int id);
    // Waits until every change so far has been handed to systemctl.
    void flush();

private:
    void run();
    void request(int id, bool active);

    const std::string dir_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<int, bool> pending_;  // id -> started (true) or stopped
    bool busy_ = false, stopping_ = false;
    std::thread worker_;
};

}  // namespace platform
