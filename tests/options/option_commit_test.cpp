// Leaving the reminder settings screen: the menu comes back, and once the
// commit worker has finished the store holds the choice, the day reminders
// are gone (first commit only) and the weekly ones follow the new choice.
#include "option_fixture.h"

#include "platform/desktop_host.h"
#include "platform/java_side.h"
#include "scenes/MainMenu.h"

namespace {

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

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

const std::vector<std::string> kWeeklyCancelsOnly = {
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_0 100", "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_1 101",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_2 102", "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_3 103",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_4 104", "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_5 105",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_6 106",
};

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
    h->java().clear();
    h->clearSounds();
    tapBack();
    EXPECT_EQ(h->effects(), std::vector<std::string>{"se_button.mp3"});
    EXPECT_TRUE(engine::Director::instance().isTransitioning());
    ASSERT_TRUE(h->advanceUntil([] { return !engine::Director::instance().isTransitioning(); }, 2.0));
    EXPECT_NE(h->find<MainMenu>(), nullptr);
    EXPECT_EQ(h->find<NotificationOption>(), nullptr);

    NotificationOption::waitForCommitWorkers();
    expectStored("1111100", 7, 30);
    EXPECT_EQ(commitCalls(h->java()), concat(concat(kDayCancels, kSundayToThursdayAt0730), {"detach"}));
}

TEST_F(OptionCommit, OnlyTheFirstCommitCancelsTheDayReminders) {
    chooseSundayToThursdayAt0730AndLeave();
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
    SaveData::saveString(kKeyNotificationWeek, "01");
    SaveData::saveInt(kKeyNotificationMinute, 33);
    open();
    h->java().clear();
    leave();
    expectStored("0100000", 21, 33);
    // Monday 5 February 21:33, seen from Wednesday 10:00.
    EXPECT_EQ(h->java().count("showLocalNotification"), 1u);
    EXPECT_EQ(h->java().callsTo("showLocalNotification").at(0).args[2], "473580");
}

TEST_F(OptionCommit, NoDayChosenLeavesNoReminderAtAll) {
    platform::setJavaSide(platform::makeDesktopHost(h->dataDir()));
    relaunch();  // the day reminders, now in the desktop host's file
    ASSERT_EQ(platform::readDesktopReminders(h->dataDir()).size(), 6u);
    open();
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
    EXPECT_EQ(commitCalls(h->java()), kSundayToThursdayAt0730);
}

TEST_F(OptionCommit, CommitWithNoDayOnlyCancelsTheWeek) {
    SaveData::saveBool(kKeyNotificationSet, true);
    h->java().clear();
    NotificationOption::commitSettings("0000000", 8, 15);
    EXPECT_EQ(commitCalls(h->java()), concat(kWeeklyCancelsOnly, {"detach"}));
    expectStored("0000000", 8, 15);
}
