// `brindlecap --history` from the outside: the runs a store holds, oldest
// first in the format asked for; the header alone where there are none; a
// store that cannot be read said and left as it is.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine_backend/backend.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

// Starts the real program with --history and compares its output and exit status with fixed text.
// Each test gets a fresh temporary folder to use as the data directory, and store() is the
// settings file inside it. The first test fills that store through the engine's own backend and
// lets the program read it back; the others give it no store, a damaged one, bad arguments or an
// output that fails. Status 0 means the history was printed, 1 that reading or writing failed, and
// 2 that the arguments were refused.
class HistoryOption : public ::testing::Test {
protected:
    HistoryOption() {
        char pattern[] = "/tmp/brindle-history-XXXXXX";
        if (mkdtemp(pattern)) dir = pattern;
    }
    ~HistoryOption() override {
        // With an error code remove_all reports failure instead of throwing, which would end the
        // test process from a destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string store() const { return dir + "/settings.db"; }
    std::string dir;
};

TEST_F(HistoryOption, PrintsTheStoredRunsOldestFirstInEachFormat) {
    {
        // The inner block ends the history's life before the program opens the same file.
        auto history = engine::backend::storeRunHistory(engine::backend::openSqliteStore(store()));
        // Appended newest first, so the expected order must come from the end time. The offsets
        // also set instant against local date: 1767229200 at -5 h reads 2025-12-31T20:00, yet it
        // is an hour after 1767225600, which at +9 h reads 2026-01-01T09:00. Sorting the printed
        // times would swap the rows.
        engine::RunRecord later{"matrix", 12, "12", 1767229200, -5 * 3600, 30.25, true, "1.5.0"};
        engine::RunRecord earlier{"order", 7, "Level 7, again", 1767225600, 9 * 3600, 41.2, false, "1.4.0"};
        ASSERT_TRUE(history->append(later));
        ASSERT_TRUE(history->append(earlier));
    }
    struct Case {
        std::vector<std::string> format;
        std::string printed;
    };
    for (const Case& c : {
             // No format option means CSV, with CRLF line ends and quotes around the value that
             // holds a comma. TSV ends lines with LF and leaves that comma unquoted.
             Case{{},
                  "mode,value,shown,ended,duration,seeded,version\r\n"
                  "order,7,\"Level 7, again\",2026-01-01T09:00:00+09:00,41.2,false,1.4.0\r\n"
                  "matrix,12,12,2025-12-31T20:00:00-05:00,30.25,true,1.5.0\r\n"},
             Case{{"--history-format", "tsv"},
                  "mode\tvalue\tshown\tended\tduration\tseeded\tversion\n"
                  "order\t7\tLevel 7, again\t2026-01-01T09:00:00+09:00\t41.2\tfalse\t1.4.0\n"
                  "matrix\t12\t12\t2025-12-31T20:00:00-05:00\t30.25\ttrue\t1.5.0\n"},
             Case{{"--history-format", "json"},
                  "[\n  {\"mode\": \"order\", \"value\": 7, \"shown\": \"Level 7, again\", \"ended\": "
                  "\"2026-01-01T09:00:00+09:00\", \"duration\": 41.2, \"seeded\": false, \"version\": \"1.4.0\"},\n"
                  "  {\"mode\": \"matrix\", \"value\": 12, \"shown\": \"12\", \"ended\": \"2025-12-31T20:00:00-05:00\", "
                  "\"duration\": 30.25, \"seeded\": true, \"version\": \"1.5.0\"}\n]\n"},
         }) {
        std::vector<std::string> args = {"--history", "--data-dir", dir};
        args.insert(args.end(), c.format.begin(), c.format.end());
        const auto run = desktoptest::runProgram(args);
        EXPECT_EQ(run.status, 0);
        // The output holds both streams, so equality also shows that nothing was written to
        // standard error.
        EXPECT_EQ(run.output, c.printed);
    }
}

TEST_F(HistoryOption, NoRunsPrintTheHeaderAndMakeNothing) {
    const std::string fresh = dir + "/never-played";
    const auto run = desktoptest::runProgram({"--data-dir", fresh, "--history"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "mode,value,shown,ended,duration,seeded,version\r\n");
    // Reading the history must not create the data directory it was pointed at.
    EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(HistoryOption, AStoreThatCannotBeReadIsSaidAndLeftAlone) {
    const std::string damaged(5000, 'x');
    std::ofstream(store(), std::ios::binary) << damaged;
    const auto run = desktoptest::runProgram({"--history", "--data-dir", dir});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("brindlecap: cannot read the history: " + store()), std::string::npos) << run.output;
    std::ifstream in(store(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
    // One entry left means no journal, backup or renamed copy appeared beside the store.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(HistoryOption, BadFormatsAreRefused) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--history", "--history-format", "xml"},
                                                 std::vector<std::string>{"--history", "--history-format"},
                                                 std::vector<std::string>{"--history-format", "csv"}}) {
        auto with = args;
        // The folder goes last, so in the second case the word after --history-format is
        // --data-dir, not the end of the line. The third case has a valid format but lacks
        // --history itself.
        with.insert(with.end(), {"--data-dir", dir});
        const auto run = desktoptest::runProgram(with);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("--history"), std::string::npos) << run.output;
    }
}

// A standard output that takes nothing (a full disk) is an error, not a
// printed history.
TEST_F(HistoryOption, AnOutputThatCannotBeWrittenIsAnError) {
    // The order of redirections matters: standard error is first joined to the pipe, then standard
    // output alone moves to /dev/full. runProgram merges the two streams, so it can't be used
    // here.
    const std::string command = std::string("'") + BRINDLECAP_EXE + "' --history --data-dir '" + dir +
                                "' 2>&1 >/dev/full </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char chunk[512];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) said.append(chunk, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(said.find("brindlecap: cannot write the history: No space left on device"), std::string::npos) << said;
}

}  // namespace
