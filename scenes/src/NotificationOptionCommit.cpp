// Leaving the reminder settings screen: the choice is stored and the weekly
// reminders rescheduled on a detached worker while the menu fades back in.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/director.h"
#include "platform/NativeController.h"
#include "scenes/MainMenu.h"
#include "scenes/NotificationOption.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"

namespace {

// Workers take tickets on the main thread and run strictly in ticket order:
// two detached threads started close together would otherwise race, and an
// older choice could land after the newer one.
struct CommitQueue {
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t issued = 0;   // tickets handed out
    uint64_t serving = 0;  // the ticket allowed to run
    NotificationOption::Choice latest;  // of the last ticket handed out
};

// Never destroyed: a worker may still be finishing while statics are torn down.
CommitQueue& commitQueue() {
    static auto* queue = new CommitQueue();
    return *queue;
}

// The worker detaches from Java as its last step, also after a failure: a
// thread must not end attached. The main thread (the fallback) never does.
void runInTurn(uint64_t ticket, const std::string& weekFlags, int hour, int minute, bool onWorker) {
    CommitQueue& q = commitQueue();
    {
        std::unique_lock lock(q.mutex);
        q.changed.wait(lock, [&] { return q.serving == ticket; });
    }
    try {
        NotificationOption::commitSettings(weekFlags, hour, minute);
    } catch (...) {
        // Nothing may unwind out of a thread; the stores already made stay.
    }
    if (onWorker) NativeController::detachCurrentThread();
    {
        std::lock_guard lock(q.mutex);
        ++q.serving;
    }
    q.changed.notify_all();
}

}  // namespace

void NotificationOption::commitSettings(const std::string& weekFlags, int hour, int minute) {
    if (!SaveData::loadBool(kKeyNotificationSet)) {
        SaveData::saveBool(kKeyNotificationSet, true);
        UtilitiesFunc::cancelNotificationDays();
    }
    SaveData::saveString(kKeyNotificationWeek, weekFlags);
    SaveData::saveInt(kKeyNotificationHour, hour);
    SaveData::saveInt(kKeyNotificationMinute, minute);
    UtilitiesFunc::setNotificationWeeds();
}

void NotificationOption::startCommitWorker(const std::string& weekFlags, int hour, int minute) {
    CommitQueue& q = commitQueue();
    uint64_t ticket;
    {
        std::lock_guard lock(q.mutex);
        ticket = q.issued++;
        q.latest = {weekFlags, hour, minute};
    }
    try {
        // std::thread keeps its own copies of the arguments.
        std::thread(runInTurn, ticket, weekFlags, hour, minute, true).detach();
    } catch (...) {
        // No thread to be had: the choice is still committed, here and now.
        runInTurn(ticket, weekFlags, hour, minute, false);
    }
}

std::optional<NotificationOption::Choice> NotificationOption::getPendingChoice() {
    CommitQueue& q = commitQueue();
    std::lock_guard lock(q.mutex);
    if (q.serving == q.issued) return std::nullopt;
    return q.latest;
}

void NotificationOption::waitForCommitWorkers() {
    CommitQueue& q = commitQueue();
    std::unique_lock lock(q.mutex);
    q.changed.wait(lock, [&] { return q.serving == q.issued; });
}

void NotificationOption::pushClose(engine::Node*) {
    UtilitiesFunc::playSe("se_button.mp3", seEnabled);
    NativeController::showNotificationDialog();
    startCommitWorker(weekFlags, hour, minute);
    engine::Director::instance().replaceScene(MainMenu::createScene(), sceneFadeTime,
                                              engine::Color3(255, 255, 255));
}
