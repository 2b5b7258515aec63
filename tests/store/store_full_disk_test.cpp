// The store on a really full disk: a record that cannot be written is kept,
// read back, said once, and written as soon as there is room (with a later
// save or at quit); the records already stored are never damaged.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>

#include "../util/small_disk.h"
#include "engine_backend/backend.h"
#include "util/SaveData.h"

namespace {

using engine::backend::StoreTrouble;

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!disk.whyNot().empty()) GTEST_SKIP() << disk.whyNot();
    }
    std::shared_ptr<engine::KeyValueStore> open() {
        return engine::backend::openSqliteStore(path, [this](StoreTrouble t) {
            ++(t == StoreTrouble::NotSaved ? notSaved : cannotCreate);
        });
    }
    // A store holding a record of 20.00 s and the sound switched on.
    void storeRecords() {
        auto store = open();
        ASSERT_TRUE(store->setInt(kKeyPBestTime, 2000));
        ASSERT_TRUE(store->setBool(kKeyPlayBgm, true));
    }
    void expectIntact(int best, bool bgm) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
        sqlite3_finalize(check);
        sqlite3_close(db);
        auto store = engine::backend::openSqliteStore(path);
        EXPECT_EQ(store->getInt(kKeyPBestTime), best);
        EXPECT_EQ(store->getBool(kKeyPlayBgm), bgm);
    }

    SmallDisk disk{"128k"};
    std::string path = disk.file("settings.db");
    std::atomic<int> notSaved{0}, cannotCreate{0};
};

TEST_F(FullDiskTest, ARecordThatCannotBeWrittenIsKeptSaidOnceAndWrittenWithTheNextSave) {
    storeRecords();
    auto store = open();
    disk.fill();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store->setInt(kKeyPBestTime, 1805)) << "a write on a full disk said it was durable";
    EXPECT_FALSE(store->setBool(kKeyPlayBgm, false));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(said, "cannot save in " + path), 1u) << said;
    EXPECT_EQ(notSaved.load(), 1);
    EXPECT_EQ(store->getInt(kKeyPBestTime), 1805) << "the game forgot the record it could not write";
    EXPECT_FALSE(store->getBool(kKeyPlayBgm));
    expectIntact(2000, true);

    disk.makeRoom();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store->setInt(kKeyMBestScore, 7));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("saved in " + path + " now"), std::string::npos);
    store.reset();
    expectIntact(1805, false);
    EXPECT_EQ(engine::backend::openSqliteStore(path)->getInt(kKeyMBestScore), 7);
}

// Quitting tries once more; still full, it says what is lost, and the
// records stored before are as they were.
TEST_F(FullDiskTest, AtQuitAHeldBackRecordIsWrittenOrSaidLost) {
    struct Case {
        const char* name;
        bool roomAtQuit;
        int best;
        const char* said;
    };
    for (const Case& c : {Case{"room made before quitting", true, 1805, "saved in"},
                          Case{"still full at quit", false, 2000, "could not be saved"}}) {
        SCOPED_TRACE(c.name);
        disk.makeRoom();
        std::filesystem::remove(path);
        storeRecords();
        auto store = open();
        disk.fill();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store->setInt(kKeyPBestTime, 1805));
        if (c.roomAtQuit) disk.makeRoom();
        store.reset();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        disk.makeRoom();
        expectIntact(c.best, true);
    }
}

// A run finished on a full disk is held back like a record: said once (with
// the records' own line), still in the history the game reads, and written
// with the next save that has room, or said lost at quit.
TEST_F(FullDiskTest, ARunFinishedOnAFullDiskIsHeldBackLikeARecord) {
    struct Case {
        const char* name;
        bool roomAtQuit;
        size_t runsAfter;
        const char* said;
    };
    for (const Case& c : {Case{"room made before quitting", true, 2, "saved in"},
                          Case{"still full at quit", false, 1, "and 1 run(s) could not be saved"}}) {
        SCOPED_TRACE(c.name);
        disk.makeRoom();
        std::filesystem::remove(path);
        storeRecords();
        auto store = open();
        auto history = engine::backend::storeRunHistory(store);
        engine::RunRecord run;
        run.mode = "order";
        run.value = 5;
        run.endedAt = 100;
        ASSERT_TRUE(history->append(run));
        disk.fill();
        testing::internal::CaptureStderr();
        run.value = 6;
        run.endedAt = 200;
        EXPECT_FALSE(history->append(run)) << "a run on a full disk said it was durable";
        EXPECT_FALSE(store->setInt(kKeyPBestTime, 1805));
        auto runs = history->runs();
        ASSERT_EQ(runs.size(), 2u) << "the game forgot the run it could not write";
        EXPECT_EQ(runs[1].value, 6);
        if (c.roomAtQuit) disk.makeRoom();
        history.reset();
        store.reset();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(said, "cannot save in " + path), 1u) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(notSaved.load(), 1);
        notSaved = 0;
        disk.makeRoom();
        expectIntact(c.roomAtQuit ? 1805 : 2000, true);
        EXPECT_EQ(engine::backend::readStoredRuns(path).runs.size(), c.runsAfter);
    }
}

// A disk full before the first start: the store cannot be made. The start
// says so; what is saved meanwhile is kept and lands once there is room.
TEST_F(FullDiskTest, AStoreThatCannotBeMadeSaysSoAndIsMadeWhenThereIsRoom) {
    disk.fill();
    testing::internal::CaptureStderr();
    auto store = open();
    EXPECT_FALSE(store->setInt(kKeyPBestTime, 1805));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(said, "cannot make the settings store " + path), 1u) << said;
    EXPECT_EQ(count(said, "cannot save"), 0u) << "said twice: " << said;
    EXPECT_EQ(cannotCreate.load(), 1);
    EXPECT_EQ(notSaved.load(), 0);
    EXPECT_EQ(store->getInt(kKeyPBestTime), 1805);

    disk.makeRoom();
    EXPECT_TRUE(store->setBool(kKeyPlayBgm, true));
    store.reset();
    expectIntact(1805, true);
}

}  // namespace
