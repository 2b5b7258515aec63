// The game under failing disk calls (the fault shim preloaded into a child)
// and on a read-only data directory: it keeps running, a failed store write
// is reported as failed, values stored earlier stay intact across a restart,
// and a screenshot that cannot be stored is never shared.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../soak/child_process.h"

namespace fs = std::filesystem;

namespace {

// Each test gives a scratch data directory to one or more child games and judges them by their
// printed lines, their exit status and what a later child reads from the same directory. Faults
// start either with an "arm" step in the middle of a run or through the environment before main. A
// second child is what proves a value is on disk, since the first could answer from memory. The
// directory is deleted when its owner goes out of scope, and errors while deleting are ignored;
// path is empty if it could not be created.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "brindle-faults-XXXXXX").string();
        path = mkdtemp(tmpl.data()) ? tmpl : "";
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string path;
};

// What one child left behind. A child that never started keeps status -1 and no lines, so ended()
// is false for it.
struct ChildRun {
    std::vector<std::string> lines;
    int status = -1;
    // Compares whole lines, so "set KEY 9" does not match "set KEY 9 failed".
    bool has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    // The rest of the first line that starts with prefix, or "".
    std::string after(const std::string& prefix) const {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test. For the line "failed 3", after("failed ") returns "3".
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
        return "";
    }
    // A crash fails the first condition and a rejected step the second, as the child then returns
    // 2. The "end" line is printed after the last step, so it shows that the whole script ran.
    bool ended() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0 && has("end"); }
};

// faultsFromStart arms the shim before the game opens anything.
ChildRun runChild(const std::string& dataDir, std::vector<std::string> steps, const std::string& faultsFromStart = "") {
    std::vector<std::string> argv{FAULT_CHILD, dataDir};
    argv.insert(argv.end(), steps.begin(), steps.end());
    // The shim is loaded even when no fault is wanted, because the child looks up its functions at
    // startup and exits with 3 if they are absent.
    std::vector<std::string> env{std::string("LD_PRELOAD=") + FAULT_SHIM};
    if (!faultsFromStart.empty()) env.push_back("BRINDLE_FAULTS=" + faultsFromStart);
    childproc::Child child(argv, env);
    ChildRun run;
    if (!child.started()) return run;
    std::string line;
    while (child.readLine(line, 120000)) run.lines.push_back(line);
    // The exit status is taken only after the output has been read.
    run.status = child.wait();
    return run;
}

std::string joined(const ChildRun& run) {
    std::string out;
    for (const auto& l : run.lines) out += l + "\n";
    return out;
}

// One way for the store's file access to fail. With "pwrite" and after = 1 the first matching
// write succeeds and the second fails, leaving the update half done.
struct StoreFault {
    const char* calls;
    const char* error;
    int after;      // matching calls let through first
    bool mayLand;   // the bytes may be whole on disk before the failing call
};

// GoogleTest finds this overload by argument type and uses it to describe the parameter; otherwise
// it would print the struct's raw bytes.
void PrintTo(const StoreFault& f, std::ostream* os) { *os << f.calls << " " << f.error << " after " << f.after; }

class StoreWriteFaults : public ::testing::TestWithParam<StoreFault> {};

// A write the disk fails is reported, read back meanwhile, and written with
// the next write once the disk behaves; the values before it stay.
TEST_P(StoreWriteFaults, FailedWriteIsReportedKeptAndWrittenOnceTheDiskBehaves) {
    const StoreFault& fault = GetParam();
    ScratchDir dir;
    std::string plan = std::string("calls=") + fault.calls + ";errno=" + fault.error +
                       ";path=settings.db;after=" + std::to_string(fault.after);
    ChildRun run = runChild(dir.path, {"set:UDKEY_M_BEST_SCORE:3", "set:UDKEY_O_BEST_LEVEL:5", "arm:" + plan,
                                  "set:UDKEY_O_BEST_LEVEL:9", "failed", "get:UDKEY_O_BEST_LEVEL", "disarm",
                                  "frames:30", "get:UDKEY_M_BEST_SCORE", "set:UDKEY_P_BEST_TIME:77"});
    ASSERT_TRUE(run.ended()) << joined(run);
    ASSERT_NE(run.after("failed "), "0") << "the store made no such call:\n" << joined(run);
    EXPECT_TRUE(run.has("set UDKEY_O_BEST_LEVEL 9 failed")) << joined(run);
    EXPECT_TRUE(run.has("get UDKEY_O_BEST_LEVEL 9")) << "the failed value was dropped:\n" << joined(run);
    EXPECT_TRUE(run.has("get UDKEY_M_BEST_SCORE 3")) << joined(run);
    // Once the disk behaves again the same store takes writes.
    EXPECT_TRUE(run.has("set UDKEY_P_BEST_TIME 77 ok")) << joined(run);

    ChildRun again = runChild(dir.path, {"get:UDKEY_M_BEST_SCORE", "get:UDKEY_O_BEST_LEVEL", "get:UDKEY_P_BEST_TIME"});
    ASSERT_TRUE(again.ended()) << joined(again);
    EXPECT_TRUE(again.has("get UDKEY_M_BEST_SCORE 3")) << joined(again);
    EXPECT_TRUE(again.has("get UDKEY_P_BEST_TIME 77")) << joined(again);
    EXPECT_EQ(again.after("get UDKEY_O_BEST_LEVEL "), "9") << "held back, then lost";
}

