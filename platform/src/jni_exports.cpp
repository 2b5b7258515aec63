// The library's JNI entry points: JNI_OnLoad / JNI_OnUnload and the native
// method AppActivity.setAppVersionName.
#include <string>
#include <vector>

#include "jni_bridge.h"
#include "platform/text_encoding.h"

#ifndef BRINDLE_JAVA_PACKAGE
#error "BRINDLE_JAVA_PACKAGE must name AppActivity's package, slash separated"
#endif
#ifndef BRINDLE_JNI_CLASS_PREFIX
#error "BRINDLE_JNI_CLASS_PREFIX must be Java_<mangled package>_AppActivity_"
#endif

#define BRINDLE_JNI_CONCAT2(a, b) a##b
#define BRINDLE_JNI_CONCAT(a, b) BRINDLE_JNI_CONCAT2(a, b)
#define BRINDLE_JNI_NATIVE(method) BRINDLE_JNI_CONCAT(BRINDLE_JNI_CLASS_PREFIX, method)

namespace {

// Written by the app's load step before the JVM calls JNI_OnLoad; a plain
// pointer so it is constant-initialized, whatever the order of static setup.
void (*g_libraryLoadHook)() = nullptr;

}  // namespace

// Defined beside JNI_OnLoad on purpose: the app's entry calls it, which makes
// the linker keep this whole object, entry points included, in the .so.
namespace platform {
void setLibraryLoadHook(void (*hook)()) { g_libraryLoadHook = hook; }
}  // namespace platform

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    // Resolved here, on the loading thread: a thread attached later gets the
    // system class loader, which cannot see the app's classes.
    jclass global = nullptr;
    jclass local = env->FindClass(BRINDLE_JAVA_PACKAGE "/AppActivity");
    if (!platform::jni::clearedException(env) && local) {
        global = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
    }
    platform::jni::attachVm(env, vm, global);
    // Without AppActivity every operation is a no-op.
    platform::setJavaSide(global ? platform::jni::makeJniJavaSide() : platform::makeNoJavaSide());
    if (g_libraryLoadHook) {
        try {
            g_libraryLoadHook();
        } catch (...) {
        }
    }
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
    platform::setJavaSide(nullptr);
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) platform::jni::releaseVm(env);
}

// The version name arrives as a Java string; it is stored as standard UTF-8
// (modified UTF-8 would store an emoji as two 3-byte surrogate halves).
extern "C" JNIEXPORT void JNICALL BRINDLE_JNI_NATIVE(setAppVersionName)(JNIEnv* env, jobject, jstring versionName) {
    if (!versionName) return;
    try {
        jsize length = env->GetStringLength(versionName);
        std::vector<jchar> chars(size_t(length > 0 ? length : 0));
        if (length > 0) env->GetStringRegion(versionName, 0, length, chars.data());
        if (platform::jni::clearedException(env)) return;
        platform::deliverVersionName(platform::utf16ToUtf8(std::u16string(chars.begin(), chars.end())));
    } catch (...) {
        // An exception must not unwind into the JVM.
    }
}
