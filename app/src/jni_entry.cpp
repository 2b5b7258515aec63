// Entry of the shared library an Android app (or a JVM in tests) loads:
// JNI_OnLoad (in the platform library) runs the library-load step here.
#include "app/GameApp.h"
#include "platform/java_side.h"

namespace {
struct RegisterLoadStep {
    RegisterLoadStep() { platform::setLibraryLoadHook(&brindlecapLibraryLoad); }
} registerLoadStep;
}  // namespace
