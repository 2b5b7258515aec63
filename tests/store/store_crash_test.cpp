// The store across the end of a real process: a normal exit, and SIGKILL
// sent the moment a save has returned.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/services.h"
#include "engine_backend/backend.h"
#include "store_fixture.h"
#include "util/SaveData.h"

extern char** environ;

using namespace store_test;

namespace {

// The child with its standard output on a pipe.
class Child {
public:
    Child(const std::string& storePath, const char* mode) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::string program = STORE_CHILD;
        char* argv[] = {program.data(), const_cast<char*>(storePath.c_str()), const_cast<char*>(mode), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            wait();
        }
        if (out_) fclose(out_);
    }
    bool started() const { return pid_ > 0 && out_; }
    // The next line of output without its newline; "" at the end.
    std::string readLine() {
        char buf[256];
        if (!fgets(buf, sizeof buf, out_)) return "";
        std::string line = buf;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }
    void killNow() { kill(pid_, SIGKILL); }
    // The raw wait status.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

class StoreCrashTest : public ::testing::Test {
protected:
    void TearDown() override { engine::setKeyValueStore(nullptr); }
    // Runs the child in `mode`, kills it once it has printed `lines` lines
    // and gives the last one; empty when it ended sooner or did not die by the kill.
    std::string lastLineBeforeKill(const char* mode, int lines) {
        Child child(path, mode);
        if (!child.started()) return "";
        std::string line;
        for (int i = 0; i < lines; ++i) line = child.readLine();
        child.killNow();
        const int status = child.wait();
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? line : "";
    }
    // A kill mid-write is not damage: nothing of the store is moved aside.
    void expectNothingMovedAside() {
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
    }
    ScratchDir dir;
    std::string path = dir.file("settings.db");
};

TEST_F(StoreCrashTest, EveryTypedValueSurvivesARestartOfTheProcess) {
    Child child(path, "write");
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.readLine(), "written");
    int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    engine::setKeyValueStore(engine::backend::openSqliteStore(path));
    for (const auto& tv : typedValues()) {
        Value got = load(tv.key, tv.value);
        EXPECT_TRUE(same(got, tv.value)) << tv.key << ": read " << describe(got) << ", wrote " << describe(tv.value);
    }
}

// The child prints n only after saveInt(n) has returned and runs on
// writing, so the kill lands at an arbitrary point of a later write: n must
// be in the store, and the store must open as it is, not as damaged.
TEST_F(StoreCrashTest, SaveThatReturnedSurvivesSigkill) {
    for (int linesToRead : {1, 2, 5, 17, 40}) {
        const std::string line = lastLineBeforeKill("count", linesToRead);
        ASSERT_FALSE(line.empty()) << "the child ended before the kill, or not by it";
        ASSERT_EQ(std::stoi(line), linesToRead);

        auto store = engine::backend::openSqliteStore(path);
        EXPECT_GE(store->getInt("counter"), linesToRead);
        expectNothingMovedAside();
    }
}

// The same for the history: every run appended before the kill is there,
// in order, and the file opens as it is.
TEST_F(StoreCrashTest, RunThatReturnedSurvivesSigkill) {
    for (int linesToRead : {1, 3, 25}) {
        const std::string line = lastLineBeforeKill("runs", linesToRead);
        ASSERT_FALSE(line.empty()) << "the child ended before the kill, or not by it";
        ASSERT_EQ(std::stoi(line), linesToRead);

        auto runs = engine::backend::storeRunHistory(engine::backend::openSqliteStore(path))->runs();
        ASSERT_GE(runs.size(), size_t(linesToRead));
        for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].value, double(i + 1)) << i;
        expectNothingMovedAside();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    }
}

}  // namespace
