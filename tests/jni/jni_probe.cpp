// Test-only natives of jnitest.NativeProbe: each calls one NativeController
// operation inside libbrindlecap.so, with the UTF-8 bytes Java encoded.
#include <jni.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services.h"
#include "platform/NativeController.h"

namespace {

// Holds only what the version-name path writes.
class MemoryStore final : public engine::KeyValueStore {
public:
    // Only strings are kept. The other getters answer a fixed false or 0, and their setters drop
    // the value yet report success, so a bool or number written here cannot be read back.
    bool getBool(const std::string&) override { return false; }
    int32_t getInt(const std::string&) override { return 0; }
    float getFloat(const std::string&) override { return 0; }
    std::string getString(const std::string& key) override {
        std::lock_guard<std::mutex> l(m_);
        // Looks up with find, since operator[] would add an empty entry for each key merely read.
        // A missing key and a stored empty string both read as "".
        auto it = strings_.find(key);
        return it == strings_.end() ? "" : it->second;
    }
    bool setBool(const std::string&, bool) override { return true; }
    bool setInt(const std::string&, int32_t) override { return true; }
    bool setFloat(const std::string&, float) override { return true; }
    bool setString(const std::string& key, const std::string& v) override {
        std::lock_guard<std::mutex> l(m_);
        strings_[key] = v;
        return true;
    }

private:
    // Lets a string be written on one thread and read on another.
    std::mutex m_;
    std::map<std::string, std::string> strings_;
};

// A Java byte[] as a C string; null stays null.
class Utf8 {
public:
    // Copies the bytes out at once, so the text no longer depends on the Java array or on this
    // JNIEnv. The array needs no terminator, as std::string supplies one. An empty array becomes
    // "", distinct from null.
    Utf8(JNIEnv* env, jbyteArray bytes) : null_(!bytes) {
        if (null_) return;
        jsize n = env->GetArrayLength(bytes);
        s_.resize(size_t(n));
        env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(s_.data()));
    }
    // The pointer is valid only while this object lives. A temporary passed straight into a call
    // lasts until that call has returned.
    const char* c_str() const { return null_ ? nullptr : s_.c_str(); }
    const std::string& str() const { return s_; }

private:
    bool null_;
    std::string s_;
};

}  // namespace

// Builds the exported symbol by which the JVM finds a native method: PROBE(void, openStore)
// defines Java_jnitest_NativeProbe_openStore. extern "C" keeps the name unmangled, so the name
// given here must equal the Java method's.
#define PROBE(type, name) extern "C" JNIEXPORT type JNICALL Java_jnitest_NativeProbe_##name

// Without its own JNI_OnLoad, loading this library would find (through its
// dependency) and run libbrindlecap.so's a second time.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) { return JNI_VERSION_1_6; }

// Each call installs a new, empty store, so strings saved through an earlier one are no longer
// seen.
PROBE(void, installMemoryStore)(JNIEnv*, jclass) { engine::setKeyValueStore(std::make_shared<MemoryStore>()); }

// Hands back raw bytes rather than a jstring, because JNI's string functions use modified UTF-8,
// which differs from the standard form for some characters. Nothing stored gives an empty array,
// not null.
PROBE(jbyteArray, storedVersionName)(JNIEnv* env, jclass) {
    std::string v = engine::keyValueStore().getString("UDKEY_THIS_VERSION");
    jbyteArray out = env->NewByteArray(jsize(v.size()));
    // NewByteArray returns null with an exception pending when memory runs out; the copy is then
    // skipped and Java sees the exception.
    if (out) env->SetByteArrayRegion(out, 0, jsize(v.size()), reinterpret_cast<const jbyte*>(v.data()));
    return out;
}

