// The web host: what the Java side does on a phone, done by a web page.
#include <cstdio>
#include <ctime>
#include <vector>

#include "../src/atomic_file.h"
#include "../src/desktop_reminders.h"
#include "../src/host_side.h"
#include "engine/director.h"
#include "platform/desktop_host.h"
#include "platform/web_host.h"

namespace platform {

namespace {

// Answers the game's host requests inside a web page: shares and addresses go to the WebOutlets
// callbacks, reminders into the key-value store. A reminder change reads the whole list from one
// key, edits it and writes it back, so this class keeps no copy that could go stale. Reminders are
// only recorded here with their due time; readWebReminders gives the same list to code outside the
// class.
constexpr const char* kRemindersKey = "reminders";

std::string shareFileName() {
    int64_t now = engine::wallClock().nowMicroseconds() / 1000000;
    std::tm t = engine::wallClock().localTime(now);
    char buf[48];
    // The name takes 30 characters plus the terminator, within buf. Two shares in the same second
    // get the same name.
    std::strftime(buf, sizeof buf, "brindlecap-%Y%m%d-%H%M%S.jpg", &t);
    return buf;
}

class WebHost final : public HostSide {
public:
    WebHost(std::shared_ptr<engine::KeyValueStore> store, WebOutlets outlets)
        : store_(std::move(store)), out_(std::move(outlets)) {}

    void tweet(const std::string& text, const std::string& imagePath) override {
        // Without the screenshot the text is still shared.
        std::string bytes;
        readWholeFile(imagePath, bytes);
        std::vector<uint8_t> jpeg(bytes.begin(), bytes.end());
        if (out_.share) out_.share(text, jpeg, shareFileName());
    }

    void showLocalNotification(const std::string& message, const std::string& key, int seconds, int id) override {
        // Stored as an absolute time in whole seconds, so the entry keeps its meaning after the
        // page is reloaded.
        int64_t due = engine::wallClock().nowMicroseconds() / 1000000 + seconds;
        auto reminders = readWebReminders(*store_);
        // Dropping the old entry first keeps one reminder per id; a repeated call replaces
        // message, key and due time.
        std::erase_if(reminders, [id](const DesktopReminder& r) { return r.id == id; });
        reminders.push_back({id, key, due, message});
        store_->setString(kRemindersKey, formatReminders(reminders));
    }

    void cancelLocalNotification(const std::string&, int id) override {
        auto reminders = readWebReminders(*store_);
        // Matches by id alone, the key being ignored. With no match the store is left unwritten.
        if (std::erase_if(reminders, [id](const DesktopReminder& r) { return r.id == id; }) > 0)
            store_->setString(kRemindersKey, formatReminders(reminders));
    }

    // A page cannot close itself: the game stays on its menu.
    void androidExitApp() override {}

private:
    void openAddress(const std::string& url) override {
        // An outlet that was not set turns the request into a no-op.
        if (out_.openAddress) out_.openAddress(url);
    }

    std::shared_ptr<engine::KeyValueStore> store_;
    WebOutlets out_;
};

}  // namespace

std::vector<DesktopReminder> readWebReminders(engine::KeyValueStore& store) {
    return parseReminders(store.getString(kRemindersKey));
}

std::shared_ptr<JavaSide> makeWebHost(std::shared_ptr<engine::KeyValueStore> store, WebOutlets outlets) {
    return std::make_shared<WebHost>(std::move(store), std::move(outlets));
}

}  // namespace platform
