// The native end of the bridge: each operation calls one method of the Java
// side and returns nothing; failures have no effect.
#pragma once

class NativeController {
public:
    NativeController() = delete;
    static void openShareDialog(const char* text, const char* imagePath);
    static void openStoreRate();
    static void openStore(const char* storeId);
    static void openDeveloperStore();
    static void showAdmobBanner();
    static void showAdmobInterstitial();
    static void setNotification(const char* message, const char* key, int seconds, int id);
    static void cancelNotification(const char* key, int id);
    static void androidExit();
    static void getAppVersionName();
    static void showNotificationDialog();
    static void detachCurrentThread();
};
