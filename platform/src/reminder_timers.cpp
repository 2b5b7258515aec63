// systemd user timers for the desktop's reminders. Unit files are built
// from data, never through a shell; ids are integers and the message is
// escaped for the unit file format.
#include "reminder_timers.h"

#include "platform/desktop_host.h"


#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <vector>

#include "atomic_file.h"
#include "platform/text_encoding.h"
#include "programs.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr double kSystemctlSeconds = 20;
// A manager that does not answer soon counts as none.
constexpr double kProbeSeconds = 3;
// What quitting waits for the worker before it kills the call in flight:
// with the rest of the quit, well inside a second.
constexpr std::chrono::milliseconds kQuitWait{400};
// Timers a quit could not hand to the manager, one "id start|stop" a line:
// the next start hands them over first.
constexpr const char* kUnsentFile = ".brindlecap-unsent";

std::string hexByte(unsigned char c) {
    // Room for a backslash, an x, two digits and the closing NUL; an unsigned char never needs a
    // third digit.
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    return buf;
}

std::string unitHeader(int id) { return "[Unit]\nDescription=Brindlecap reminder " + std::to_string(id) + "\n"; }

}  // namespace

std::string userUnitDir() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/systemd/user";
    const std::string home = homeDirectory();
    return home.empty() ? "" : home + "/.config/systemd/user";
}

// Blocks the caller for up to kProbeSeconds; the worker asks the same question on its own thread.
bool userSystemdReachable() { return runProgram({"systemctl", "--user", "show-environment"}, kProbeSeconds) == 0; }

// Makes one quoted word on one line, whatever the text holds: 5% "off" becomes "5%% \"off\"", and
// a line break becomes \n, so a message cannot begin a new setting in the unit.
std::string quoteForUnitFile(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t n = platform::utf8SequenceLength(text, i);
            // A byte without a sequence length is written as hex, 0xff as \xff, and the index
            // moves by one, so the loop still advances.
            if (n == 0) {
                out += hexByte(c);
                ++i;
            } else {
                out.append(text, i, n);
                i += n;
            }
            continue;
        }
        switch (c) {
        case 0: break;  // systemd refuses an escaped NUL; an argument cannot hold one anyway
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        // systemd expands % specifiers and $ variables in ExecStart; doubling them keeps them as
        // plain characters.
        case '%': out += "%%"; break;
        case '$': out += "$$"; break;
        default: out += (c < 0x20 || c == 0x7f) ? hexByte(c) : std::string(1, char(c)); break;
        }
        ++i;
    }
    return out + "\"";
}

std::string reminderUnitName(int id, const char* suffix) { return "brindlecap-reminder-" + std::to_string(id) + suffix; }

bool timerCalendarHolds(int64_t dueUnixSeconds) {
    std::time_t t = std::time_t(dueUnixSeconds);
    std::tm utc{};
    // systemd's calendar ends with 2199.
    return int64_t(t) == dueUnixSeconds && gmtime_r(&t, &utc) && utc.tm_year + 1900 >= 1970 &&
           utc.tm_year + 1900 <= kLastTimerYear;
}

std::string reminderTimerUnit(int id, int64_t dueUnixSeconds) {
    std::time_t t = std::time_t(dueUnixSeconds);
    std::tm utc{};
    if (!timerCalendarHolds(dueUnixSeconds) || !gmtime_r(&t, &utc)) return "";
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return unitHeader(id) + "\n[Timer]\nOnCalendar=" + when + "\nPersistent=true\nUnit=" +
           reminderUnitName(id, ".service") + "\n\n[Install]\nWantedBy=timers.target\n";
}

std::string reminderServiceUnit(int id, const std::string& message, const std::string& notifySend) {
    // The -- ends the options, so a message starting with a dash is still shown as text.
    return unitHeader(id) + "\n[Service]\nType=oneshot\nExecStart=" + quoteForUnitFile(notifySend) +
           " --app-name=Brindlecap -- Brindlecap " + quoteForUnitFile(message) + "\n";
}

ReminderTimers::ReminderTimers(std::string unitDir, bool probeFirst)
    : dir_(std::move(unitDir)), probe_(probeFirst ? Probe::Asking : Probe::Answered) {
    if (!dir_.empty()) {
        std::string unsent;
        readWholeFile((fs::path(dir_) / kUnsentFile).string(), unsent);
        std::istringstream lines(unsent);
        int id = 0;
        for (std::string how; lines >> id >> how;)
            if (how == "start" || how == "stop") pending_[id] = how == "start";
        resent_ = !pending_.empty();
    }
    worker_ = std::async(std::launch::async, [this] { run(); });
}

ReminderTimers::~ReminderTimers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.wait_for(kQuitWait) != std::future_status::ready) abandon_ = true;
    worker_.wait();
    if (unsent_.empty()) return;
    std::string lines;
    for (const auto& [id, active] : unsent_) lines += std::to_string(id) + (active ? " start\n" : " stop\n");
    const bool kept = writeFileAtomically((fs::path(dir_) / kUnsentFile).string(), lines);
    std::fprintf(stderr,
                 "brindlecap: the user service manager (systemctl --user) did not answer in time: %zu reminder "
                 "change(s) %s\n",
                 unsent_.size(), kept ? "are handed to it at the next start" : "could not be kept and are lost");
}

