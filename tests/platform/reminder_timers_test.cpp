// Reminders as systemd user timers, through a fake systemctl on PATH that
// records its arguments: the unit files written, replaced and removed, the
// message escaped for the unit file format, the calls gathered on the
// worker, and the file-only fallback when no user systemd answers. Also the
// notification helper against a fake notify-send.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

#include "desktop_fixture.h"
#include "engine/services.h"
#include "platform/desktop_host.h"
#include "programs.h"
#include "reminder_timers.h"

namespace fs = std::filesystem;

namespace {

using desktop_test::FixedClock;
using desktop_test::kNow;
using desktop_test::readFile;

std::string lineStarting(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) return line;
    return "";
}

class FakeDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brindle-timers-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "bin");
        savedPath = getenv("PATH") ? getenv("PATH") : "";
        savedConfig = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
        setenv("PATH", (root / "bin").c_str(), 1);  // nothing else: no real systemctl can answer
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        units = root / "config" / "systemd" / "user";
        engine::setWallClock(std::make_shared<FixedClock>());
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        if (savedConfig.empty()) unsetenv("XDG_CONFIG_HOME");
        else setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        engine::setWallClock(nullptr);
        fs::remove_all(root);
    }
    // A program that appends its arguments, one call a line, to NAME.log and
    // exits with `status`.
    void fakeProgram(const std::string& name, int status) {
        fs::path p = root / "bin" / name;
        std::ofstream(p) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << (root / (name + ".log")).string()
                         << "'\nexit " << status << "\n";
        chmod(p.c_str(), 0755);
    }
    std::string log(const std::string& name) { return readFile(root / (name + ".log")); }
    std::string unit(int id, const char* suffix) { return readFile(units / platform::reminderUnitName(id, suffix)); }

    fs::path root, units;
    std::string savedPath, savedConfig;
};

TEST_F(FakeDesktop, SetReplaceAndCancelEditTheUnitsAndCallSystemctl) {
    fakeProgram("systemctl", 0);
    fakeProgram("notify-send", 0);
    ASSERT_EQ(platform::reachableUserUnitDir(), units.string());
    platform::ReminderTimers timers(units.string());

    ASSERT_TRUE(timers.schedule(3, kNow + 3600, "Time to train"));
    timers.flush();
    EXPECT_EQ(unit(3, ".timer"),
              "[Unit]\nDescription=Brindlecap reminder 3\n\n[Timer]\nOnCalendar=2024-01-31 11:00:00 UTC\n"
              "Persistent=true\nUnit=brindlecap-reminder-3.service\n\n[Install]\nWantedBy=timers.target\n");
    EXPECT_EQ(lineStarting(unit(3, ".service"), "ExecStart="),
              "ExecStart=\"" + (root / "bin" / "notify-send").string() +
                  "\" --app-name=Brindlecap -- Brindlecap \"Time to train\"");
    EXPECT_TRUE(fs::is_symlink(units / "timers.target.wants" / "brindlecap-reminder-3.timer"));
    EXPECT_EQ(log("systemctl"), "--user show-environment\n--user daemon-reload\n--user restart brindlecap-reminder-3.timer\n");

    // The same id again replaces the timer, it does not add one.
    ASSERT_TRUE(timers.schedule(3, kNow + 86400, "Tomorrow"));
    timers.flush();
    EXPECT_NE(unit(3, ".timer").find("OnCalendar=2024-02-01 10:00:00 UTC\n"), std::string::npos);
    EXPECT_NE(unit(3, ".service").find("\"Tomorrow\""), std::string::npos);
    size_t timerFiles = 0;
    for (auto& e : fs::directory_iterator(units)) timerFiles += e.path().extension() == ".timer";
    EXPECT_EQ(timerFiles, 1u);

    timers.cancel(3);
    timers.cancel(4);  // never set: nothing to stop
    timers.flush();
    EXPECT_FALSE(fs::exists(units / "brindlecap-reminder-3.timer"));
    EXPECT_FALSE(fs::exists(units / "brindlecap-reminder-3.service"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(units / "timers.target.wants" / "brindlecap-reminder-3.timer")));
    EXPECT_EQ(lineStarting(log("systemctl"), "--user stop"), "--user stop brindlecap-reminder-3.timer");
    EXPECT_EQ(log("systemctl").find("brindlecap-reminder-4"), std::string::npos);
}

