// The SQLite key-value store: typed values, absent and mistyped reads, keys
// taken literally, two writers at once, and a location that cannot hold it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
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

TEST_F(KvStoreTest, StoreThatCannotBeCreatedFailsWritesAndReadsAbsent) {
    std::ofstream(dir.file("plainfile")) << "not a directory";
    auto store = engine::backend::openSqliteStore(dir.file("plainfile") + "/settings.db");
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->setInt("k", 1));
    EXPECT_FALSE(store->setString("k", "v"));
    EXPECT_EQ(store->getInt("k"), 0);
    EXPECT_EQ(store->getString("k"), "");

    engine::setKeyValueStore(store);
    SaveData::saveBool(kKeyPlayBgm, true);
    EXPECT_FALSE(SaveData::loadBool(kKeyPlayBgm));
    EXPECT_TRUE(SaveData::writeFirstLaunchDefaults(firstLaunchRecords()));
}

}  // namespace
