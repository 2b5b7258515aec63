// Where the game writes whole files (shared results, reminders, timer
// units): never through a file or link planted under a temporary's name,
// never into a folder that is a link or another user's.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../../platform/src/atomic_file.h"
#include "desktop_fixture.h"
#include "engine/services.h"
#include "platform/desktop_host.h"

namespace fs = std::filesystem;

namespace {

using desktop_test::readFile;

class WrittenFolders : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brindle-folders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "data");
        fs::create_directories(root / "elsewhere");
        std::ofstream(root / "victim") << "precious";
    }
    void TearDown() override {
        engine::setWallClock(nullptr);
        fs::remove_all(root);
    }
    // Shares data/screenshot.jpg as a result, through a desktop with a
    // notifier and a clipboard; what the share said on stderr.
    std::string shareTheScreenshot() {
        engine::setWallClock(std::make_shared<desktop_test::FixedClock>());
        platform::DesktopOutlets out;
        out.notify = [](const std::string&, const std::string&) { return true; };
        out.copyText = [](const std::string&) { return true; };
        auto host = platform::makeDesktopHost((root / "data").string(), out);
        testing::internal::CaptureStderr();
        host->tweet("result", (root / "data" / "screenshot.jpg").string());
        return testing::internal::GetCapturedStderr();
    }
    fs::path root;
};

// Links planted under every name the next writes could take, all pointing
// at a file the writer must not touch.
TEST_F(WrittenFolders, APlantedLinkUnderATemporaryNameIsNeverWrittenThrough) {
    const fs::path target = root / "data" / "reminders.tsv";
    const std::string prefix = target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int n = 0; n < 4000; ++n) fs::create_symlink(root / "victim", root / "data" / (prefix + std::to_string(n)));
    for (int i = 0; i < 3; ++i) platform::writeFileAtomically(target.string(), "overwritten");
    EXPECT_EQ(readFile(root / "victim"), "precious");
    EXPECT_TRUE(fs::is_symlink(root / "data" / (prefix + "0"))) << "a planted link was replaced";
    // With the names past the planted ones free again, writes land.
    for (int n = 0; n < 4000; ++n) fs::remove(root / "data" / (prefix + std::to_string(n)));
    EXPECT_TRUE(platform::writeFileAtomically(target.string(), "mine"));
    EXPECT_EQ(readFile(target), "mine");
    EXPECT_EQ(readFile(root / "victim"), "precious");
}

TEST_F(WrittenFolders, AFolderThatIsALinkOrAnotherUsersIsRefusedWithOneLine) {
    struct Case {
        const char* name;
        bool needsRoot;
        const char* said;
    };
    const Case cases[] = {
        {"link", false, "is a symbolic link"},
        {"foreign", true, "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / c.name;
        if (std::string(c.name) == "link") {
            fs::create_symlink(root / "elsewhere", folder);
        } else {
            if (::geteuid() != 0) {
                std::printf("skipped the %s case: only root can give a folder to another user\n", c.name);
                continue;
            }
            const passwd* nobody = ::getpwnam("nobody");
            fs::create_directories(folder);
            ASSERT_EQ(::chown(folder.c_str(), nobody ? nobody->pw_uid : 65534, nobody ? nobody->pw_gid : 65534), 0);
        }
        EXPECT_NE(platform::writableFolderProblem(folder.string()).find(c.said), std::string::npos);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(platform::writeFileAtomically((folder / "a.txt").string(), "x"));
        EXPECT_FALSE(platform::writeFileAtomically((folder / "b.txt").string(), "x"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("will not write into " + folder.string() + ": it " + c.said), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "said more than once: " << said;
        EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
        EXPECT_FALSE(fs::exists(folder / "a.txt"));
    }
    EXPECT_EQ(platform::writableFolderProblem((root / "data").string()), "");
}

// The shared folder as a link into someone else's folder: the share writes
// nothing there.
TEST_F(WrittenFolders, ASharedFolderThatIsALinkGetsNothing) {
    fs::create_symlink(root / "elsewhere", root / "data" / "shared");
    std::ofstream(root / "data" / "screenshot.jpg") << "jpeg";
    const std::string said = shareTheScreenshot();
    EXPECT_NE(said.find("is a symbolic link"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}

// A link planted where the capture is looked for is not moved into the
// shared folder: that would share whatever it points at.
TEST_F(WrittenFolders, AScreenshotThatIsALinkIsNotShared) {
    fs::create_symlink(root / "victim", root / "data" / "screenshot.jpg");
    shareTheScreenshot();
    for (const auto& e : fs::directory_iterator(root / "data" / "shared"))
        EXPECT_NE(e.path().extension(), ".jpg") << e.path() << " was shared";
    EXPECT_EQ(readFile(root / "victim"), "precious");
}

}  // namespace
