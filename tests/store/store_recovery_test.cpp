// Damaged store files: each is kept aside byte for byte under a new name,
// and the game starts again on its first-launch defaults. Files the player
// may not open are not damaged: they stay exactly as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>

#include "engine/services.h"
#include "engine_backend/backend.h"
#include "../util/unprivileged.h"
#include "store_fixture.h"
#include "scenes/GameMode.h"
#include "util/SaveData.h"

using namespace store_test;
namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A healthy store of several pages, closed so everything is in the main file.
std::string healthyStoreBytes(const fs::path& scratch) {
    fs::path p = scratch / "healthy.db";
    {
        auto store = engine::backend::openSqliteStore(p.string());
        for (int i = 0; i < 200; ++i) store->setString("key" + std::to_string(i), std::string(300, 'a' + i % 26));
    }
    return readBytes(p);
}

// Names in dir that start with "<name>.corrupt-", without companions.
std::vector<fs::path> asideFiles(const fs::path& dir, const std::string& name) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.rfind(name + ".corrupt-", 0) == 0 && !n.ends_with("-wal") && !n.ends_with("-shm") &&
            !n.ends_with("-journal"))
            found.push_back(e.path());
    }
    return found;
}

void expectFirstLaunchDefaults() {
    EXPECT_TRUE(SaveData::writeFirstLaunchDefaults(firstLaunchRecords()));
    EXPECT_TRUE(SaveData::loadBool(kKeyAppLaunched));
    EXPECT_EQ(SaveData::loadInt(kKeyPBestTime), 9999);
    EXPECT_EQ(SaveData::loadString(kKeyNotificationWeek), "0111110");
    EXPECT_FALSE(SaveData::loadBool(kKeyNotificationSet));
}

class StoreRecoveryTest : public ::testing::Test {
protected:
    void TearDown() override { engine::setKeyValueStore(nullptr); }
    ScratchDir dir;
    std::string path = dir.file("settings.db");
};

struct Damage {
    const char* name;
    // Turns the bytes of a healthy store into what is left at the path.
    std::function<std::string(std::string)> make;
    // A write-ahead log left beside it, when there is one.
    std::function<std::string()> wal = nullptr;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedFileTest : public StoreRecoveryTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFileTest, IsKeptAsideAndAFreshStoreStartsOnDefaults) {
    const std::string damaged = GetParam().make(healthyStoreBytes(dir.path()));
    writeBytes(path, damaged);
    const std::string wal = GetParam().wal ? GetParam().wal() : "";
    if (!wal.empty()) writeBytes(path + "-wal", wal);

    ::testing::internal::CaptureStderr();
    engine::setKeyValueStore(engine::backend::openSqliteStore(path));
    const std::string said = ::testing::internal::GetCapturedStderr();
    expectFirstLaunchDefaults();
    EXPECT_EQ(SaveData::loadString("key1"), "") << "old data leaked into the fresh store";

    auto aside = asideFiles(dir.path(), "settings.db");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(path + " was damaged or not the game's; kept as " + aside[0].string()), std::string::npos)
        << said;
    EXPECT_TRUE(readBytes(aside[0]) == damaged) << "the kept file was changed";
    if (!wal.empty()) {
        EXPECT_TRUE(readBytes(aside[0].string() + "-wal") == wal) << "the log was not kept with it";
    }

    // The fresh store is a real one: it keeps what the defaults wrote.
    engine::setKeyValueStore(engine::backend::openSqliteStore(path));
    EXPECT_FALSE(SaveData::writeFirstLaunchDefaults(firstLaunchRecords()));
    EXPECT_EQ(asideFiles(dir.path(), "settings.db").size(), 1u);
}

