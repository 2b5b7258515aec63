// The JVM handle, the AppActivity class and per-thread attachment.
#include "jni_bridge.h"

#include <atomic>

namespace platform::jni {

namespace {

std::atomic<JavaVM*> g_vm{nullptr};
std::atomic<jclass> g_appActivity{nullptr};

// Android's jni.h takes JNIEnv** here, the JDK's void**.
template <class VM>
jint attachCurrentThread(VM* vm, JNIEnv** env, JavaVMAttachArgs* args) {
    if constexpr (requires { vm->AttachCurrentThread(env, args); })
        return vm->AttachCurrentThread(env, args);
    else
        return vm->AttachCurrentThread(reinterpret_cast<void**>(env), args);
}

// Remembers that this side attached the thread, and detaches it when the
// thread ends without having called detachThisThread(): a thread left
// attached keeps its Java thread alive and can hold up the VM's exit.
struct ThreadAttachment {
    bool attachedHere = false;
    ~ThreadAttachment() { detach(); }
    void detach() {
        if (!attachedHere) return;
        attachedHere = false;
        if (JavaVM* vm = g_vm.load()) vm->DetachCurrentThread();
    }
};

thread_local ThreadAttachment t_attachment;

}  // namespace

void attachVm(JNIEnv* env, JavaVM* vm, jclass appActivity) {
    g_vm.store(vm);
    if (jclass old = g_appActivity.exchange(appActivity)) env->DeleteGlobalRef(old);
}

void releaseVm(JNIEnv* env) {
    if (jclass cls = g_appActivity.exchange(nullptr)) env->DeleteGlobalRef(cls);
    g_vm.store(nullptr);
}

JNIEnv* currentEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_OK) return env;
    if (got != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("brindlecap-native"), nullptr};
    if (attachCurrentThread(vm, &env, &args) != JNI_OK) return nullptr;
    t_attachment.attachedHere = true;
    return env;
}

jclass appActivity() { return g_appActivity.load(); }

void detachThisThread() { t_attachment.detach(); }

bool clearedException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

}  // namespace platform::jni
