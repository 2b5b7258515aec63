// A Java side that records every call meant for it, from any thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/java_side.h"

namespace harness {

// One recorded call: the name of the override that ran and its arguments in parameter order, all
// as text. A method without parameters leaves args empty.
struct JavaCall {
    std::string method;
    std::vector<std::string> args;
};

class RecordingJavaSide : public platform::JavaSide {
public:
    void tweet(const std::string& text, const std::string& imagePath) override;
    void showOnGooglePlay() override;
    void openGooglePlay(const std::string& storeId) override;
    void showGooglePlayDeveloper() override;
    void displayAdmobBanner() override;
    void displayInterstitial() override;
    void showLocalNotification(const std::string& message, const std::string& key, int seconds,
                               int id) override;
    void cancelLocalNotification(const std::string& key, int id) override;
    void androidExitApp() override;
    void getAppVersionName() override;
    void detachCurrentThread() override;

    // Returns a copy taken under the lock, because a reference would be read while other threads
    // may still be appending.
    std::vector<JavaCall> calls() const;
    // Calls of one method, in order.
    std::vector<JavaCall> callsTo(const std::string& method) const;
    // A name that was never recorded gives 0, and so does a misspelled one.
    size_t count(const std::string& method) const { return callsTo(method).size(); }
    void clear();
    // What getAppVersionName answers with ("" = no answer).
    void setVersionName(const std::string& v) { std::lock_guard<std::mutex> l(m_); version_ = v; }

private:
    void record(std::string method, std::vector<std::string> args);
    // Guards both calls_ and version_; mutable so that the const readers can lock it.
    mutable std::mutex m_;
    std::vector<JavaCall> calls_;
    // Starts empty, so getAppVersionName gives no answer until a test calls setVersionName.
    std::string version_;
};

}  // namespace harness
