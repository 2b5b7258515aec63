// Test-only natives (libbrindle_jni_probe.so) that call NativeController's
// operations with UTF-8 bytes encoded by Java itself.
package jnitest;

final class NativeProbe {
    private NativeProbe() {}

    static native void installMemoryStore();
    static native byte[] storedVersionName();

    static native void openShareDialog(byte[] text, byte[] imagePath);
    static native void openStoreRate();
    static native void openStore(byte[] storeId);
    static native void openDeveloperStore();
    static native void showAdmobBanner();
    static native void showAdmobInterstitial();
    static native void setNotification(byte[] message, byte[] key, int seconds, int id);
    static native void cancelNotification(byte[] key, int id);
    static native void androidExit();
    static native void getAppVersionName();
    static native void showNotificationDialog();
    static native void detachCurrentThread();

    // Every string-taking operation `times` times within one native call.
    static native void repeatStringCalls(int times);

    // On a new native thread: setNotification `times` times, then
    // detachCurrentThread() when `detach`. Returns whether that thread was
    // detached when its work was done; the thread has ended on return.
    static native boolean setNotificationOnThread(byte[] message, byte[] key, int seconds, int id,
                                                  int times, boolean detach);

    // On a new thread the probe attaches itself: setNotification, then
    // detachCurrentThread(). Returns whether the thread stayed attached.
    static native boolean foreignThreadKeptAttached(byte[] message, byte[] key);
}
