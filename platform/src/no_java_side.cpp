// The Java side of a build that has none: every operation returns quietly.
#include "platform/java_side.h"

namespace platform {

namespace {

class NoJavaSide final : public JavaSide {
public:
    void tweet(const std::string&, const std::string&) override {}
    void showOnGooglePlay() override {}
    void openGooglePlay(const std::string&) override {}
    void showGooglePlayDeveloper() override {}
    void displayAdmobBanner() override {}
    void displayInterstitial() override {}
    void showLocalNotification(const std::string&, const std::string&, int, int) override {}
    void cancelLocalNotification(const std::string&, int) override {}
    void androidExitApp() override {}
    // No answer, so the version name stays unset.
    void getAppVersionName() override {}
};

}  // namespace

std::shared_ptr<JavaSide> makeNoJavaSide() { return std::make_shared<NoJavaSide>(); }

}  // namespace platform
