// What the Java side of the app does for the native side. One of three
// implementations is installed at start-up: JNI (on a phone, or a JVM in
// tests), the desktop host, or none.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class JavaSide {
public:
    virtual ~JavaSide() = default;
    virtual void tweet(const std::string& text, const std::string& imagePath) = 0;
    virtual void showOnGooglePlay() = 0;
    virtual void openGooglePlay(const std::string& storeId) = 0;
    virtual void showGooglePlayDeveloper() = 0;
    virtual void displayAdmobBanner() = 0;
    virtual void displayInterstitial() = 0;
    virtual void showLocalNotification(const std::string& message, const std::string& key,
                                       int seconds, int id) = 0;
    virtual void cancelLocalNotification(const std::string& key, int id) = 0;
    virtual void androidExitApp() = 0;
    virtual void getAppVersionName() = 0;
    virtual void detachCurrentThread() {}
};

// Installs the Java side (null: the none side). Not thread-safe against
// concurrent calls; done once at start-up.
void setJavaSide(std::shared_ptr<JavaSide> side);
std::shared_ptr<JavaSide> javaSide();

// Every operation returns quietly.
std::shared_ptr<JavaSide> makeNoJavaSide();

// Receives the version name reported by the Java side (from any thread).
// Installed by the main menu; until then the value goes straight to the
// settings store.
void setVersionNameReceiver(std::function<void(const std::string&)> receiver);
void deliverVersionName(const std::string& version);

}  // namespace platform
