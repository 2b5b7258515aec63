// Recording Java side for tests.
#include "recording_java_side.h"

namespace harness {

// The overrides in this class all report through here, so calls_ keeps one order across threads:
// the order in which they took the lock. It locks m_ itself, and std::mutex is not recursive, so a
// caller must not already hold it.
void RecordingJavaSide::record(std::string method, std::vector<std::string> args) {
    std::lock_guard<std::mutex> l(m_);
    calls_.push_back({std::move(method), std::move(args)});
}

void RecordingJavaSide::tweet(const std::string& text, const std::string& imagePath) { record("tweet", {text, imagePath}); }
void RecordingJavaSide::showOnGooglePlay() { record("showOnGooglePlay", {}); }
void RecordingJavaSide::openGooglePlay(const std::string& storeId) { record("openGooglePlay", {storeId}); }
void RecordingJavaSide::showGooglePlayDeveloper() { record("showGooglePlayDeveloper", {}); }
void RecordingJavaSide::displayAdmobBanner() { record("displayAdmobBanner", {}); }
void RecordingJavaSide::displayInterstitial() { record("displayInterstitial", {}); }
void RecordingJavaSide::showLocalNotification(const std::string& message, const std::string& key, int seconds, int id) {
    // Arguments are kept as text, numbers in decimal: seconds 60 and id 3 are stored as "60" and
    // "3" after the message and key.
    record("showLocalNotification", {message, key, std::to_string(seconds), std::to_string(id)});
}
void RecordingJavaSide::cancelLocalNotification(const std::string& key, int id) {
    record("cancelLocalNotification", {key, std::to_string(id)});
}
void RecordingJavaSide::androidExitApp() { record("androidExitApp", {}); }
void RecordingJavaSide::getAppVersionName() {
    record("getAppVersionName", {});
    std::string v;
    {
        // The lock covers only the copy. Delivering while holding m_ would deadlock if the
        // receiver called back into this object on the same thread.
        std::lock_guard<std::mutex> l(m_);
        v = version_;
    }
    // With an empty version the request is still recorded, but no answer is delivered.
    if (!v.empty()) platform::deliverVersionName(v);
}
void RecordingJavaSide::detachCurrentThread() { record("detachCurrentThread", {}); }

std::vector<JavaCall> RecordingJavaSide::calls() const {
    std::lock_guard<std::mutex> l(m_);
    return calls_;
}

// Matches the exact method name and copies the hits in recorded order, so the result outlives a
// later clear().
std::vector<JavaCall> RecordingJavaSide::callsTo(const std::string& method) const {
    std::lock_guard<std::mutex> l(m_);
    std::vector<JavaCall> out;
    for (auto& c : calls_)
        if (c.method == method) out.push_back(c);
    return out;
}

// Forgets the calls only; version_ stays, so later version requests are answered as before.
void RecordingJavaSide::clear() {
    std::lock_guard<std::mutex> l(m_);
    calls_.clear();
}

}  // namespace harness