PROBE(void, openShareDialog)(JNIEnv* env, jclass, jbyteArray text, jbyteArray path) {
    NativeController::openShareDialog(Utf8(env, text).c_str(), Utf8(env, path).c_str());
}
PROBE(void, openStoreRate)(JNIEnv*, jclass) { NativeController::openStoreRate(); }
PROBE(void, openStore)(JNIEnv* env, jclass, jbyteArray id) { NativeController::openStore(Utf8(env, id).c_str()); }
PROBE(void, openDeveloperStore)(JNIEnv*, jclass) { NativeController::openDeveloperStore(); }
PROBE(void, showAdmobBanner)(JNIEnv*, jclass) { NativeController::showAdmobBanner(); }
PROBE(void, showAdmobInterstitial)(JNIEnv*, jclass) { NativeController::showAdmobInterstitial(); }
PROBE(void, setNotification)(JNIEnv* env, jclass, jbyteArray message, jbyteArray key, jint seconds, jint id) {
    NativeController::setNotification(Utf8(env, message).c_str(), Utf8(env, key).c_str(), seconds, id);
}
PROBE(void, cancelNotification)(JNIEnv* env, jclass, jbyteArray key, jint id) {
    NativeController::cancelNotification(Utf8(env, key).c_str(), id);
}
PROBE(void, androidExit)(JNIEnv*, jclass) { NativeController::androidExit(); }
PROBE(void, getAppVersionName)(JNIEnv*, jclass) { NativeController::getAppVersionName(); }
PROBE(void, showNotificationDialog)(JNIEnv*, jclass) { NativeController::showNotificationDialog(); }
PROBE(void, detachCurrentThread)(JNIEnv*, jclass) { NativeController::detachCurrentThread(); }

// Makes all the calls inside one native method. Local references on a Java thread are freed only
// when the native method returns, so any left behind by a call pile up here: times = 1000 makes
// 4000 calls.
PROBE(void, repeatStringCalls)(JNIEnv*, jclass, jint times) {
    for (jint i = 0; i < times; ++i) {
        NativeController::openShareDialog("text", "path");
        NativeController::openStore("id");
        NativeController::setNotification("message", "key", i, i);
        NativeController::cancelNotification("key", i);
    }
}

// Sends the same notification `times` times from a new native thread and returns whether that
// thread ended up detached from the JVM. With detach false, the result shows the state the calls
// themselves left.
PROBE(jboolean, setNotificationOnThread)(JNIEnv* env, jclass, jbyteArray message, jbyteArray key, jint seconds,
                                        jint id, jint times, jboolean detach) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK) return JNI_FALSE;
    // Converted before the thread starts, because env belongs to the calling thread and must not
    // be used on another.
    Utf8 m(env, message), k(env, key);
    bool detached = false;
    std::thread worker([&] {
        for (jint i = 0; i < times; ++i) NativeController::setNotification(m.c_str(), k.c_str(), seconds, id);
        if (detach) NativeController::detachCurrentThread();
        JNIEnv* own = nullptr;
        // GetEnv only reports the state and never attaches the thread, so asking does not change
        // the answer.
        detached = vm->GetEnv(reinterpret_cast<void**>(&own), JNI_VERSION_1_6) == JNI_EDETACHED;
    });
    // The worker captures locals by reference, so it must finish before they go out of scope, and
    // before detached is read.
    worker.join();
    return detached ? JNI_TRUE : JNI_FALSE;
}

// On a new thread that the probe attaches itself: setNotification, then
// detachCurrentThread(). Returns whether the thread was still attached after
// that (it was not the bridge's to detach).
PROBE(jboolean, foreignThreadKeptAttached)(JNIEnv* env, jclass, jbyteArray message, jbyteArray key) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK) return JNI_FALSE;
    Utf8 m(env, message), k(env, key);
    // Stays false if attaching fails too, so a false result does not by itself prove that the
    // thread was detached.
    bool kept = false;
    std::thread worker([&] {
        JNIEnv* own = nullptr;
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&own), nullptr) != JNI_OK) return;
        NativeController::setNotification(m.c_str(), k.c_str(), 1, 1);
        NativeController::detachCurrentThread();
        kept = vm->GetEnv(reinterpret_cast<void**>(&own), JNI_VERSION_1_6) == JNI_OK;
        // This thread attached itself, so it must detach before it ends; doing so before the
        // GetEnv check would spoil the result.
        vm->DetachCurrentThread();
    });
    worker.join();
    return kept ? JNI_TRUE : JNI_FALSE;
}
