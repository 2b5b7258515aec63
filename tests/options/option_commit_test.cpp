// Leaving the reminder settings screen: the menu comes back, and once the
// commit worker has finished the store holds the choice, the day reminders
// are gone (first commit only) and the weekly ones follow the new choice.
#include "option_fixture.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine_backend/backend.h"
#include "platform/desktop_host.h"
#include "platform/java_side.h"
#include "scenes/MainMenu.h"

namespace {

// Takes the first list by value, so the shared constants stay unchanged and calls can be nested to
// build one expected sequence.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The one-off day reminders use the day count as both key suffix and id, while the weekly ones use
// 100 plus the weekday, Sunday being 0. The two sets of ids never overlap.
const std::vector<std::string> kDayCancels = {
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_DAY_1 1",   "cancel NOTIKEY_TOLVANE_BRINDLECAP_DAY_2 2",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_DAY_4 4",   "cancel NOTIKEY_TOLVANE_BRINDLECAP_DAY_8 8",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_DAY_16 16", "cancel NOTIKEY_TOLVANE_BRINDLECAP_DAY_32 32",
};

// "1111100" at 07:30, seen from Wednesday 31 January 2024 10:00.
const std::vector<std::string> kSundayToThursdayAt0730 = {
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_0 100", "set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_0 336600 100",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_1 101", "set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_1 423000 101",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_2 102", "set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_2 509400 102",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_3 103", "set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_3 595800 103",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_4 104", "set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_4 77400 104",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_5 105", "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_6 106",
};

// A week of "0000000" still cancels all seven weekdays; it just has no "set" entry after any
// cancel.
const std::vector<std::string> kWeeklyCancelsOnly = {
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_0 100", "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_1 101",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_2 102", "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_3 103",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_4 104", "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_5 105",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_6 106",
};

// The real store, holding back every write from another thread than the
// one that made it until release(): a commit worker caught mid-way.
class GatedStore : public engine::KeyValueStore {
public:
    // Must be constructed on the test thread, because that is the thread whose writes pass freely.
    explicit GatedStore(std::shared_ptr<engine::KeyValueStore> inner) : inner_(std::move(inner)) {}
    void release() {
        {
            // The flag changes under the mutex so that a worker which has just found it false
            // cannot miss the notification before it sleeps.
            std::lock_guard lock(m_);
            open_ = true;
        }
        // Wakes every waiting worker, as more than one commit can be held at once. The gate never
        // closes again.
        cv_.notify_all();
    }
    // Reads are not gated, so any thread can see the old values while a worker is held.
    bool getBool(const std::string& k) override { return inner_->getBool(k); }
    int32_t getInt(const std::string& k) override { return inner_->getInt(k); }
    float getFloat(const std::string& k) override { return inner_->getFloat(k); }
    std::string getString(const std::string& k) override { return inner_->getString(k); }
    // The comma operator finishes the wait before the inner write starts. The gate's lock is
    // released by then, so it does not serialise the writes themselves.
    bool setBool(const std::string& k, bool v) override { return gate(), inner_->setBool(k, v); }
    bool setInt(const std::string& k, int32_t v) override { return gate(), inner_->setInt(k, v); }
    bool setFloat(const std::string& k, float v) override { return gate(), inner_->setFloat(k, v); }
    bool setString(const std::string& k, const std::string& v) override { return gate(), inner_->setString(k, v); }

private:
    void gate() {
        if (std::this_thread::get_id() == owner_) return;
        std::unique_lock lock(m_);
        // The predicate covers spurious wakeups and also lets a write through at once when
        // release() came earlier.
        cv_.wait(lock, [&] { return open_; });
    }
    std::shared_ptr<engine::KeyValueStore> inner_;
    std::thread::id owner_ = std::this_thread::get_id();
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

// Tests start from the first-launch values, Monday to Friday ("0111110") at 21:30. Taps toggle
// from there: day 0 on and day 5 off give "1111100".
class OptionCommit : public OptionScreen {
protected:
    // Sunday on, Friday off, 07:30; then back to the menu.
    void chooseSundayToThursdayAt0730AndLeave() {
        open();
        ASSERT_TRUE(h->tap(dayButton(0)));
        ASSERT_TRUE(h->tap(dayButton(5)));
        screen->getTimeSlider()->setValue(90);
        ASSERT_EQ(timeText(), "07:30");
        leave();
    }
    // Returns only when the transition is over and the commit worker has finished, so callers can
    // read the store and the recorded calls straight away.
    void leave() {
        tapBack();
        screen = nullptr;  // the scene change releases it
        ASSERT_TRUE(h->advanceUntil([] { return !engine::Director::instance().isTransitioning(); }, 2.0));
        NotificationOption::waitForCommitWorkers();
    }
    // The next start of the app, in a new process.
    void relaunch() {
        engine::Director::instance().reset();
        h->launch();
    }
    void expectStored(const char* week, int hour, int minute) {
        EXPECT_TRUE(SaveData::loadBool(kKeyNotificationSet));
        EXPECT_EQ(SaveData::loadString(kKeyNotificationWeek), week);
        EXPECT_EQ(SaveData::loadInt(kKeyNotificationHour), hour);
        EXPECT_EQ(SaveData::loadInt(kKeyNotificationMinute), minute);
    }
};

}  // namespace

TEST_F(OptionCommit, LeavingReachesTheMenuAndCommitsTheChoice) {
    open();
    h->tap(dayButton(0));
    h->tap(dayButton(5));
    screen->getTimeSlider()->setValue(90);
    // Drops the calls made by booting and opening the screen, leaving only those of the commit to
    // compare.
    h->java().clear();
    h->clearSounds();
    tapBack();
    EXPECT_EQ(h->effects(), std::vector<std::string>{"se_button.mp3"});
    EXPECT_TRUE(engine::Director::instance().isTransitioning());
    ASSERT_TRUE(h->advanceUntil([] { return !engine::Director::instance().isTransitioning(); }, 2.0));
    EXPECT_NE(h->find<MainMenu>(), nullptr);
    EXPECT_EQ(h->find<NotificationOption>(), nullptr);

    // The menu can be up while the worker is still writing, so the store and the bridge calls are
    // read only after this wait.
    NotificationOption::waitForCommitWorkers();
    expectStored("1111100", 7, 30);
    // Order matters here: day cancels, then each weekday's cancel before its set, and the worker's
    // detach last.
    EXPECT_EQ(commitCalls(h->java()), concat(concat(kDayCancels, kSundayToThursdayAt0730), {"detach"}));
}

TEST_F(OptionCommit, OnlyTheFirstCommitCancelsTheDayReminders) {
    chooseSundayToThursdayAt0730AndLeave();
    // Forgets the first commit, whose calls include the day cancels, so that only the second one
    // is compared below.
    h->java().clear();
    // The stored choice comes back, and leaving again changes nothing else.
    open();
    EXPECT_EQ(ticks(), "1111100");
    EXPECT_EQ(timeText(), "07:30");
    leave();
    expectStored("1111100", 7, 30);
    EXPECT_EQ(commitCalls(h->java()), concat(kSundayToThursdayAt0730, {"detach"}));
}

TEST_F(OptionCommit, LeavingUnchangedStillSwitchesToTheWeeklyModeWithSevenDays) {
    // A stored week shorter than seven characters is filled up with '0' on the right: "01" becomes
    // "0100000", Monday only.
    SaveData::saveString(kKeyNotificationWeek, "01");
    SaveData::saveInt(kKeyNotificationMinute, 33);
    open();
    h->java().clear();
    leave();
    expectStored("0100000", 21, 33);
    // Monday 5 February 21:33, seen from Wednesday 10:00.
    EXPECT_EQ(h->java().count("showLocalNotification"), 1u);
    // The delay is in seconds: five days (432000) plus 11 h 33 min (41580) make 473580.
    EXPECT_EQ(h->java().callsTo("showLocalNotification").at(0).args[2], "473580");
}

TEST_F(OptionCommit, NoDayChosenLeavesNoReminderAtAll) {
    platform::setJavaSide(platform::makeDesktopHost(h->dataDir()));
    relaunch();  // the day reminders, now in the desktop host's file
    ASSERT_EQ(platform::readDesktopReminders(h->dataDir()).size(), 6u);
    open();
    // Days 1 to 5 are the ones ticked by default, so one tap each clears the week.
    for (int n = 1; n <= 5; ++n) ASSERT_TRUE(h->tap(dayButton(n)));
    ASSERT_EQ(ticks(), "0000000");
    leave();
    expectStored("0000000", 21, 30);
    EXPECT_TRUE(platform::readDesktopReminders(h->dataDir()).empty());
}

TEST_F(OptionCommit, NextLaunchRefreshesTheWeeklyReminders) {
    chooseSundayToThursdayAt0730AndLeave();
    h->java().clear();
    relaunch();
    // The refresh at launch sends the same weekly calls as a commit, but with no day cancels and
    // no detach.
    EXPECT_EQ(commitCalls(h->java()), kSundayToThursdayAt0730);
}

TEST_F(OptionCommit, CommitWithNoDayOnlyCancelsTheWeek) {
    // With this flag already true the commit counts as a later one and skips the day cancels.
    SaveData::saveBool(kKeyNotificationSet, true);
    h->java().clear();
    // Called directly on the test thread, so there is no worker to wait for and no "detach" in the
    // expected calls.
    NotificationOption::commitSettings("0000000", 8, 15);
    EXPECT_EQ(commitCalls(h->java()), kWeeklyCancelsOnly);
    expectStored("0000000", 8, 15);
}

TEST_F(OptionCommit, ReopenedBeforeTheCommitLandsShowsThatCommit) {
    auto store = std::make_shared<GatedStore>(engine::backend::openSqliteStore(h->dataDir() + "/gated.db"));
    engine::setKeyValueStore(store);
    // The new store has its own database file, so the defaults have to be written again, after the
    // store is installed. These writes pass the gate because this thread made it.
    SaveData::writeFirstLaunchDefaults(firstLaunchRecords());
    open();
    h->tap(dayButton(0));
    h->tap(dayButton(5));
    screen->getTimeSlider()->setValue(90);
    tapBack();
    ASSERT_TRUE(h->advanceUntil([] { return !engine::Director::instance().isTransitioning(); }, 2.0));
    ASSERT_EQ(SaveData::loadString(kKeyNotificationWeek), "0111110");  // the worker is held

    // Back at once: the screen shows the choice just made, and leaving it
    // unchanged must not put the older one back.
    open();
    // The store still holds "0111110" at this point, so these ticks can only come from the pending
    // choice.
    EXPECT_EQ(ticks(), "1111100");
    EXPECT_EQ(timeText(), "07:30");
    // Leaves before the release, so the second commit is started while the first is still held.
    tapBack();
    // Has to come before waitForCommitWorkers(), which would otherwise wait for workers stuck at
    // the gate.
    store->release();
    ASSERT_TRUE(h->advanceUntil([] { return !engine::Director::instance().isTransitioning(); }, 2.0));
    NotificationOption::waitForCommitWorkers();
    expectStored("1111100", 7, 30);
    // Once the last commit has landed, no pending choice remains to override the stored one.
    EXPECT_FALSE(NotificationOption::getPendingChoice().has_value());
}
