// What the desktop and web hosts do alike: store pages through a checked
// address, no ads, and the build's version name.
#pragma once

#include <string>

#include "platform/java_side.h"

namespace platform {

inline constexpr const char* kOwnStorePage = "https://play.google.com/store/apps/details?id=ploxa.gamekit.brindlecap";
inline constexpr const char* kStorePagePrefix = "https://play.google.com/store/apps/details?id=";
inline constexpr const char* kDeveloperPage = "https://play.google.com/store/apps/developer?id=ploxa";

// A store id is an app's package name. Anything else could change what the
// address means, so it is refused rather than encoded.
bool isStoreId(const std::string& id);

class HostSide : public JavaSide {
public:
    void showOnGooglePlay() override;
    void openGooglePlay(const std::string& storeId) override;
    void showGooglePlayDeveloper() override;
    // No ads off a phone; the banner's reserved strip stays empty.
    void displayAdmobBanner() override {}
    void displayInterstitial() override {}
    void getAppVersionName() override;

protected:
    // Receives only addresses isStoreAddress accepts.
    virtual void openAddress(const std::string& url) = 0;

private:
    void open(const std::string& url);
};

}  // namespace platform