INSTANTIATE_TEST_SUITE_P(Calls, StoreWriteFaults,
                         ::testing::Values(StoreFault{"pwrite", "EIO", 0, false},
                                           StoreFault{"pwrite", "ENOSPC", 0, false},
                                           StoreFault{"pwrite", "EIO", 1, false},
                                           StoreFault{"fsync,fdatasync", "EIO", 0, true},
                                           StoreFault{"fsync,fdatasync", "ENOSPC", 0, true}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // comma is replaced: "fsync_fdatasync_EIO_after0".
                             std::string name = info.param.calls;
                             for (char& c : name)
                                 if (c == ',') c = '_';
                             return name + "_" + info.param.error + "_after" + std::to_string(info.param.after);
                         });

// The game plays on with what it saved though the disk refused it, and
// writes it at quit once the disk has room again.
TEST(GameUnderStoreFaults, KeepsRunningThroughSavesCommitsAndPlayAndLosesNothing) {
    ScratchDir dir;
    ChildRun run = runChild(dir.path, {"set:UDKEY_O_BEST_LEVEL:4", "commit:1010101:7:15",
                                  "arm:calls=write,pwrite,fsync,fdatasync,rename;errno=ENOSPC;path=" + dir.path,
                                  "save:UDKEY_O_BEST_LEVEL:12", "commit:0000001:23:59", "frames:120", "share",
                                  "failed", "disarm", "get:UDKEY_O_BEST_LEVEL", "get:UDKEY_NOTIFICATION_HOUR"});
    ASSERT_TRUE(run.ended()) << joined(run);
    EXPECT_NE(run.after("failed "), "0") << joined(run);
    EXPECT_TRUE(run.has("get UDKEY_O_BEST_LEVEL 12")) << joined(run);
    EXPECT_TRUE(run.has("get UDKEY_NOTIFICATION_HOUR 23")) << joined(run);
    EXPECT_TRUE(run.has("share calls 0")) << joined(run);

    ChildRun again = runChild(dir.path, {"get:UDKEY_O_BEST_LEVEL", "get:UDKEY_NOTIFICATION_HOUR",
                                    "get:UDKEY_NOTIFICATION_MINUTE"});
    ASSERT_TRUE(again.ended()) << joined(again);
    EXPECT_TRUE(again.has("get UDKEY_O_BEST_LEVEL 12")) << joined(again);
    EXPECT_TRUE(again.has("get UDKEY_NOTIFICATION_HOUR 23")) << joined(again);
    EXPECT_TRUE(again.has("get UDKEY_NOTIFICATION_MINUTE 59")) << joined(again);
}

// As on a read-only file system: nothing in the data directory can be
// created, opened for writing, written, synced or renamed, to the end of
// the run: what it saved is said lost at quit, and what was stored stays.
TEST(ReadOnlyDataDirectory, GameRunsRefusesWritesAndLeavesTheStoredValues) {
    ScratchDir dir;
    ChildRun before = runChild(dir.path, {"set:UDKEY_O_BEST_LEVEL:6", "set:UDKEY_M_BEST_SCORE:8"});
    ASSERT_TRUE(before.ended()) << joined(before);

    ChildRun readOnly = runChild(dir.path,
                                 {"set:UDKEY_O_BEST_LEVEL:9", "save:UDKEY_M_BEST_SCORE:1", "commit:1111111:6:0",
                                  "frames:120", "share", "failed", "armed-to-the-end"},
                                 "calls=open,write,pwrite,fsync,fdatasync,rename;errno=EROFS;path=" + dir.path);
    ASSERT_TRUE(readOnly.ended()) << joined(readOnly);
    EXPECT_NE(readOnly.after("failed "), "0") << joined(readOnly);
    EXPECT_TRUE(readOnly.has("set UDKEY_O_BEST_LEVEL 9 failed")) << joined(readOnly);
    EXPECT_TRUE(readOnly.has("share calls 0")) << joined(readOnly);

    ChildRun after = runChild(dir.path, {"get:UDKEY_O_BEST_LEVEL", "get:UDKEY_M_BEST_SCORE"});
    ASSERT_TRUE(after.ended()) << joined(after);
    EXPECT_TRUE(after.has("get UDKEY_O_BEST_LEVEL 6")) << joined(after);
    EXPECT_TRUE(after.has("get UDKEY_M_BEST_SCORE 8")) << joined(after);
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
}

// One fault on the way to a shared screenshot. The expected text is a complete output line,
// compared as a whole.
struct ShotFault {
    const char* name;
    const char* plan;  // "" arms nothing
    const char* expected;
};

void PrintTo(const ShotFault& f, std::ostream* os) { *os << f.name; }

class ScreenshotFaults : public ::testing::TestWithParam<ShotFault> {};

TEST_P(ScreenshotFaults, ShareCallsOnlyForAStoredScreenshot) {
    ScratchDir dir;
    std::vector<std::string> steps;
    // Tests the first character, so an empty plan adds no step and the child runs with the shim
    // idle.
    if (*GetParam().plan) steps.push_back(std::string("arm:") + GetParam().plan);
    steps.push_back("share");
    ChildRun run = runChild(dir.path, steps);
    ASSERT_TRUE(run.ended()) << joined(run);
    EXPECT_TRUE(run.has(GetParam().expected)) << joined(run);
}

// The case without a fault must share exactly once; this shows that the zeros in the other cases
// come from the faults and not from a button that does nothing. A rename matches if either its old
// or its new path contains "screenshot".
INSTANTIATE_TEST_SUITE_P(Cases, ScreenshotFaults,
                         ::testing::Values(ShotFault{"NoFault", "", "share calls 1"},
                                           ShotFault{"RenameFails", "calls=rename;errno=EIO;path=screenshot",
                                                     "share calls 0"},
                                           ShotFault{"SyncFails", "calls=fsync,fdatasync;errno=ENOSPC;path=screenshot",
                                                     "share calls 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
