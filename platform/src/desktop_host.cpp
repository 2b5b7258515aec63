// The desktop host: what the Java side does on a phone, done on a desktop.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <vector>

#include "atomic_file.h"
#include "desktop_reminders.h"
#include "host_side.h"
#include "engine/director.h"
#include "engine/services.h"
#include "platform/desktop_host.h"
#include "programs.h"
#include "reminder_timers.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Local time to the second, from the engine's clock, whose microseconds are first cut to whole
// seconds. Two calls within one second give the same text, so tweet() has to check for taken
// names.
std::string timestamp() {
    int64_t now = engine::wallClock().nowMicroseconds() / 1000000;
    std::tm t = engine::wallClock().localTime(now);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &t);
    return buf;
}

// Standard output may be a pipe nobody reads any more: the lines are lost,
// and the stream is made ready for the next ones (a new reader, a
// redirect), never left failing for good.
void flushStdout() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) std::clearerr(stdout);
}

// The capture is moved, not copied, into the shared folder: it is written
// once, leaves no second picture at the data directory's root, and needs no
// more room on a nearly full disk. Across file systems it is copied, then
// removed.
bool moveScreenshot(const std::string& from, const std::string& to) {
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!writableFolderProblem(fs::path(to).parent_path().string()).empty()) return false;
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    std::string bytes;
    if (errno != EXDEV || !readWholeFile(from, bytes) || !writeFileAtomically(to, bytes)) return false;
    ::unlink(from.c_str());
    return true;
}

class DesktopHost final : public HostSide {
public:
    DesktopHost(std::string dataDir, DesktopOutlets outlets) : dataDir_(std::move(dataDir)), out_(std::move(outlets)) {
        // Empty outlets get their defaults here, so the methods can call them untested; calling an
        // empty std::function would throw.
        if (!out_.openAddress) out_.openAddress = [](const std::string& url) { openInBrowser(url); };
        if (!out_.notify) out_.notify = showDesktopNotification;
        if (!out_.copyText) out_.copyText = engine::setClipboardText;
        removeStaleTemporaries(desktopRemindersPath(dataDir_));
        // A given unit folder wins over userTimers. If neither yields a folder, timers_ stays null
        // and reminders live in the file alone.
        if (!out_.timerUnitDir.empty()) timers_ = std::make_unique<ReminderTimers>(out_.timerUnitDir);
        else if (out_.userTimers && !userUnitDir().empty())
            timers_ = std::make_unique<ReminderTimers>(userUnitDir(), /*probeFirst=*/true);
    }

    void tweet(const std::string& text, const std::string& imagePath) override {
        std::error_code ec;
        fs::path dir = fs::path(dataDir_) / "shared";
        fs::create_directories(dir, ec);
        // Two shares in the same second keep both.
        std::string base = "screenshot-" + timestamp();
        fs::path image = dir / (base + ".jpg"), message = dir / (base + ".txt");
        for (int n = 2; fs::exists(image, ec) || fs::exists(message, ec); ++n) {
            image = dir / (base + "-" + std::to_string(n) + ".jpg");
            message = dir / (base + "-" + std::to_string(n) + ".txt");
        }
        if (!writeFileAtomically(message.string(), text)) {
            std::fprintf(stderr, "brindlecap: cannot write the shared message in %s\n", dir.c_str());
            return;
        }
        std::printf("Shared message: %s\n", message.c_str());
        const bool saved = moveScreenshot(imagePath, image.string());
        if (saved)
            std::printf("Shared screenshot: %s\n", image.c_str());
        else
            std::fprintf(stderr, "brindlecap: cannot copy the screenshot %s\n", imagePath.c_str());
        flushStdout();
        // The printed lines stay the fallback when there is no notification service.
        const bool copied = out_.copyText(text);
        const bool kept = !out_.clipboardOutlivesGame || out_.clipboardOutlivesGame();
        std::string body = saved ? "Screenshot saved to " + image.string() + "." : "The screenshot could not be saved.";
        body += copied ? (kept ? " The message is on the clipboard." : " The message is on the clipboard while the game is open.")
                       : " The message is in " + message.string() + ".";
        out_.notify("Result shared", body);
        if (out_.onShared) out_.onShared({saved, saved ? image.string() : "", message.string(), copied});
    }

    // Reads the whole list, changes it and writes it back under one lock; without it, two threads
    // could each start from the same list and lose the other's change. The timer is set under the
    // same lock, so file and timers see changes in the same order.
    void showLocalNotification(const std::string& message, const std::string& key, int seconds, int id) override {
        int64_t due = engine::wallClock().nowMicroseconds() / 1000000 + seconds;
        std::lock_guard<std::mutex> lock(remindersMutex_);
        auto reminders = readDesktopReminders(dataDir_);
        // An id has at most one reminder, so scheduling it again replaces the old one, even under
        // a different key.
        std::erase_if(reminders, [id](const DesktopReminder& r) { return r.id == id; });
        reminders.push_back({id, key, due, message});
        writeDesktopReminders(dataDir_, reminders);
        if (timers_) timers_->schedule(id, due, message);
    }

    // The key is ignored; the id alone decides.
    void cancelLocalNotification(const std::string&, int id) override {
        std::lock_guard<std::mutex> lock(remindersMutex_);
        auto reminders = readDesktopReminders(dataDir_);
        // The file is rewritten only if an entry was removed, but the timer is cancelled either
        // way, since it may exist without an entry in the file.
        if (std::erase_if(reminders, [id](const DesktopReminder& r) { return r.id == id; }) > 0)
            writeDesktopReminders(dataDir_, reminders);
        if (timers_) timers_->cancel(id);
    }

    void androidExitApp() override { engine::Director::instance().end(); }

private:
    void openAddress(const std::string& url) override {
        std::printf("Store page: %s\n", url.c_str());
        flushStdout();
        out_.openAddress(url);
        if (out_.onStorePage) out_.onStorePage(url);
    }

    std::string dataDir_;
    DesktopOutlets out_;
    // Null when reminders are kept in the file only, so each use tests it first.
    std::unique_ptr<ReminderTimers> timers_;
    // The reminder worker thread and the main thread both rewrite the file.
    std::mutex remindersMutex_;
};

}  // namespace

// An empty opener is filled in by the constructor. The other outlets keep their defaults, which
// means no timers.
std::shared_ptr<JavaSide> makeDesktopHost(const std::string& dataDir, AddressOpener opener) {
    DesktopOutlets outlets;
    outlets.openAddress = std::move(opener);
    return std::make_shared<DesktopHost>(dataDir, std::move(outlets));
}

std::shared_ptr<JavaSide> makeDesktopHost(const std::string& dataDir, DesktopOutlets outlets) {
    return std::make_shared<DesktopHost>(dataDir, std::move(outlets));
}

bool showDesktopNotification(const std::string& title, const std::string& body) {
    // "--": a message starting with '-' is still the message.
    return spawnDetached({"notify-send", "--app-name=Brindlecap", "--", title, body});
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    // No HOME (a service, `env -i`): the password database still knows.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "";
}

std::string reachableUserUnitDir() { return userSystemdReachable() ? userUnitDir() : ""; }

}  // namespace platform
