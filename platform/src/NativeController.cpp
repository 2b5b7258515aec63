// Each operation forwards to the installed Java side; nothing it does can
// fail the caller.
#include "platform/NativeController.h"

#include <string>

#include "platform/java_side.h"

namespace {

// A null argument is passed on as an empty string.
std::string arg(const char* s) { return s ? std::string(s) : std::string(); }

// Failures of the Java side are never reported, and no exception may
// unwind into the game loop or across a JNI frame.
template <class Call>
void forward(Call&& call) {
    try {
        call(*platform::javaSide());
    } catch (...) {
    }
}

}  // namespace

void NativeController::openShareDialog(const char* text, const char* imagePath) {
    forward([&](platform::JavaSide& j) { j.tweet(arg(text), arg(imagePath)); });
}

void NativeController::openStoreRate() {
    forward([](platform::JavaSide& j) { j.showOnGooglePlay(); });
}

void NativeController::openStore(const char* storeId) {
    forward([&](platform::JavaSide& j) { j.openGooglePlay(arg(storeId)); });
}

void NativeController::openDeveloperStore() {
    forward([](platform::JavaSide& j) { j.showGooglePlayDeveloper(); });
}

void NativeController::showAdmobBanner() {
    forward([](platform::JavaSide& j) { j.displayAdmobBanner(); });
}

void NativeController::showAdmobInterstitial() {
    forward([](platform::JavaSide& j) { j.displayInterstitial(); });
}

void NativeController::setNotification(const char* message, const char* key, int seconds, int id) {
    forward([&](platform::JavaSide& j) { j.showLocalNotification(arg(message), arg(key), seconds, id); });
}

void NativeController::cancelNotification(const char* key, int id) {
    forward([&](platform::JavaSide& j) { j.cancelLocalNotification(arg(key), id); });
}

void NativeController::androidExit() {
    forward([](platform::JavaSide& j) { j.androidExitApp(); });
}

void NativeController::getAppVersionName() {
    forward([](platform::JavaSide& j) { j.getAppVersionName(); });
}

void NativeController::showNotificationDialog() {}

void NativeController::detachCurrentThread() {
    forward([](platform::JavaSide& j) { j.detachCurrentThread(); });
}