TEST_F(FakeDesktop, CancelThenSetAsAtLaunchLeavesEveryTimerStarted) {
    fakeProgram("systemctl", 0);
    {
        platform::ReminderTimers timers(units.string());
        for (int id = 1; id <= 6; ++id) timers.schedule(id, kNow + id * 60, "old");
        for (int id = 1; id <= 6; ++id) timers.cancel(id);
        for (int id = 1; id <= 6; ++id) timers.schedule(id, kNow + id * 86400, "day");
    }  // the destructor hands over what is left
    const std::string calls = log("systemctl");
    for (int id = 1; id <= 6; ++id) {
        // Whatever was gathered, the last word on each timer is a start.
        const std::string name = platform::reminderUnitName(id, ".timer");
        std::string last;
        std::istringstream in(calls);
        for (std::string line; std::getline(in, line);)
            if (line.find(name) != std::string::npos) last = line.substr(0, line.find(' ', 7));
        EXPECT_EQ(last, "--user restart") << name << "\n" << calls;
        EXPECT_TRUE(fs::exists(units / name));
    }
}

TEST(UnitFileQuoting, OddCharactersAreEscapedForSystemd) {
    struct Case {
        const char* what;
        std::string text, quoted;
    };
    const Case cases[] = {
        {"plain", "Train today", "\"Train today\""},
        {"quotes and backslashes", "say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
        {"specifiers and variables", "100% $HOME ${USER}", "\"100%% $$HOME $${USER}\""},
        {"new line and tab", "one\ntwo\tthree", "\"one\\ntwo\\tthree\""},
        {"a line-continuation backslash at the end", "end\\", "\"end\\\\\""},
        {"control characters", std::string("bell\x07 esc\x1b[31m del\x7f"), "\"bell\\x07 esc\\x1b[31m del\\x7f\""},
        {"NUL left out", std::string("a\0b", 3), "\"ab\""},
        {"UTF-8 kept", "\xe6\x9d\xa1\xf0\x9f\x8c\xb8", "\"\xe6\x9d\xa1\xf0\x9f\x8c\xb8\""},
        {"bytes that are not UTF-8", "\xff\xc0\xaf", "\"\\xff\\xc0\\xaf\""},
        {"semicolon and leading dash", "; rm -rf ~ -x", "\"; rm -rf ~ -x\""},
        {"empty", "", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::quoteForUnitFile(c.text), c.quoted) << c.what;
}

TEST_F(FakeDesktop, A64KiBMessageIsWrittenWhole) {
    fakeProgram("systemctl", 0);
    std::string message(64 * 1024, 'a');
    for (size_t i = 0; i < message.size(); i += 1000) message[i] = '\n';
    platform::ReminderTimers timers(units.string());
    ASSERT_TRUE(timers.schedule(9, kNow + 60, message));
    timers.flush();
    const std::string line = lineStarting(unit(9, ".service"), "ExecStart=");
    std::string expected = platform::quoteForUnitFile(message);
    ASSERT_GE(line.size(), expected.size());
    EXPECT_EQ(line.substr(line.size() - expected.size()), expected);
    EXPECT_EQ(unit(9, ".service").back(), '\n');
}

TEST_F(FakeDesktop, DueTimesWithoutACalendarDateScheduleNothing) {
    fakeProgram("systemctl", 0);
    platform::ReminderTimers timers(units.string());
    for (int64_t due : {int64_t(-1), int64_t(7258118400) /* 2200-01-01 */, INT64_MAX})
        EXPECT_FALSE(timers.schedule(1, due, "x")) << due;
    timers.flush();
    EXPECT_FALSE(fs::exists(units / "brindlecap-reminder-1.timer"));
}

TEST_F(FakeDesktop, WithoutAUserSystemdRemindersStayInTheFileOnly) {
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "systemctl fails" : "no systemctl");
        if (present) fakeProgram("systemctl", 1);
        EXPECT_EQ(platform::reachableUserUnitDir(), "");
        platform::DesktopOutlets out;
        out.timerUnitDir = platform::reachableUserUnitDir();
        fs::path data = root / (present ? "data-b" : "data-a");
        fs::create_directories(data);
        auto host = platform::makeDesktopHost(data.string(), out);
        host->showLocalNotification("Train", "KEY", 60, 1);
        host.reset();
        EXPECT_EQ(platform::readDesktopReminders(data.string()).size(), 1u);
        EXPECT_FALSE(fs::exists(units));
    }
}

