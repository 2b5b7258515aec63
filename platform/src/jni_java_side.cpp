// The Java side reached through JNI: each operation calls one static void
// method of AppActivity. A missing method or a throwing call has no effect.
#include <climits>
#include <string>
#include <vector>

#include "jni_bridge.h"
#include "platform/text_encoding.h"

namespace platform::jni {

namespace {

// The arguments of one call; owns the Java strings it made.
class CallArgs {
public:
    explicit CallArgs(JNIEnv* env) : env_(env) {}
    // A copy would delete the same local references a second time.
    CallArgs(const CallArgs&) = delete;
    CallArgs& operator=(const CallArgs&) = delete;
    ~CallArgs() {
        // Released here because a natively attached thread has no Java caller to return to, so its
        // local references would pile up until it detaches.
        for (jobject ref : locals_) env_->DeleteLocalRef(ref);
    }

    // NewString, not NewStringUTF: that takes modified UTF-8, which encodes
    // characters outside the BMP differently (emoji arrive mangled, and
    // Android's CheckJNI aborts on them).
    void add(const std::string& utf8) {
        // Once one argument has failed the rest are skipped, and callStatic drops the whole call.
        if (!ok_) return;
        std::u16string utf16 = utf8ToUtf16(utf8);
        // NewString takes its length as a jsize, a signed 32-bit number.
        if (utf16.size() > size_t(INT_MAX)) {
            ok_ = false;
            return;
        }
        std::vector<jchar> chars(utf16.begin(), utf16.end());
        // data() of an empty vector may be null, so an empty string passes this address with
        // length 0.
        static const jchar kNone = 0;
        jstring s = env_->NewString(chars.empty() ? &kNone : chars.data(), jsize(chars.size()));
        // A failed NewString leaves an exception pending, which has to be cleared before further
        // JNI calls are made.
        if (clearedException(env_) || !s) {
            ok_ = false;
            return;
        }
        // The same reference goes into both lists: locals_ to be released later, values_ to be
        // passed in argument order.
        locals_.push_back(s);
        values_.push_back(object(s));
    }

    void add(int i) {
        jvalue v;
        v.i = i;
        values_.push_back(v);
    }

    bool ok() const { return ok_; }
    // Points into values_, so it holds only until the next add(). Null when there are no
    // arguments, as for "()V".
    const jvalue* values() const { return values_.empty() ? nullptr : values_.data(); }

private:
    static jvalue object(jobject o) {
        jvalue v;
        v.l = o;
        return v;
    }

    JNIEnv* env_;
    std::vector<jobject> locals_;
    std::vector<jvalue> values_;
    bool ok_ = true;
};

template <class... Args>
void callStatic(const char* name, const char* signature, const Args&... args) {
    jclass cls = appActivity();
    // The class is tested first, so a thread is not attached when there is nothing to call.
    JNIEnv* env = cls ? currentEnv() : nullptr;
    if (!env) return;
    // Nothing checks `signature` against `args`: the values travel as an untyped array, so each
    // caller must keep their types and order in step with it.
    jmethodID method = env->GetStaticMethodID(cls, name, signature);
    if (clearedException(env) || !method) return;  // NoSuchMethodError
    CallArgs call(env);
    (call.add(args), ...);
    if (!call.ok()) return;
    env->CallStaticVoidMethodA(cls, method, call.values());
    // An exception left pending would upset the next JNI call on this thread.
    clearedException(env);
}

class JniJavaSide final : public JavaSide {
public:
    void tweet(const std::string& text, const std::string& imagePath) override {
        callStatic("tweet", "(Ljava/lang/String;Ljava/lang/String;)V", text, imagePath);
    }
    void showOnGooglePlay() override { callStatic("showOnGooglePlay", "()V"); }
    void openGooglePlay(const std::string& storeId) override {
        callStatic("openGooglePlay", "(Ljava/lang/String;)V", storeId);
    }
    void showGooglePlayDeveloper() override { callStatic("showGooglePlayDeveloper", "()V"); }
    void displayAdmobBanner() override { callStatic("displayAdmobBanner", "()V"); }
    void displayInterstitial() override { callStatic("displayInterstitial", "()V"); }
    void showLocalNotification(const std::string& message, const std::string& key, int seconds,
                               int id) override {
        // The two strings come first, message before key, then II takes seconds and id; swapping
        // two of the same type would still compile and run.
        callStatic("showLocalNotification", "(Ljava/lang/String;Ljava/lang/String;II)V", message, key,
                   seconds, id);
    }
    void cancelLocalNotification(const std::string& key, int id) override {
        callStatic("cancelLocalNotification", "(Ljava/lang/String;I)V", key, id);
    }
    void androidExitApp() override { callStatic("androidExitApp", "()V"); }
    void getAppVersionName() override { callStatic("getAppVersionName", "()V"); }
    void detachCurrentThread() override { detachThisThread(); }
};

}  // namespace

std::shared_ptr<JavaSide> makeJniJavaSide() { return std::make_shared<JniJavaSide>(); }

}  // namespace platform::jni
