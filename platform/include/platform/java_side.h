// What the Java side of the app does for the native side. One of three
// implementations is installed at start-up: JNI (on a phone, or a JVM in
// tests), the desktop host, or none.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Strings are UTF-8. No operation reports success or failure.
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

// Installs the Java side (null: the none side). Safe to call while other
// threads use the old one; they finish their call on it.
void setJavaSide(std::shared_ptr<JavaSide> side);
// Never null.
std::shared_ptr<JavaSide> javaSide();

// Every operation returns quietly.
std::shared_ptr<JavaSide> makeNoJavaSide();

// Receives the version name reported by the Java side (from any thread).
// Installed by the main menu; until then the value goes straight to the
// settings store under "UDKEY_THIS_VERSION".
void setVersionNameReceiver(std::function<void(const std::string&)> receiver);
void deliverVersionName(const std::string& version);

// JNI_OnLoad runs this once it has resolved AppActivity and installed the
// JNI side. The app's shared-library entry sets it from a static
// initializer, which runs before the JVM calls JNI_OnLoad.
void setLibraryLoadHook(void (*hook)());

}  // namespace platform