TEST_F(FakeDesktop, TheHostSchedulesAndCancelsThroughTheTimers) {
    fakeProgram("systemctl", 0);
    platform::DesktopOutlets out;
    out.timerUnitDir = platform::reachableUserUnitDir();
    auto host = platform::makeDesktopHost((root / "data").string(), out);
    fs::create_directories(root / "data");
    host->showLocalNotification("First", "KEY_A", 120, 11);
    host->showLocalNotification("Second", "KEY_B", 240, 12);
    host->cancelLocalNotification("KEY_A", 11);
    host.reset();  // waits for the worker
    EXPECT_FALSE(fs::exists(units / "brindlecap-reminder-11.timer"));
    EXPECT_NE(unit(12, ".timer").find("OnCalendar=2024-01-31 10:04:00 UTC"), std::string::npos);
    EXPECT_NE(log("systemctl").find("brindlecap-reminder-12.timer"), std::string::npos);
}

// A user manager that answers the probe, then hangs on every other call
// until killed. The calls' process ids go to systemctl.pids.
void hangingManager(const fs::path& root, const std::string& probe = "exit 0") {
    fs::path p = root / "bin" / "systemctl";
    std::ofstream(p) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << (root / "systemctl.log").string() << "'\n"
                     << "if [ \"$2\" = show-environment ]; then " << probe << "; fi\n"
                     << "echo $$ >> '" << (root / "systemctl.pids").string() << "'\nexec /bin/sleep 600\n";
    chmod(p.c_str(), 0755);
}

// Quitting must not wait out every pending call (20 s each): what has not
// been handed over within about a second is left to the next launch, which
// sets every reminder again, and the call in flight is killed.
TEST_F(FakeDesktop, QuitLeavesAHangingManagerBehind) {
    hangingManager(root);
    {
        platform::ReminderTimers timers(units.string());
        for (int id = 1; id <= 6; ++id) timers.schedule(id, kNow + id * 60, "day");
    }
    EXPECT_EQ(log("systemctl").find("restart"), std::string::npos) << "a call was started after the quit\n"
                                                                   << log("systemctl");
    std::istringstream pids(readFile(root / "systemctl.pids"));
    for (pid_t pid; pids >> pid;) EXPECT_NE(::kill(pid, 0), 0) << "systemctl " << pid << " outlived the quit";
    for (int id = 1; id <= 6; ++id) EXPECT_TRUE(fs::exists(units / platform::reminderUnitName(id, ".timer")));
}

