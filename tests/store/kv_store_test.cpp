// The SQLite key-value store: typed values, absent and mistyped reads, keys
// taken literally, two writers at once, and a location that cannot hold it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "../soak/child_process.h"
#include "engine/services.h"
#include "engine_backend/backend.h"
#include "store_fixture.h"
#include "scenes/GameMode.h"
#include "util/SaveData.h"

using namespace store_test;

namespace {

class KvStoreTest : public ::testing::Test {
protected:
    void TearDown() override { engine::setKeyValueStore(nullptr); }
    void open() { engine::setKeyValueStore(engine::backend::openSqliteStore(path)); }

    ScratchDir dir;
    std::string path = dir.file("settings.db");
};

void expectAll(const std::vector<TypedValue>& table, const char* when) {
    for (const auto& tv : table) {
        Value got = load(tv.key, tv.value);
        EXPECT_TRUE(same(got, tv.value)) << when << ": key \"" << tv.key << "\" read " << describe(got)
                                         << ", wrote " << describe(tv.value);
    }
}

TEST_F(KvStoreTest, EveryTypedValueReadsBackBeforeAndAfterReopening) {
    open();
    const auto table = typedValues();
    for (const auto& tv : table) save(tv);
    expectAll(table, "same store");
    open();
    expectAll(table, "reopened");
}

TEST_F(KvStoreTest, KeysNeverWrittenReadAsAbsentValues) {
    open();
    SaveData::saveInt("written", 7);
    for (const char* key : {"never", "", "written ", "WRITTEN"}) {
        EXPECT_FALSE(SaveData::loadBool(key)) << key;
        EXPECT_EQ(SaveData::loadInt(key), 0) << key;
        EXPECT_EQ(std::bit_cast<uint32_t>(SaveData::loadFloat(key)), 0u) << key;  // +0.0
        EXPECT_EQ(SaveData::loadString(key), "") << key;
    }
}

// A value written as one type reads as the absent value of every other
// type; writing another type replaces it.
TEST_F(KvStoreTest, ReadOfAnotherTypeGivesItsAbsentValue) {
    open();
    const std::vector<Value> written = {true, int32_t{1}, 1.0f, std::string("1")};
    const std::vector<Value> absent = {false, int32_t{0}, 0.0f, std::string()};
    for (size_t w = 0; w < written.size(); ++w) {
        save({"k", written[w]});
        for (size_t r = 0; r < absent.size(); ++r) {
            Value got = load("k", absent[r]);
            const Value& want = r == w ? written[w] : absent[r];
            EXPECT_TRUE(same(got, want)) << "wrote " << describe(written[w]) << ", read " << describe(got);
        }
    }
}

// A file edited by hand may hold any integer; one outside 32 bits must not
// wrap into a value the game would trust.
TEST_F(KvStoreTest, StoredIntegerOutsideThirtyTwoBitsReadsAsAbsent) {
    open();
    SaveData::saveInt("wide", 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const char* wide : {"4294967303", "2147483648", "-2147483649"}) {
        const std::string update = std::string("UPDATE kv SET value = ") + wide + " WHERE key = 'wide'";
        ASSERT_EQ(sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << wide;
        EXPECT_EQ(SaveData::loadInt("wide"), 0) << wide;
    }
    sqlite3_close(db);
}

TEST_F(KvStoreTest, NotANumberStaysNotANumber) {
    open();
    SaveData::saveFloat("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(SaveData::loadFloat("nan")));
    EXPECT_EQ(SaveData::loadString("nan"), "");
}

// Keys are bytes: case, spaces and SQL text are all part of the key.
TEST_F(KvStoreTest, KeysAreTakenLiterally) {
    open();
    const std::vector<std::string> keys = {
        "UDKEY_PLAY_BGM", "udkey_play_bgm", "UDKEY_PLAY_BGM ", " UDKEY_PLAY_BGM", "UDKEY_PLAY_%",
        "UDKEY_PLAY_BGM' OR '1'='1", "x'); DROP TABLE kv; --", "\"", "''",
    };
    for (size_t i = 0; i < keys.size(); ++i) SaveData::saveInt(keys[i].c_str(), static_cast<int>(i) + 100);
    open();
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(SaveData::loadInt(keys[i].c_str()), static_cast<int>(i) + 100) << keys[i];
}

// The game shares one store between the main thread and the reminder
// worker; a second connection must also not lose a worker's writes, which
// the worker's retries and one transaction per write ensure. (The thread
// that opened a store gives up at once instead: see the lock tests.)
struct WriterSetup {
    const char* name;
    bool separateConnections;
};

void PrintTo(const WriterSetup& w, std::ostream* os) { *os << w.name; }

class TwoWritersTest : public KvStoreTest, public ::testing::WithParamInterface<WriterSetup> {};

TEST_P(TwoWritersTest, NothingIsLost) {
    constexpr int kPerThread = 1000;
    auto shared = engine::backend::openSqliteStore(path);
    auto second = GetParam().separateConnections ? engine::backend::openSqliteStore(path) : shared;
    auto writer = [&](char tag) {
        auto store = tag == 'a' ? shared : second;
        int failures = 0;
        for (int i = 0; i < kPerThread; ++i) {
            std::string key = std::string(1, tag) + std::to_string(i);
            if (!store->setInt(key, i)) ++failures;
            if (i % 2 == 0 && !store->setString(key + "s", key)) ++failures;
            if (store->getInt(key) != i) ++failures;  // a read between the other thread's writes
        }
        return failures;
    };
    int failuresA = 0, failuresB = 0;
    std::thread a([&] { failuresA = writer('a'); });
    std::thread b([&] { failuresB = writer('b'); });
    a.join();
    b.join();
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);

    shared.reset();
    second.reset();
    auto reopened = engine::backend::openSqliteStore(path);
    int missing = 0;
    for (char tag : {'a', 'b'})
        for (int i = 0; i < kPerThread; ++i) {
            std::string key = std::string(1, tag) + std::to_string(i);
            if (reopened->getInt(key) != i) ++missing;
            if (i % 2 == 0 && reopened->getString(key + "s") != key) ++missing;
        }
    EXPECT_EQ(missing, 0);
}

INSTANTIATE_TEST_SUITE_P(Store, TwoWritersTest,
                         ::testing::Values(WriterSetup{"OneSharedStore", false}, WriterSetup{"TwoConnections", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A data directory that cannot hold a file (here: a path under a regular
// file, which no user, not even root, can create) must not stop the game.
// A write held back by another process's lock is kept; quitting (closing
// the store) after the lock has gone writes it, or it would be lost.
TEST_F(KvStoreTest, AWriteHeldBackByAnotherProcessLandsAtClose) {
    {
        auto store = engine::backend::openSqliteStore(path);
        ASSERT_TRUE(store->setInt(kKeyPBestTime, 9999));
        childproc::Child holder({STORE_CHILD, path, "hold"});
        std::string line;
        ASSERT_TRUE(holder.readLine(line, 10000));
        ASSERT_EQ(line, "held");
        EXPECT_FALSE(store->setInt(kKeyPBestTime, 1805)) << "the write did not meet the lock";
        holder.killNow();
        holder.wait();
    }
    auto reopened = engine::backend::openSqliteStore(path);
    EXPECT_EQ(reopened->getInt(kKeyPBestTime), 1805);
}

// What cannot be written is still what the game plays with until it quits.
TEST_F(KvStoreTest, StoreThatCannotBeCreatedFailsWritesAndKeepsThemForTheRun) {
    std::ofstream(dir.file("plainfile")) << "not a directory";
    testing::internal::CaptureStderr();
    auto store = engine::backend::openSqliteStore(dir.file("plainfile") + "/settings.db");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot make the settings store"), std::string::npos);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->setInt("k", 1));
    EXPECT_FALSE(store->setString("s", "v"));
    EXPECT_EQ(store->getInt("k"), 1);
    EXPECT_EQ(store->getString("s"), "v");
    EXPECT_EQ(store->getInt("never"), 0);

    engine::setKeyValueStore(store);
    EXPECT_TRUE(SaveData::writeFirstLaunchDefaults(firstLaunchRecords()));
    EXPECT_FALSE(SaveData::writeFirstLaunchDefaults(firstLaunchRecords())) << "the defaults were written again within one run";
    EXPECT_EQ(SaveData::loadInt(kKeyPBestTime), kFirstLaunchBestTime);
}

// A value far longer than its key can hold (planted, or left by a fault) is
// measured, not read: the read gives the default and says so once.
TEST_F(KvStoreTest, ValueLongerThanItsKindIsRefusedUnread) {
    struct Case {
        const char* key;
        const char* type;
        long long bytes;
        bool refused;
    };
    const Case cases[] = {
        {kKeyNotificationWeek, "string", 256, false},
        {kKeyNotificationWeek, "string", 257, true},
        {kKeyNotificationWeek, "string", 32ll << 20, true},
        {kKeyRateVersion, "string", 32ll << 20, true},
        {"UDKEY_APP2APP_JSON", "string", 1 << 20, false},
        {"UDKEY_APP2APP_JSON", "string", (1 << 20) + 1, true},
        {kKeyPBestTime, "int", 32ll << 20, true},
        {kKeyApp2AppTime, "float", 32ll << 20, true},
        {kKeyPlayBgm, "bool", 32ll << 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " of " + std::to_string(c.bytes) + " bytes");
        engine::setKeyValueStore(nullptr);
        std::filesystem::remove(path);
        {
            auto store = engine::backend::openSqliteStore(path);
            ASSERT_TRUE(store->setInt("other", 5));
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const std::string put = std::string("INSERT OR REPLACE INTO kv VALUES('") + c.key + "', '" + c.type +
                                "', zeroblob(" + std::to_string(c.bytes) + "))";
        ASSERT_EQ(sqlite3_exec(db, put.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        open();
        sqlite3_int64 used = 0, highest = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &highest, 1);
        testing::internal::CaptureStderr();
        const Value got = load(c.key, std::string(c.type) == "string" ? Value(std::string())
                                      : std::string(c.type) == "int" ? Value(int32_t{})
                                      : std::string(c.type) == "float" ? Value(0.0f) : Value(false));
        load(c.key, got);
        const std::string said = testing::internal::GetCapturedStderr();
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &highest, 0);
        if (c.refused) {
            EXPECT_TRUE(same(got, load("absent", got))) << "read " << describe(got);
            EXPECT_LT(highest, 4 << 20) << "the value was read whole to be refused";
            EXPECT_NE(said.find(c.key), std::string::npos) << said;
            EXPECT_EQ(said.find('\n'), said.size() - 1) << "said more than once: " << said;
        } else {
            EXPECT_EQ(std::get<std::string>(got).size(), size_t(c.bytes));
            EXPECT_EQ(said, "");
        }
        EXPECT_EQ(SaveData::loadInt("other"), 5);
    }
}

TEST_F(KvStoreTest, PathLongerThanTheStoreTakesIsNamedBeforeOpening) {
    EXPECT_EQ(engine::backend::storePathProblem(path), "");
    const std::string deep = dir.file(std::string(480, 'd') + "/settings.db");
    const std::string said = engine::backend::storePathProblem(deep);
    EXPECT_NE(said.find("characters long"), std::string::npos);
    // The longest folder that works, named as the limit: its full path plus
    // "/settings.db-journal" must stay under SQLite's limit.
    const int most = sqlite3_vfs_find(nullptr)->mxPathname - 1 - int(std::strlen("-journal"));
    EXPECT_NE(said.find("takes at most " + std::to_string(most)), std::string::npos) << said;
    EXPECT_EQ(engine::backend::storePathProblem(std::string(size_t(most), '/')), "");
    EXPECT_NE(engine::backend::storePathProblem(std::string(size_t(most) + 1, '/')), "");
    // Relative names count as the full name SQLite makes of them.
    const std::string relative(470, 'r');
    EXPECT_NE(engine::backend::storePathProblem(relative + "/settings.db"), "");
}

}  // namespace