bool ReminderTimers::schedule(int id, int64_t dueUnixSeconds, const std::string& message) {
    if (!timerCalendarHolds(dueUnixSeconds)) {
        std::fprintf(stderr,
                     "brindlecap: reminder %d falls due outside %d-%d, where systemd timers end: it is kept but "
                     "not scheduled\n",
                     id, 1970, kLastTimerYear);
        return false;
    }
    if (dir_.empty()) return false;
    std::lock_guard<std::mutex> files(filesMutex_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (probe_ == Probe::NoManager) return false;
        if (probe_ == Probe::Asking) {
            held_.insert_or_assign(id, Change{true, dueUnixSeconds, message});
            return true;
        }
    }
    if (!writeUnits(id, dueUnixSeconds, message)) return false;
    request(id, true);
    return true;
}

bool ReminderTimers::writeUnits(int id, int64_t due, const std::string& message) {
    std::string notifySend = findOnPath("notify-send");
    if (notifySend.empty()) notifySend = "/usr/bin/notify-send";
    std::error_code ec;
    fs::create_directories(fs::path(dir_) / "timers.target.wants", ec);
    const fs::path timerPath = fs::path(dir_) / reminderUnitName(id, ".timer");
    // Service first: a timer is never there without the unit it starts.
    bool ok = writeFileAtomically((fs::path(dir_) / reminderUnitName(id, ".service")).string(),
                                  reminderServiceUnit(id, message, notifySend)) &&
              writeFileAtomically(timerPath.string(), reminderTimerUnit(id, due));
    if (!ok) return false;
    // Enabled the way systemctl enable would: a link in timers.target.wants,
    // so the timer comes back with the next login.
    const fs::path link = fs::path(dir_) / "timers.target.wants" / reminderUnitName(id, ".timer");
    // create_symlink fails when the name exists, so a link from an earlier schedule has to go
    // first.
    fs::remove(link, ec);
    fs::create_symlink(timerPath, link, ec);
    return true;
}

void ReminderTimers::cancel(int id) {
    if (dir_.empty()) return;
    std::lock_guard<std::mutex> files(filesMutex_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (probe_ == Probe::NoManager) return;
        if (probe_ == Probe::Asking) {
            held_.insert_or_assign(id, Change{false, 0, ""});
            return;
        }
    }
    removeUnits(id);
}

void ReminderTimers::removeUnits(int id) {
    std::error_code ec;
    // The reverse of writing: link, timer, then service, so the timer does not outlast the unit it
    // starts.
    fs::remove(fs::path(dir_) / "timers.target.wants" / reminderUnitName(id, ".timer"), ec);
    bool had = fs::remove(fs::path(dir_) / reminderUnitName(id, ".timer"), ec);
    // The remove stands before `|| had` so that it runs even when the timer file was found. If
    // neither file existed, systemctl is not bothered.
    had = fs::remove(fs::path(dir_) / reminderUnitName(id, ".service"), ec) || had;
    if (had) request(id, false);
}

void ReminderTimers::request(int id, bool active) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A later request for the same id replaces the earlier one, so a batch never both starts
        // and stops a timer.
        pending_[id] = active;
    }
    wake_.notify_all();
}

void ReminderTimers::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    // busy_ is needed as well, because pending_ is already empty while its batch is with
    // systemctl.
    idle_.wait(lock, [this] { return probe_ != Probe::Asking && pending_.empty() && !busy_; });
}

void ReminderTimers::run() {
    bool probing;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        probing = probe_ == Probe::Asking;
    }
    if (probing) {
        // Off the main thread: a manager slow to answer delays the
        // reminders, not the window.
        const bool answered =
            runProgram({"systemctl", "--user", "show-environment"}, kProbeSeconds, &abandon_) == 0 && !abandon_;
        std::lock_guard<std::mutex> files(filesMutex_);
        std::map<int, Change> held;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            probe_ = answered ? Probe::Answered : Probe::NoManager;
            held.swap(held_);
            // Left from the last quit: kept on file for a start a manager answers.
            if (!answered) pending_.clear();
        }
        for (const auto& [id, change] : held) {
            if (!answered) break;
            if (!change.active) removeUnits(id);
            else if (writeUnits(id, change.due, change.message)) request(id, true);
        }
    }
    handOver();
}

void ReminderTimers::handOver() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.notify_all();
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (abandon_) {
            unsent_.insert(pending_.begin(), pending_.end());
            return;
        }
        if (pending_.empty()) return;  // stopping, and nothing left to hand over
        std::map<int, bool> batch;
        batch.swap(pending_);
        busy_ = true;
        lock.unlock();
        std::vector<std::string> start = {"systemctl", "--user", "restart"};
        std::vector<std::string> stop = {"systemctl", "--user", "stop"};
        for (const auto& [id, active] : batch) (active ? start : stop).push_back(reminderUnitName(id, ".timer"));
        runProgram({"systemctl", "--user", "daemon-reload"}, kSystemctlSeconds, &abandon_);
        if (stop.size() > 3) runProgram(stop, kSystemctlSeconds, &abandon_);
        if (start.size() > 3) runProgram(start, kSystemctlSeconds, &abandon_);
        const bool cut = abandon_;
        if (!cut && resent_) {
            // What the last quit left is handed over now.
            std::error_code ec;
            fs::remove(fs::path(dir_) / kUnsentFile, ec);
            resent_ = false;
        }
        lock.lock();
        // Cut off by the quit: whether the manager got the batch is not known.
        if (cut) {
            for (const auto& [id, active] : batch)
                if (!pending_.count(id)) pending_[id] = active;
        }
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace platform
