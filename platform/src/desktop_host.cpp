// The desktop host: what the Java side does on a phone, done on a desktop.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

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

std::string timestamp() {
    int64_t now = engine::wallClock().nowMicroseconds() / 1000000;
    std::tm t = engine::wallClock().localTime(now);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &t);
    return buf;
}

class DesktopHost final : public HostSide {
public:
    DesktopHost(std::string dataDir, DesktopOutlets outlets) : dataDir_(std::move(dataDir)), out_(std::move(outlets)) {
        if (!out_.openAddress) out_.openAddress = [](const std::string& url) { openInBrowser(url); };
        if (!out_.notify) out_.notify = showDesktopNotification;
        if (!out_.copyText) out_.copyText = engine::setClipboardText;
        removeStaleTemporaries(desktopRemindersPath(dataDir_));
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
        std::string bytes;
        const bool saved = readWholeFile(imagePath, bytes) && writeFileAtomically(image.string(), bytes);
        if (saved)
            std::printf("Shared screenshot: %s\n", image.c_str());
        else
            std::fprintf(stderr, "brindlecap: cannot copy the screenshot %s\n", imagePath.c_str());
        std::fflush(stdout);
        // The printed lines stay the fallback when there is no notification service.
        const bool copied = out_.copyText(text);
        const bool kept = !out_.clipboardOutlivesGame || out_.clipboardOutlivesGame();
        std::string body = saved ? "Screenshot saved to " + image.string() + "." : "The screenshot could not be saved.";
        body += copied ? (kept ? " The message is on the clipboard." : " The message is on the clipboard while the game is open.")
                       : " The message is in " + message.string() + ".";
        out_.notify("Result shared", body);
        if (out_.onShared) out_.onShared({saved, saved ? image.string() : "", message.string(), copied});
    }

    void showLocalNotification(const std::string& message, const std::string& key, int seconds, int id) override {
        int64_t due = engine::wallClock().nowMicroseconds() / 1000000 + seconds;
        std::lock_guard<std::mutex> lock(remindersMutex_);
        auto reminders = readDesktopReminders(dataDir_);
        std::erase_if(reminders, [id](const DesktopReminder& r) { return r.id == id; });
        reminders.push_back({id, key, due, message});
        writeDesktopReminders(dataDir_, reminders);
        if (timers_) timers_->schedule(id, due, message);
    }

    void cancelLocalNotification(const std::string&, int id) override {
        std::lock_guard<std::mutex> lock(remindersMutex_);
        auto reminders = readDesktopReminders(dataDir_);
        if (std::erase_if(reminders, [id](const DesktopReminder& r) { return r.id == id; }) > 0)
            writeDesktopReminders(dataDir_, reminders);
        if (timers_) timers_->cancel(id);
    }

    void androidExitApp() override { engine::Director::instance().end(); }

private:
    void openAddress(const std::string& url) override {
        std::printf("Store page: %s\n", url.c_str());
        std::fflush(stdout);
        out_.openAddress(url);
        if (out_.onStorePage) out_.onStorePage(url);
    }

    std::string dataDir_;
    DesktopOutlets out_;
    std::unique_ptr<ReminderTimers> timers_;
    // The reminder worker thread and the main thread both rewrite the file.
    std::mutex remindersMutex_;
};

}  // namespace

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

std::string reachableUserUnitDir() { return userSystemdReachable() ? userUnitDir() : ""; }

}  // namespace platform
