// Another process holding the store's write lock while the game runs: the
// frames go on without waiting for it, each write reports failure, the game
// reads its own values meanwhile, and they land once the lock is gone.
#include <gtest/gtest.h>

#include "../soak/child_process.h"
#include "engine/services.h"
#include "engine_backend/backend.h"
#include "harness.h"
#include "store_fixture.h"
#include "util/SaveData.h"

namespace {

TEST(StoreLockedByAnotherProcess, FramesGoOnWritesFailThenLandOnceTheLockIsGone) {
    store_test::ScratchDir dir;
    harness::HarnessOptions options = harness::smallScreen();
    options.dataDir = dir.path().string();
    harness::Harness game(options);
    game.advance(0.5);
    auto& store = engine::keyValueStore();
    ASSERT_TRUE(store.setInt(kKeyOBestLevel, 5));

    childproc::Child holder({STORE_CHILD, dir.file("settings.db"), "hold"});
    std::string line;
    ASSERT_TRUE(holder.readLine(line, 10000));
    ASSERT_EQ(line, "held");

    // The holder lets go after 20 seconds by itself: a write that waited for
    // the lock (5 seconds each before) would outlast it and then succeed.
    int failed = 0;
    for (int frame = 0; frame < 60; ++frame) {
        game.advance(1.0 / 60);
        if (!store.setInt(kKeyMBestScore, 100 + frame)) ++failed;
        EXPECT_EQ(store.getInt(kKeyMBestScore), 100 + frame) << "the game reads what it last wrote";
    }
    EXPECT_EQ(failed, 60) << "writes waited for the lock";
    EXPECT_EQ(store.getInt(kKeyOBestLevel), 5);

    holder.killNow();
    holder.wait();
    EXPECT_TRUE(store.setInt(kKeyPBestTime, 77));

    // What another reader (the next launch) finds on disk.
    auto reader = engine::backend::openSqliteStore(dir.file("settings.db"));
    EXPECT_EQ(reader->getInt(kKeyMBestScore), 159);
    EXPECT_EQ(reader->getInt(kKeyOBestLevel), 5);
    EXPECT_EQ(reader->getInt(kKeyPBestTime), 77);
    EXPECT_EQ(reader->getInt("holder"), 0) << "the holder's own write never committed";
}

}  // namespace