std::string randomBytes(size_t n) {
    std::mt19937 gen(1234);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

// The bytes of a database another program made with sql, holding a row
// that is no business of ours.
std::function<std::string(std::string)> madeBy(std::string sql) {
    return [sql](std::string) {
        ScratchDir other;
        sqlite3* db = nullptr;
        sqlite3_open(other.file("o.db").c_str(), &db);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE TABLE theirs(x); INSERT INTO theirs VALUES(1)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return readBytes(other.file("o.db"));
    };
}

// The log of another database of many tables, as it stands while that
// database is open (nothing checkpointed yet): beside a store restored from
// a backup, SQLite would replay it into the store.
std::string logOfAnotherDatabase() {
    ScratchDir other;
    sqlite3* db = nullptr;
    sqlite3_open(other.file("o.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    for (int i = 0; i < 30; ++i) {
        const std::string t = "t" + std::to_string(i);
        sqlite3_exec(db, ("CREATE TABLE " + t + "(x); INSERT INTO " + t + " VALUES(randomblob(500))").c_str(), nullptr,
                     nullptr, nullptr);
    }
    std::string wal = readBytes(other.file("o.db-wal"));
    sqlite3_close(db);
    return wal;
}

INSTANTIATE_TEST_SUITE_P(
    Store, DamagedFileTest,
    ::testing::Values(
        Damage{"RandomBytes", [](std::string) { return randomBytes(8192); }},
        Damage{"PlainText", [](std::string) { return std::string("UDKEY_PLAY_BGM=1\nUDKEY_PLAY_SE=1\n"); }},
        Damage{"HeaderCutShort", [](std::string db) { return db.substr(0, 60); }},
        Damage{"TruncatedToHalf", [](std::string db) { return db.substr(0, db.size() / 2); }},
        Damage{"PagesOverwritten",
               [](std::string db) {
                   std::string garbage = randomBytes(db.size() / 2);
                   return db.replace(4096, garbage.size(), garbage);
               }},
        Damage{"DatabaseOfAnotherProgram", madeBy("CREATE TABLE kv(id INTEGER PRIMARY KEY, payload BLOB)")},
        // Our columns in another shape: writes would add rows, fail, or
        // mix up keys that differ only in case.
        Damage{"TableWithoutPrimaryKeyWouldAddDuplicateRows", madeBy("CREATE TABLE kv(key TEXT, type TEXT, value)")},
        Damage{"ExtraNotNullColumnWouldFailEveryWrite",
               madeBy("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value, "
                      "owner TEXT NOT NULL) WITHOUT ROWID")},
        Damage{"ViewUnderTheTablesNameWouldFailEveryWrite",
               madeBy("CREATE TABLE t(key TEXT, type TEXT, value); CREATE VIEW kv AS SELECT * FROM t")},
        Damage{"KeysFoldedToOneCaseWouldMergeKeys",
               madeBy("CREATE TABLE kv(key TEXT PRIMARY KEY COLLATE NOCASE NOT NULL, type TEXT NOT NULL, value) "
                      "WITHOUT ROWID")},
        Damage{"TypedValueColumnWouldChangeStoredBytes",
               madeBy("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value INTEGER) "
                      "WITHOUT ROWID")},
        Damage{"TriggerOnTheTableWouldRefuseWrites",
               madeBy("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
                      "CREATE TRIGGER no BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'no'); END")},
        Damage{"UniqueIndexOnTheTableWouldRefuseWrites",
               madeBy("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
                      "CREATE UNIQUE INDEX one_per_type ON kv(type)")},
        Damage{"HealthyStoreWithTheLogOfAnotherDatabase", [](std::string db) { return db; }, logOfAnotherDatabase},
        // A table under the history's name without the history's columns,
        // and a trigger that would rewrite or refuse the runs.
        Damage{"RunsTableOfAnotherProgram",
               madeBy("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
                      "CREATE TABLE runs(id INTEGER PRIMARY KEY, payload BLOB)")},
        Damage{"TriggerOnTheRunsTable",
               madeBy("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
                      "CREATE TABLE runs(id INTEGER PRIMARY KEY, mode, value, shown, ended_at, utc_offset, duration, "
                      "seeded, version);"
                      "CREATE TRIGGER no BEFORE INSERT ON runs BEGIN SELECT RAISE(ABORT, 'no'); END")},
        Damage{"TableNameInOtherCase", madeBy("CREATE TABLE KV(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                                              "value) WITHOUT ROWID")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreRecoveryTest, DirectoryInThePlaceOfTheFileIsMovedAside) {
    fs::create_directory(path);
    writeBytes(fs::path(path) / "inside.txt", "kept");

    engine::setKeyValueStore(engine::backend::openSqliteStore(path));
    expectFirstLaunchDefaults();
    auto aside = asideFiles(dir.path(), "settings.db");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(aside[0] / "inside.txt"), "kept");
}

// A write-ahead log belongs to the file it was written for; left behind it
// would be replayed into the fresh store.
TEST_F(StoreRecoveryTest, WriteAheadLogGoesAsideWithItsFile) {
    const std::string healthy = healthyStoreBytes(dir.path());
    writeBytes(path, healthy);
    std::string wal;
    {
        auto store = engine::backend::openSqliteStore(path);
        store->setString("key1", "changed");
        wal = readBytes(path + "-wal");  // there until the store closes
    }
    ASSERT_FALSE(wal.empty());
    writeBytes(path, healthy.substr(0, healthy.size() / 2));
    writeBytes(path + "-wal", wal);

    engine::setKeyValueStore(engine::backend::openSqliteStore(path));
    EXPECT_EQ(SaveData::loadString("key1"), "");
    expectFirstLaunchDefaults();
    auto aside = asideFiles(dir.path(), "settings.db");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(readBytes(aside[0].string() + "-wal") == wal);
}

// A clean close leaves no log of ours: one found beside the store at the
// next start is never the store's own.
TEST_F(StoreRecoveryTest, CloseLeavesNoLogBehind) {
    {
        auto store = engine::backend::openSqliteStore(path);
        auto second = engine::backend::openSqliteStore(path);
        ASSERT_TRUE(store->setString("key1", std::string(10000, 'x')));
        ASSERT_TRUE(second->setInt("key2", 2));
        ASSERT_TRUE(fs::exists(path + "-wal"));
    }
    EXPECT_FALSE(fs::exists(path + "-wal"));
    engine::setKeyValueStore(engine::backend::openSqliteStore(path));
    EXPECT_EQ(SaveData::loadInt("key2"), 2);
    EXPECT_TRUE(asideFiles(dir.path(), "settings.db").empty());
}

// Earlier aside files, also ones named for this very second, stay intact.
TEST_F(StoreRecoveryTest, NoExistingFileIsOverwritten) {
    std::vector<std::pair<fs::path, std::string>> decoys;
    std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t <= now + 2; ++t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        fs::path p = path + ".corrupt-" + stamp;
        decoys.emplace_back(p, "decoy " + p.filename().string());
        writeBytes(p, decoys.back().second);
    }
    for (int round = 0; round < 3; ++round) {
        writeBytes(path, "damaged " + std::to_string(round));
        auto store = engine::backend::openSqliteStore(path);
        EXPECT_TRUE(store->setInt("round", round));
    }
    for (const auto& [p, bytes] : decoys) EXPECT_EQ(readBytes(p), bytes) << p;

    std::set<std::string> kept;
    for (const auto& p : asideFiles(dir.path(), "settings.db")) kept.insert(readBytes(p));
    for (int round = 0; round < 3; ++round) EXPECT_TRUE(kept.count("damaged " + std::to_string(round))) << round;
    EXPECT_EQ(kept.size(), decoys.size() + 3);
}

// A store file (or one of its logs) this user may not open: after a run
// with sudo it belongs to root, or its mode was set to 000. Nothing may be
// judged, moved or changed; the start can be refused by naming the file.
struct Unopenable {
    const char* name;
    const char* blocked;  // the file whose mode shuts this user out
    mode_t mode;
};

void PrintTo(const Unopenable& c, std::ostream* os) { *os << c.name; }

class UnopenableFileTest
    : public StoreRecoveryTest,
      public ::testing::WithParamInterface<std::tuple<Unopenable, unprivileged::Runner>> {};

TEST_P(UnopenableFileTest, IsLeftAsItIsAndNamed) {
    const auto& [c, runner] = GetParam();
    if (auto why = unprivileged::whyNot(runner); !why.empty()) GTEST_SKIP() << why;
    {
        auto store = engine::backend::openSqliteStore(path);
        ASSERT_TRUE(store->setInt(kKeyPBestTime, 1805));
    }
    writeBytes(path + "-wal", "");  // a log beside it, as a killed run leaves
    const std::string blocked = path + c.blocked;
    const std::string mainBytes = readBytes(path);
    // The folder and the other files are the player's to change, also for
    // the unprivileged child (they are root's there): only the blocked file's
    // mode shuts the player out.
    fs::permissions(dir.path(), fs::perms::all);
    for (const std::string& f : {path, path + "-wal"}) ASSERT_EQ(::chmod(f.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(blocked.c_str(), c.mode), 0);

    const std::string failure = unprivileged::run(runner, [&]() -> std::string {
        const std::string problem = engine::backend::storeAccessProblem(path);
        if (problem != blocked + ": permission denied") return "storeAccessProblem said \"" + problem + "\"";
        auto store = engine::backend::openSqliteStore(path);
        if (store->getInt(kKeyPBestTime) != 0) return "opened a store it cannot write";
        if (store->setInt(kKeyPBestTime, 1)) return "a write was reported as done";
        return "";
    });
    EXPECT_EQ(failure, "");
    ::chmod(blocked.c_str(), 0600);
    EXPECT_TRUE(asideFiles(dir.path(), "settings.db").empty()) << "a file it may not open was set aside";
    EXPECT_TRUE(readBytes(path) == mainBytes) << "the store file was changed";
    ASSERT_TRUE(fs::exists(path + "-wal"));
    engine::setKeyValueStore(engine::backend::openSqliteStore(path));
    EXPECT_EQ(SaveData::loadInt(kKeyPBestTime), 1805) << "the record did not survive";
}

INSTANTIATE_TEST_SUITE_P(
    Store, UnopenableFileTest,
    ::testing::Combine(::testing::Values(Unopenable{"ModeZero", "", 0},
                                         // As root's file after sudo: readable, not writable.
                                         Unopenable{"ReadOnly", "", 0444},
                                         Unopenable{"LogModeZero", "-wal", 0}),
                       ::testing::Values(unprivileged::Runner::ThisUser, unprivileged::Runner::ChildAsNobody)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + unprivileged::name(std::get<1>(info.param));
    });

}  // namespace

namespace {

// Each side file goes with the damaged store: one left at
// the old name would be replayed into (or judged against) the fresh store.
// A name whose side file alone is taken is not used.
TEST(DamagedStoreSideFiles, EachGoesWithItsStoreUnderAFreeName) {
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(side);
        ScratchDir dir;
        const std::string path = dir.file("settings.db");
        writeBytes(path, "this is not a database, it only says it is");
        const std::string sideBytes = std::string("left by a crash ") + side;
        writeBytes(path + side, sideBytes);
        // Every name this second and the next could give, taken by a side file only.
        const std::time_t now = std::time(nullptr);
        for (std::time_t t : {now, now + 1}) {
            std::tm tm{};
            localtime_r(&t, &tm);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
            writeBytes(path + ".corrupt-" + stamp + side, "someone else's");
        }
        testing::internal::CaptureStderr();
        auto store = engine::backend::openSqliteStore(path);
        testing::internal::GetCapturedStderr();
        const auto aside = asideFiles(dir.path(), "settings.db");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(aside[0].string().ends_with("-2")) << aside[0] << " took a name whose side file was there";
        // A rollback journal is SQLite's to read as it opens (a hot one is
        // rolled back, a torn one dropped) before the file can be judged.
        if (std::string(side) != "-journal") EXPECT_EQ(readBytes(aside[0].string() + side), sideBytes);
        EXPECT_EQ(readBytes(aside[0]), "this is not a database, it only says it is");
        EXPECT_TRUE(store->setInt(kKeyPBestTime, 1234));
        if (std::string(side) != "-wal" && std::string(side) != "-shm")
            EXPECT_FALSE(fs::exists(path + side)) << "the side file stayed beside the fresh store";
        EXPECT_EQ(store->getInt(kKeyPBestTime), 1234);
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos &&
                e.path().string().ends_with(side) && e.path().string() != aside[0].string() + side)
                EXPECT_EQ(readBytes(e.path()), "someone else's") << e.path() << " was overwritten";
    }
}

}  // namespace
