// What `--reminders` prints: soonest first, messages that cannot move the
// terminal, impossible due times as "invalid date", and the one line that
// says the reminders will not be shown when no user systemd answers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

#include "app/ReminderList.h"

namespace {

// Compares the output of escapeForTerminal and formatReminderList with exact strings, so a change
// of padding, order or wording fails here. The fixture sets the time zone before each test because
// due times are seconds since 1970 printed as dates.
class ReminderList : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(ReminderList, MessagesAreEscapedForTheTerminal) {
    struct Case {
        const char* what;
        std::string message, shown;
    };
    // The backslash is doubled so that a typed backslash and n differ from an escaped new line.
    // The NUL case passes its length, 4, since a plain literal would end at the NUL. The C1
    // literal is split because the hex escape would otherwise swallow the digits 31.
    const Case cases[] = {
        {"plain", "Train today", "Train today"},
        {"new line and tab", "one\ntwo\tthree\r", "one\\ntwo\\tthree\\r"},
        {"escape sequence", "\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {"DEL and NUL", std::string("a\x7f\0b", 4), "a\\x7f\\x00b"},
        {"C1 control as UTF-8", "x\xc2\x9b" "31m", "x\\xc2\\x9b31m"},
        {"backslash", "C:\\new", "C:\\\\new"},
        {"UTF-8 kept", "\xe6\x9d\xa1 \xc2\xa9 \xf0\x9f\x8c\xb8", "\xe6\x9d\xa1 \xc2\xa9 \xf0\x9f\x8c\xb8"},
        {"bytes that are not UTF-8", "\xff\xe2\x82", "\\xff\\xe2\\x82"},
    };
    for (const auto& c : cases) EXPECT_EQ(escapeForTerminal(c.message), c.shown) << c.what;
}

TEST_F(ReminderList, SoonestFirstAndImpossibleDatesReadInvalid) {
    std::vector<platform::DesktopReminder> reminders = {
        {2, "B", 1706781600, "Second"},             // 2024-02-01 10:00 UTC
        {1, "A", 1706695200, "First\nline"},        // 2024-01-31 10:00 UTC
        {7, "C", 6917529027641081856, "Far away"},  // the year 219250468
        {8, "D", -5, "Before 1970"},
        {9, "E", 7258118400, "In 2200"},            // 2200-01-01 00:00 UTC
        {10, "F", 7258118399, "Last of 2199"},
    };
    // Rows sort by the raw number, so -5 comes first and the far year last although both read as
    // invalid. 7258118399 is the last second without the note; one second more still prints a date
    // but gains it.
    EXPECT_EQ(formatReminderList(reminders, true),
              "invalid date          #8   Before 1970  (not scheduled: systemd timers end with 2199)\n"
              "Wed 2024-01-31 10:00  #1   First\\nline\n"
              "Thu 2024-02-01 10:00  #2   Second\n"
              "Tue 2199-12-31 23:59  #10  Last of 2199\n"
              "Wed 2200-01-01 00:00  #9   In 2200  (not scheduled: systemd timers end with 2199)\n"
              "invalid date          #7   Far away  (not scheduled: systemd timers end with 2199)\n");
}

TEST_F(ReminderList, WithoutAUserSystemdItSaysSoOnce) {
    std::vector<platform::DesktopReminder> reminders = {{1, "A", 1706695200, "a"}, {2, "B", 1706781600, "b"}};
    const std::string out = formatReminderList(reminders, false);
    const std::string line =
        "No user systemd answers (systemctl --user): these reminders are kept in the file but will not be shown.\n";
    ASSERT_NE(out.find(line), std::string::npos) << out;
    // First and last match coincide, so two reminders still give one notice.
    EXPECT_EQ(out.find(line), out.rfind(line));
    EXPECT_EQ(formatReminderList({}, false), "No reminders are scheduled.\n");
}

}  // namespace
