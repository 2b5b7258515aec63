// NativeController over the installed Java side: the none side, how calls
// and arguments are forwarded, and where the version name goes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "memory_store.h"
#include "platform/NativeController.h"
#include "platform/java_side.h"

namespace {

// Records each call as one line; throws from every call when asked.
class LoggingSide final : public platform::JavaSide {
public:
    std::vector<std::string> log;
    // While set, each call still logs its line and then throws.
    bool fail = false;

    void tweet(const std::string& t, const std::string& p) override { add("tweet|" + t + "|" + p); }
    void showOnGooglePlay() override { add("showOnGooglePlay"); }
    void openGooglePlay(const std::string& id) override { add("openGooglePlay|" + id); }
    void showGooglePlayDeveloper() override { add("showGooglePlayDeveloper"); }
    void displayAdmobBanner() override { add("displayAdmobBanner"); }
    void displayInterstitial() override { add("displayInterstitial"); }
    // Fields are joined with bars, so an empty argument shows as two bars in a row and a swapped
    // pair of arguments changes the line.
    void showLocalNotification(const std::string& m, const std::string& k, int s, int id) override {
        add("showLocalNotification|" + m + "|" + k + "|" + std::to_string(s) + "|" + std::to_string(id));
    }
    void cancelLocalNotification(const std::string& k, int id) override {
        add("cancelLocalNotification|" + k + "|" + std::to_string(id));
    }
    void androidExitApp() override { add("androidExitApp"); }
    // Logs the request but delivers no name, so the store stays unwritten with this side
    // installed.
    void getAppVersionName() override { add("getAppVersionName"); }
    void detachCurrentThread() override { add("detachCurrentThread"); }

private:
    void add(std::string line) {
        log.push_back(std::move(line));
        if (fail) throw std::runtime_error("Java side failed");
    }
};

// Makes twelve calls in a fixed order, which the expected log below relies on. A new
// NativeController operation has to be added both here and there.
void callEveryOperation() {
    NativeController::openShareDialog("msg", "/tmp/screenshot.jpg");
    NativeController::openStoreRate();
    NativeController::openStore("com.example.game");
    NativeController::openDeveloperStore();
    NativeController::showAdmobBanner();
    NativeController::showAdmobInterstitial();
    NativeController::setNotification("Come back", "NOTIKEY_TOLVANE_BRINDLECAP_DAY_1", 86400, 1);
    NativeController::cancelNotification("NOTIKEY_TOLVANE_BRINDLECAP_DAY_1", 1);
    NativeController::androidExit();
    NativeController::getAppVersionName();
    // This one has no counterpart on the Java side: the twelve calls leave eleven log lines.
    NativeController::showNotificationDialog();
    NativeController::detachCurrentThread();
}

class JavaSideTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_shared<MemoryStore>();
        engine::setKeyValueStore(store);
    }
    void TearDown() override {
        // Side, receiver and store are process-wide and would carry over into the next test. The
        // receiver may also hold references to a test's local variables, which are gone by now.
        platform::setJavaSide(nullptr);
        platform::setVersionNameReceiver(nullptr);
        engine::setKeyValueStore(nullptr);
    }
    std::shared_ptr<MemoryStore> store;
};

TEST_F(JavaSideTest, NoneSideLeavesEverythingUntouched) {
    platform::setJavaSide(nullptr);
    // Installing null does not leave a null side: callers still get an object they can call.
    ASSERT_NE(platform::javaSide(), nullptr);
    callEveryOperation();
    EXPECT_EQ(store->getString("UDKEY_THIS_VERSION"), "");
    // The empty string above would also be read back if an empty name had been stored, so the
    // write count is what proves the store was left alone.
    EXPECT_EQ(store->writes(), 0);
}

TEST_F(JavaSideTest, EachOperationReachesItsMethodWithItsArguments) {
    auto side = std::make_shared<LoggingSide>();
    platform::setJavaSide(side);
    callEveryOperation();
    // Comparing the whole vector checks order, arguments and the absence of extra calls at once.
    EXPECT_EQ(side->log, (std::vector<std::string>{
                             "tweet|msg|/tmp/screenshot.jpg",
                             "showOnGooglePlay",
                             "openGooglePlay|com.example.game",
                             "showGooglePlayDeveloper",
                             "displayAdmobBanner",
                             "displayInterstitial",
                             "showLocalNotification|Come back|NOTIKEY_TOLVANE_BRINDLECAP_DAY_1|86400|1",
                             "cancelLocalNotification|NOTIKEY_TOLVANE_BRINDLECAP_DAY_1|1",
                             "androidExitApp",
                             "getAppVersionName",
                             "detachCurrentThread",
                         }));
}

TEST_F(JavaSideTest, NullArgumentsArriveAsEmptyStrings) {
    auto side = std::make_shared<LoggingSide>();
    platform::setJavaSide(side);
    NativeController::openShareDialog(nullptr, nullptr);
    NativeController::openStore(nullptr);
    // Both texts arrive empty while the numbers pass unchanged, giving
    // showLocalNotification|||5|6. Building a std::string straight from a null pointer would be
    // undefined.
    NativeController::setNotification(nullptr, nullptr, 5, 6);
    NativeController::cancelNotification(nullptr, 6);
    EXPECT_EQ(side->log, (std::vector<std::string>{"tweet||", "openGooglePlay|", "showLocalNotification|||5|6",
                                                   "cancelLocalNotification||6"}));
}

TEST_F(JavaSideTest, AFailingJavaSideDoesNotReachTheCaller) {
    auto side = std::make_shared<LoggingSide>();
    side->fail = true;
    platform::setJavaSide(side);
    // Each forwarded call throws here, so every wrapper has to catch for itself; one that let the
    // exception out would end the run early.
    EXPECT_NO_THROW(callEveryOperation());
    side->fail = false;
    // The side must stay installed after its failures, so the next call still reaches it.
    NativeController::openStoreRate();
    EXPECT_EQ(side->log.back(), "showOnGooglePlay");
}

TEST_F(JavaSideTest, VersionNameGoesToTheStoreUntilAReceiverIsInstalled) {
    platform::deliverVersionName("1.2.3 \xF0\x9F\x8C\xB8");
    EXPECT_EQ(store->getString("UDKEY_THIS_VERSION"), "1.2.3 \xF0\x9F\x8C\xB8");

    std::vector<std::string> received;
    // The receiver holds received by reference, so it must not be called once this test has ended;
    // TearDown removes it.
    platform::setVersionNameReceiver([&](const std::string& v) { received.push_back(v); });
    platform::deliverVersionName("2.0");
    EXPECT_EQ(received, std::vector<std::string>{"2.0"});
    // The old name is still stored: a receiver takes the place of the store, and 2.0 went to the
    // receiver alone.
    EXPECT_EQ(store->getString("UDKEY_THIS_VERSION"), "1.2.3 \xF0\x9F\x8C\xB8");
}

}  // namespace