// What a quit cut off is not lost: a reminder turned off while the manager
// hung is stopped by the next start (its unit files are already gone, so
// that start's own cancel finds nothing to stop), and one set is started.
TEST_F(FakeDesktop, WhatAQuitCutOffIsHandedOverAtTheNextStart) {
    fs::create_directories(units);
    for (const char* suffix : {".timer", ".service"})
        std::ofstream(units / platform::reminderUnitName(5, suffix)) << "[Unit]\n";
    hangingManager(root);
    testing::internal::CaptureStderr();
    {
        platform::ReminderTimers timers(units.string());
        timers.cancel(5);
        ASSERT_TRUE(timers.schedule(6, kNow + 60, "day"));
        for (int i = 0; i < 1000 && readFile(root / "systemctl.pids").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("2 reminder change(s) are handed to it at the next start"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(units / "brindlecap-reminder-5.timer"));

    // A start where no manager answers keeps them for one where one does.
    fakeProgram("systemctl", 1);
    fs::remove(root / "systemctl.log");
    testing::internal::CaptureStderr();
    {
        platform::ReminderTimers timers(units.string(), /*probeFirst=*/true);
        timers.flush();
    }
    EXPECT_EQ(log("systemctl"), "--user show-environment\n");

    fakeProgram("systemctl", 0);
    fs::remove(root / "systemctl.log");
    {
        platform::ReminderTimers timers(units.string());
        timers.cancel(5);  // as the next start does: nothing left to remove
        timers.flush();
    }
    EXPECT_EQ(log("systemctl"), "--user daemon-reload\n--user stop brindlecap-reminder-5.timer\n"
                                "--user restart brindlecap-reminder-6.timer\n");
    // Handed over once: the start after that has nothing left over.
    fs::remove(root / "systemctl.log");
    { platform::ReminderTimers timers(units.string()); }
    EXPECT_EQ(log("systemctl"), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a quit with nothing cut off said something";
}

// The probe runs on the worker: a change made while the manager has not
// answered yet waits for the answer, and is written and started after it.
TEST_F(FakeDesktop, ChangesWaitForTheProbeNotTheCaller) {
    const fs::path gate = root / "answer";
    fs::path p = root / "bin" / "systemctl";
    std::ofstream(p) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << (root / "systemctl.log").string() << "'\n"
                     << "[ \"$2\" = show-environment ] || exit 0\n"
                     << "i=0; while [ ! -e '" << gate.string() << "' ] && [ $i -lt 3000 ]; do /bin/sleep 0.01; i=$((i+1)); done\n";
    chmod(p.c_str(), 0755);
    // An earlier launch's timer, cancelled now: removed only once the
    // manager answers (with none, the unit folder is not the game's to edit).
    fs::create_directories(units);
    std::ofstream(units / "brindlecap-reminder-3.timer") << "[Timer]\n";
    platform::ReminderTimers timers(units.string(), /*probeFirst=*/true);
    // Were the probe on this thread, it would give up (the answer comes
    // only after these calls) and no unit would be written.
    ASSERT_TRUE(timers.schedule(1, kNow + 60, "old"));
    timers.cancel(1);
    ASSERT_TRUE(timers.schedule(2, kNow + 120, "Train"));
    timers.cancel(3);
    EXPECT_FALSE(fs::exists(units / "brindlecap-reminder-2.timer")) << "written before the manager answered";
    EXPECT_TRUE(fs::exists(units / "brindlecap-reminder-3.timer")) << "removed before the manager answered";
    std::ofstream(gate.string()) << "";
    timers.flush();
    EXPECT_FALSE(fs::exists(units / "brindlecap-reminder-1.timer"));
    EXPECT_FALSE(fs::exists(units / "brindlecap-reminder-3.timer"));
    EXPECT_NE(unit(2, ".timer").find("OnCalendar=2024-01-31 10:02:00 UTC"), std::string::npos);
    EXPECT_EQ(log("systemctl"), "--user show-environment\n--user daemon-reload\n--user stop brindlecap-reminder-3.timer\n"
                                "--user restart brindlecap-reminder-2.timer\n");
}

// A call in flight when quitting is killed at once, not at its own limit.
TEST_F(FakeDesktop, ACancelledCallIsKilledAtOnce) {
    hangingManager(root);
    std::atomic<bool> cancel{false};
    auto call = std::async(std::launch::async,
                           [&] { return platform::runProgram({"systemctl", "--user", "daemon-reload"}, 600, &cancel); });
    for (int i = 0; i < 1000 && readFile(root / "systemctl.pids").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const pid_t pid = std::atoi(readFile(root / "systemctl.pids").c_str());
    ASSERT_GT(pid, 0) << "the call never started";
    cancel = true;
    const bool ended = call.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!ended) ::kill(pid, SIGKILL);  // so that the test itself ends
    EXPECT_TRUE(ended) << "the cancelled call went on";
    EXPECT_EQ(call.get(), -1);
    EXPECT_NE(::kill(pid, 0), 0) << "the program outlived its cancelled call";
    // Once cancelled, nothing more is started.
    const std::string calls = log("systemctl");
    EXPECT_EQ(platform::runProgram({"systemctl", "--user", "daemon-reload"}, 600, &cancel), -1);
    EXPECT_EQ(log("systemctl"), calls);
}

// A hung call that started a program of its own (an agent asking for a
// password, say): ending the call ends that one too.
TEST_F(FakeDesktop, ACancelledCallTakesItsOwnChildrenWithIt) {
    fs::path p = root / "bin" / "systemctl";
    std::ofstream(p) << "#!/bin/sh\n/bin/sleep 600 &\necho $! > '" << (root / "child.pid").string()
                     << "'\nwait\n";
    chmod(p.c_str(), 0755);
    std::atomic<bool> cancel{false};
    auto call = std::async(std::launch::async,
                           [&] { return platform::runProgram({"systemctl", "--user", "daemon-reload"}, 600, &cancel); });
    for (int i = 0; i < 1000 && readFile(root / "child.pid").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const pid_t child = std::atoi(readFile(root / "child.pid").c_str());
    ASSERT_GT(child, 0) << "the call never started its child";
    cancel = true;
    EXPECT_EQ(call.get(), -1);
    // The child is not ours to reap: it is gone once it is a zombie or less.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        const std::string stat = readFile("/proc/" + std::to_string(child) + "/stat");
        const size_t close = stat.rfind(')');
        gone = stat.empty() || (close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z');
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!gone) ::kill(child, SIGKILL);
    EXPECT_TRUE(gone) << "the call's child outlived it";
}

// A call's answer: its exit status, and -1 for one that a signal ended
// (which said nothing) or that could not start.
TEST(HelperCall, AnswersItsExitStatusOrMinusOne) {
    struct Case {
        std::vector<std::string> argv;
        int answer;
    };
    const Case cases[] = {
        {{"sh", "-c", "exit 0"}, 0},
        {{"sh", "-c", "exit 3"}, 3},
        {{"sh", "-c", "kill -TERM $$"}, -1},
        {{"sh", "-c", "kill -KILL $$"}, -1},
        {{"sh", "-c", "exit 137"}, 137},  // a status that looks like a signal is still a status
        {{"brindlecap-no-such-program"}, -1},
        {{}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.empty() ? "(nothing)" : c.argv.back());
        EXPECT_EQ(platform::runProgram(c.argv, 30), c.answer);
    }
    // The game ignores a closed pipe; its helpers get the usual default
    // (a shell cannot undo an ignore it was started with).
    void (*before)(int) = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(platform::runProgram({"sh", "-c", "kill -PIPE $$; exit 0"}, 30), -1) << "the helper ignores SIGPIPE";
    std::signal(SIGPIPE, before);
}

// Where a helper is looked up (notify-send goes into the unit files by its
// full path): the first executable of that name in an absolute PATH entry;
// nothing, and no crash, for a PATH that is not set or a name with a slash.
TEST_F(FakeDesktop, AHelperIsFoundOnlyWhereThePathSays) {
    const fs::path first = root / "first", second = root / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    for (const fs::path& dir : {first, second}) {
        std::ofstream(dir / "helper") << "#!/bin/sh\n";
        chmod((dir / "helper").c_str(), 0755);
    }
    std::ofstream(first / "plain") << "not a program\n";
    chmod((first / "plain").c_str(), 0644);
    std::ofstream(second / "plain") << "#!/bin/sh\n";
    chmod((second / "plain").c_str(), 0755);
    // From inside root, so that a relative entry would find something.
    const fs::path wasIn = fs::current_path();
    struct Back {
        fs::path to;
        ~Back() { fs::current_path(to); }
    } back{wasIn};
    fs::current_path(root);
    struct Case {
        const char* what;
        std::optional<std::string> path;  // nullopt: PATH not set
        std::string name, found;
    } cases[] = {
        {"the first entry that has it", first.string() + ":" + second.string(), "helper", (first / "helper").string()},
        {"a file that cannot be run is passed over", first.string() + ":" + second.string(), "plain",
         (second / "plain").string()},
        {"a relative entry is passed over", "first:" + second.string(), "helper", (second / "helper").string()},
        {"empty entries are passed over", "::" + second.string() + ":", "helper", (second / "helper").string()},
        {"the last entry counts", "/nonexistent:" + second.string(), "helper", (second / "helper").string()},
        {"not there", first.string(), "missing", ""},
        {"a name with a slash is not looked up", first.string(), "first/helper", ""},
        {"no name", first.string(), "", ""},
        {"PATH not set", std::nullopt, "helper", ""},
    };
    for (const Case& c : cases) {
        if (c.path) setenv("PATH", c.path->c_str(), 1);
        else unsetenv("PATH");
        EXPECT_EQ(platform::findOnPath(c.name), c.found) << c.what;
    }
}

TEST_F(FakeDesktop, NoManagerAnsweringTheWorkersProbeWritesNoUnit) {
    fakeProgram("systemctl", 1);
    platform::DesktopOutlets out;
    out.userTimers = true;
    fs::create_directories(root / "data");
    auto host = platform::makeDesktopHost((root / "data").string(), out);
    host->showLocalNotification("Train", "KEY", 60, 1);
    host.reset();
    EXPECT_EQ(platform::readDesktopReminders((root / "data").string()).size(), 1u);
    EXPECT_FALSE(fs::exists(units / "brindlecap-reminder-1.timer"));
}

bool waitForFile(const fs::path& p) {
    for (int i = 0; i < 1000 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(p);
}

TEST_F(FakeDesktop, NotificationsGoToNotifySendAsSeparateArguments) {
    EXPECT_FALSE(platform::showDesktopNotification("Title", "no notify-send here"));
    fakeProgram("notify-send", 0);
    ASSERT_TRUE(platform::showDesktopNotification("Result shared", "-a message that starts with a dash"));
    ASSERT_TRUE(waitForFile(root / "notify-send.log"));
    for (int i = 0; i < 100 && log("notify-send").find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(log("notify-send"), "--app-name=Brindlecap -- Result shared -a message that starts with a dash\n");
}

}  // namespace
