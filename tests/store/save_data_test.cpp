// SaveData's first-launch step: the defaults, written once, marker last.
#include <gtest/gtest.h>

#include "engine/services.h"
#include "engine_backend/backend.h"
#include "store_fixture.h"
#include "scenes/GameMode.h"
#include "util/SaveData.h"

using namespace store_test;

namespace {

// The real store, with the keys of its writes noted in order.
class NotingStore : public engine::KeyValueStore {
public:
    // Shares ownership of the store it wraps, and every read and write ends up there, so the tests
    // see real stored values.
    explicit NotingStore(std::shared_ptr<engine::KeyValueStore> real) : real_(std::move(real)) {}
    std::vector<std::string> writes;

    bool getBool(const std::string& k) override { return real_->getBool(k); }
    int32_t getInt(const std::string& k) override { return real_->getInt(k); }
    float getFloat(const std::string& k) override { return real_->getFloat(k); }
    std::string getString(const std::string& k) override { return real_->getString(k); }
    // The key is noted before the real write, so `writes` lists attempts, failed ones included.
    // The result is the real store's own.
    bool setBool(const std::string& k, bool v) override { return note(k) && real_->setBool(k, v); }
    bool setInt(const std::string& k, int32_t v) override { return note(k) && real_->setInt(k, v); }
    bool setFloat(const std::string& k, float v) override { return note(k) && real_->setFloat(k, v); }
    bool setString(const std::string& k, const std::string& v) override { return note(k) && real_->setString(k, v); }

private:
    // Returns true without exception, so that the setters can chain it with && and still reach the
    // real store.
    bool note(const std::string& k) {
        writes.push_back(k);
        return true;
    }
    std::shared_ptr<engine::KeyValueStore> real_;
};

// In the order written: the switches, each game mode's record, the
// reminder choice, the counters, and the marker last.
std::vector<TypedValue> firstLaunchValues() {
    std::vector<TypedValue> values = {{kKeyPlayBgm, true}, {kKeyPlaySe, true}};
    // The int32_t matters: the type held in the variant decides which typed read `load` uses
    // later.
    for (const auto& record : firstLaunchRecords()) values.push_back({record.key.c_str(), int32_t{record.firstValue}});
    // Text is wrapped in std::string because a bare literal could convert to the variant's bool
    // instead.
    const std::vector<TypedValue> rest = {
        {kKeyNotificationWeek, std::string("0111110")},
        {kKeyNotificationHour, int32_t{21}},
        {kKeyNotificationMinute, int32_t{30}},
        {kKeyMainInterstitial, int32_t{0}},
        {kKeyGameInterstitial, int32_t{0}},
        {kKeyRateVersion, std::string("0")},
        {kKeyAppLaunched, true},
    };
    values.insert(values.end(), rest.begin(), rest.end());
    return values;
}
const std::vector<TypedValue> kDefaults = firstLaunchValues();

class FirstLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        noting = std::make_shared<NotingStore>(engine::backend::openSqliteStore(dir.file("settings.db")));
        engine::setKeyValueStore(noting);
    }
    // Runs before the members are destroyed, so the global no longer points at this test's store
    // when its directory goes.
    void TearDown() override { engine::setKeyValueStore(nullptr); }
    // Declared before `noting`, hence destroyed after it: the fixture lets go of the store first,
    // then the directory is removed.
    ScratchDir dir;
    std::shared_ptr<NotingStore> noting;
};

TEST_F(FirstLaunchTest, FreshStoreGetsEveryDefaultInOrderWithTheMarkerLast) {
    ASSERT_TRUE(SaveData::writeFirstLaunchDefaults(firstLaunchRecords()));
    std::vector<std::string> expectedOrder;
    for (const auto& tv : kDefaults) {
        expectedOrder.push_back(tv.key);
        // The expected value is passed only to choose the type to read.
        Value got = load(tv.key, tv.value);
        EXPECT_TRUE(same(got, tv.value)) << tv.key << " read " << describe(got);
    }
    // Comparing whole lists catches a missing, extra, repeated or misplaced key. The reads above
    // add nothing to `writes`.
    EXPECT_EQ(noting->writes, expectedOrder);
    // Keys the step leaves to their writers.
    EXPECT_FALSE(SaveData::loadBool(kKeyNotificationSet));
    // An unset key reads as empty or zero, just as a stored empty value would; the list compared
    // above is what rules out a write.
    EXPECT_EQ(SaveData::loadString(kKeyThisVersion), "");
    EXPECT_EQ(SaveData::loadString(kKeyApp2AppJson), "");
    EXPECT_EQ(SaveData::loadFloat(kKeyApp2AppTime), 0.0f);
    EXPECT_EQ(SaveData::loadString(kKeyApp2AppLast), "");
}

TEST_F(FirstLaunchTest, LaterLaunchesWriteNothingAndKeepChangedValues) {
    ASSERT_TRUE(SaveData::writeFirstLaunchDefaults(firstLaunchRecords()));
    // Both values differ from the defaults (9999 and true), so a second round of defaults would
    // show.
    SaveData::saveInt(kKeyPBestTime, 1234);
    SaveData::saveBool(kKeyPlayBgm, false);
    // Forgets the first launch and the two saves, leaving only what the next call writes.
    noting->writes.clear();

    EXPECT_FALSE(SaveData::writeFirstLaunchDefaults(firstLaunchRecords()));
    EXPECT_TRUE(noting->writes.empty());
    EXPECT_EQ(SaveData::loadInt(kKeyPBestTime), 1234);
    EXPECT_FALSE(SaveData::loadBool(kKeyPlayBgm));
}

// Killed halfway through the first launch: no marker yet, so the next
// launch writes the whole set instead of leaving keys at 0 and false.
TEST_F(FirstLaunchTest, InterruptedFirstLaunchIsCompletedNextTime) {
    SaveData::saveBool(kKeyPlayBgm, true);
    SaveData::saveBool(kKeyPlaySe, true);
    SaveData::saveInt(kKeyOBestLevel, 0);
    // True although three keys already exist: the marker decides, not the presence of other keys.
    EXPECT_TRUE(SaveData::writeFirstLaunchDefaults(firstLaunchRecords()));
    // This key was not among the three saved, and unset it would read 0, so 9999 shows the
    // defaults were written.
    EXPECT_EQ(SaveData::loadInt(kKeyPBestTime), 9999);
    EXPECT_EQ(SaveData::loadString(kKeyRateVersion), "0");
}

}  // namespace
