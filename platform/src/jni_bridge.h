// The JVM this library was loaded into and the AppActivity class, shared by
// the JNI side and the exported entry points. Private to the platform library.
#pragma once

#include <jni.h>

#include <memory>

#include "platform/java_side.h"

namespace platform::jni {

// Called from JNI_OnLoad / JNI_OnUnload. `appActivity` is a global reference
// or null when the class is not there; one held from an earlier load is
// released.
void attachVm(JNIEnv* env, JavaVM* vm, jclass appActivity);
void releaseVm(JNIEnv* env);

// The calling thread's environment, attaching the thread when needed (it is
// then detached by detachThisThread() or when the thread ends). Null when
// there is no VM or the thread cannot be attached.
JNIEnv* currentEnv();
jclass appActivity();
// Detaches the calling thread only if currentEnv() attached it.
void detachThisThread();

// True (after clearing it) when a Java exception is pending.
bool clearedException(JNIEnv* env);

std::shared_ptr<JavaSide> makeJniJavaSide();

}  // namespace platform::jni
