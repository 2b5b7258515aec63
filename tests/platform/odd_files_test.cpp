// Files replaced by something else than a file: the reader never blocks or
// floods, treats them as absent and says so once; a link is followed only
// for assets, where packages use them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "engine/safe_file.h"
#include "engine/services.h"
#include "platform/desktop_host.h"

namespace fs = std::filesystem;

namespace {

const char* const kGoodLine = "7\tNOTIKEY_X\t1706695200\thello\n";

struct OddFile {
    const char* fault;
    // Puts something at path (scratch is a directory to keep other files in).
    std::function<void(const fs::path& path, const fs::path& scratch)> make;
    bool followedAsAsset;  // an asset may be a link to a regular file
};

void PrintTo(const OddFile& c, std::ostream* os) { *os << c.fault; }

class OddFiles : public ::testing::TestWithParam<OddFile> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brindle-odd-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directory(dir / "elsewhere");
        GetParam().make(dir / "reminders.tsv", dir / "elsewhere");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs read on another thread; a FIFO the old reader would wait on for
    // ever is given a writer that closes at once, so the test itself ends.
    template <class F>
    auto withinSeconds(F read) {
        auto result = std::async(std::launch::async, read);
        bool prompt = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!prompt) ::close(::open((dir / "reminders.tsv").c_str(), O_WRONLY | O_NONBLOCK));
        EXPECT_TRUE(prompt) << "the read blocked";
        return result.get();
    }
    fs::path dir;
};

TEST_P(OddFiles, ReminderFileIsTreatedAsAbsentAndReportedOnce) {
    ::testing::internal::CaptureStderr();
    auto first = withinSeconds([&] { return platform::readDesktopReminders(dir.string()); });
    auto second = withinSeconds([&] { return platform::readDesktopReminders(dir.string()); });
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    const std::string path = (dir / "reminders.tsv").string();
    size_t at = said.find(path);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(path, at + 1), std::string::npos) << "reported more than once:\n" << said;
}

TEST_P(OddFiles, AssetIsReadOnlyWhenItIsARegularFileOrALinkToOne) {
    auto& files = engine::FileUtils::instance();
    files.setSearchPaths({dir.string()});
    ::testing::internal::CaptureStderr();
    std::string got = withinSeconds([&] { return files.getStringFromFile((dir / "reminders.tsv").string()); });
    ::testing::internal::GetCapturedStderr();
    files.setSearchPaths({});
    EXPECT_EQ(got, GetParam().followedAsAsset ? std::string(kGoodLine) : std::string());
}

void link(const fs::path& target, const fs::path& at) { fs::create_symlink(target, at); }

INSTANTIATE_TEST_SUITE_P(
    Cases, OddFiles,
    ::testing::Values(
        OddFile{"FifoWouldBlockTheOpenForEver", [](const fs::path& p, const fs::path&) { mkfifo(p.c_str(), 0600); },
                false},
        OddFile{"LinkToDevZeroWouldNeverEnd", [](const fs::path& p, const fs::path&) { link("/dev/zero", p); },
                false},
        OddFile{"LinkToAFifoWouldBlockTheOpen",
                [](const fs::path& p, const fs::path& scratch) {
                    mkfifo((scratch / "fifo").c_str(), 0600);
                    link(scratch / "fifo", p);
                },
                false},
        OddFile{"LinkOutOfTheDataDirectoryWouldBeFollowed",
                [](const fs::path& p, const fs::path& scratch) {
                    std::ofstream(scratch / "theirs.tsv") << kGoodLine;
                    link(scratch / "theirs.tsv", p);
                },
                true},
        OddFile{"DirectoryInThePlaceOfTheFile", [](const fs::path& p, const fs::path&) { fs::create_directory(p); },
                false},
        OddFile{"FileOverItsSizeCapWouldFillMemory",
                [](const fs::path& p, const fs::path&) {
                    std::ofstream(p) << kGoodLine;
                    fs::resize_file(p, (64u << 20) + 1);  // sparse: no time to write
                },
                false}),
    [](const auto& info) { return std::string(info.param.fault); });

// Files that report a size of 0 (as /proc's do) are read to their end, and
// refused when that end is past the limit: what fits the limit is not the
// whole file.
TEST(SizeLessFile, IsReadWholeOrRefused) {
    const std::string path = "/proc/self/status";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_size != 0) GTEST_SKIP() << path << " does not report a size of 0 here";
    std::string whole;
    ASSERT_EQ(engine::readRegularFile(path, 1u << 20, false, whole), engine::FileRead::Ok);
    ASSERT_GT(whole.size(), 64u);
    EXPECT_EQ(whole.back(), '\n') << "cut short";

    ::testing::internal::CaptureStderr();
    std::string cut = "stale";
    EXPECT_EQ(engine::readRegularFile(path, 64, false, cut), engine::FileRead::Refused);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(cut, "") << "a part was handed out as the whole file";
}

}  // namespace
