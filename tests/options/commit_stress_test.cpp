// Two hundred commits of the reminder settings in a row, some leaving a
// real screen that is destroyed while its worker runs, most in quick
// bursts, with the main thread writing other settings and stepping frames
// meanwhile. Every commit must
// land in press order, every worker must detach, and no main-thread write
// may be lost. Meant to run under ThreadSanitizer too.
#include "option_fixture.h"

#include <bitset>
#include <memory>
#include <mutex>
#include <set>

#include "engine_backend/backend.h"
#include "util/UtilitiesFunc.h"

namespace {

// The real store, noting the order of the week patterns written to it.
class NotingStore : public engine::KeyValueStore {
public:
    explicit NotingStore(std::shared_ptr<engine::KeyValueStore> inner) : inner_(std::move(inner)) {}
    bool getBool(const std::string& k) override { return inner_->getBool(k); }
    int32_t getInt(const std::string& k) override { return inner_->getInt(k); }
    float getFloat(const std::string& k) override { return inner_->getFloat(k); }
    std::string getString(const std::string& k) override { return inner_->getString(k); }
    bool setBool(const std::string& k, bool v) override { return inner_->setBool(k, v); }
    bool setInt(const std::string& k, int32_t v) override { return inner_->setInt(k, v); }
    bool setFloat(const std::string& k, float v) override { return inner_->setFloat(k, v); }
    bool setString(const std::string& k, const std::string& v) override {
        if (k == kKeyNotificationWeek) {
            std::lock_guard lock(m_);
            weeks_.push_back(v);
        }
        return inner_->setString(k, v);
    }
    std::vector<std::string> weeks() {
        std::lock_guard lock(m_);
        return weeks_;
    }

private:
    std::shared_ptr<engine::KeyValueStore> inner_;
    std::mutex m_;
    std::vector<std::string> weeks_;
};

struct Choice {
    std::string week;
    int hour, minute;
};

Choice choiceFor(int i) {
    std::string week = std::bitset<7>(unsigned(i * 37 + 5) % 128).to_string();
    return {week, i % 24, (i * 5) % 60};
}

class CommitStress : public OptionScreen {
protected:
    harness::HarnessOptions options() const override {
        harness::HarnessOptions o;
        o.width = 270;  // small frames keep 200 scene changes quick under a sanitizer
        o.height = 480;
        return o;
    }
};

}  // namespace

TEST_F(CommitStress, TwoHundredCommitsLandInOrderWhileTheMainThreadWrites) {
    std::shared_ptr<engine::KeyValueStore> real = engine::backend::openSqliteStore(h->dataDir() + "/stress.db");
    engine::setKeyValueStore(real);
    SaveData::writeFirstLaunchDefaults(firstLaunchRecords());
    auto store = std::make_shared<NotingStore>(real);
    engine::setKeyValueStore(store);
    h->java().clear();

    constexpr int kCommits = 200;
    for (int i = 0; i < kCommits; ++i) {
        const Choice c = choiceFor(i);
        if (i % 20 == 0) {
            // Through a real screen, released by the next scene change while
            // its worker may still run. No frame before the taps.
            engine::Director::instance().replaceScene(NotificationOption::createScene());
            screen = h->find<NotificationOption>();
            ASSERT_NE(screen, nullptr) << i;
            // The screen may show an older choice while earlier workers still
            // run; drive it to this commit's choice.
            for (int n = 0; n < 7; ++n)
                if (tickShown(n) != (c.week[size_t(n)] == '1')) h->tap(dayButton(n));
            screen->getTimeSlider()->setValue(float(NotificationOption::getSliderPosition(c.hour, c.minute)));
            ASSERT_EQ(screen->getWeekFlags(), c.week) << i;
            tapBack();
            h->advance(1.0 / 60);
        } else {
            // What the back button starts, in bursts far quicker than a worker.
            NotificationOption::startCommitWorker(c.week, c.hour, c.minute);
        }
        // The main thread keeps drawing random numbers and writing settings
        // while the workers run (they draw their messages from the same source).
        for (int k = 0; k < 50; ++k) UtilitiesFunc::iRandom(0, 9);
        SaveData::saveInt(kKeyOBestLevel, i);
        SaveData::saveInt(kKeyMainInterstitial, i);
        SaveData::saveString(kKeyApp2AppLast, "app" + std::to_string(i));
    }
    NotificationOption::waitForCommitWorkers();

    std::vector<std::string> expectedWeeks;
    for (int i = 0; i < kCommits; ++i) expectedWeeks.push_back(choiceFor(i).week);
    EXPECT_EQ(store->weeks(), expectedWeeks);
    const Choice last = choiceFor(kCommits - 1);
    EXPECT_EQ(SaveData::loadString(kKeyNotificationWeek), last.week);
    EXPECT_EQ(SaveData::loadInt(kKeyNotificationHour), last.hour);
    EXPECT_EQ(SaveData::loadInt(kKeyNotificationMinute), last.minute);
    EXPECT_TRUE(SaveData::loadBool(kKeyNotificationSet));
    EXPECT_EQ(SaveData::loadInt(kKeyOBestLevel), kCommits - 1);
    EXPECT_EQ(SaveData::loadInt(kKeyMainInterstitial), kCommits - 1);
    EXPECT_EQ(SaveData::loadString(kKeyApp2AppLast), "app" + std::to_string(kCommits - 1));

    // Each commit's bridge calls end with its detach and are not mixed with
    // another commit's: cancel all seven, set the chosen days.
    std::vector<std::vector<std::string>> commits(1);
    for (const auto& call : commitCalls(h->java())) {
        if (call == "detach") commits.emplace_back();
        else commits.back().push_back(call);
    }
    ASSERT_EQ(commits.size(), size_t(kCommits) + 1);
    EXPECT_TRUE(commits.back().empty()) << "calls after the last detach";
    for (int i = 0; i < kCommits; ++i) {
        const Choice c = choiceFor(i);
        std::vector<std::string> calls = commits[size_t(i)];
        if (i == 0) {
            ASSERT_GE(calls.size(), 6u);
            EXPECT_EQ(calls[0], "cancel NOTIKEY_TOLVANE_BRINDLECAP_DAY_1 1");
            calls.erase(calls.begin(), calls.begin() + 6);
        }
        std::string cancelled, set;
        for (const auto& call : calls) {
            const char digit = call[call.find("WEEK_") + 5];
            (call.rfind("cancel", 0) == 0 ? cancelled : set) += digit;
        }
        std::string chosen;
        for (int n = 0; n < 7; ++n)
            if (c.week[size_t(n)] == '1') chosen += char('0' + n);
        EXPECT_EQ(cancelled, "0123456") << "commit " << i;
        EXPECT_EQ(set, chosen) << "commit " << i;
    }
}
