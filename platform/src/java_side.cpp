// The installed Java side and the path by which the version name comes back.
#include "platform/java_side.h"

#include <mutex>

#include "engine/services.h"

namespace platform {

namespace {

// The reminder worker calls through the Java side while the main thread may
// be installing another one; a lock keeps the hand-over whole.
std::mutex& sideMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<JavaSide>& installedSide() {
    static std::shared_ptr<JavaSide> side = makeNoJavaSide();
    return side;
}

std::mutex& receiverMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const std::string&)>& installedReceiver() {
    static std::function<void(const std::string&)> receiver;
    return receiver;
}

}  // namespace

void setJavaSide(std::shared_ptr<JavaSide> side) {
    if (!side) side = makeNoJavaSide();
    std::lock_guard<std::mutex> lock(sideMutex());
    installedSide() = std::move(side);
}

std::shared_ptr<JavaSide> javaSide() {
    std::lock_guard<std::mutex> lock(sideMutex());
    return installedSide();
}

void setVersionNameReceiver(std::function<void(const std::string&)> receiver) {
    std::lock_guard<std::mutex> lock(receiverMutex());
    installedReceiver() = std::move(receiver);
}

void deliverVersionName(const std::string& version) {
    std::function<void(const std::string&)> receiver;
    {
        std::lock_guard<std::mutex> lock(receiverMutex());
        receiver = installedReceiver();
    }
    // Called outside the lock: the receiver may install another one.
    if (receiver)
        receiver(version);
    else
        engine::keyValueStore().setString("UDKEY_THIS_VERSION", version);
}

}  // namespace platform
