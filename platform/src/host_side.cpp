// The hosts' shared calls, and the checks on the addresses and store ids
// they hand to a browser.
#include "host_side.h"

#include <cstdio>

#include "platform/desktop_host.h"

#ifndef BRINDLE_VERSION
#error "BRINDLE_VERSION must be the project's version"
#endif

namespace platform {

// Turns store requests into addresses and lets only printable ASCII https ones through to the
// host's openAddress. The three store calls all go through open, which applies that test;
// openGooglePlay first checks the id, so it cannot add another parameter or a fragment to the page
// address. A refusal is reported on stderr and the call simply returns.
bool isStoreAddress(const std::string& url) {
    static const std::string scheme = "https://";
    if (url.compare(0, scheme.size(), scheme) != 0 || url.size() == scheme.size()) return false;
    if (url[scheme.size()] == '/') return false;  // no host
    // Unsigned, so the bytes of non-ASCII text count as 0x80 and up and are refused along with
    // spaces and control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

bool isStoreId(const std::string& id) {
    if (id.empty()) return false;
    for (unsigned char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

void HostSide::showOnGooglePlay() { open(kOwnStorePage); }

void HostSide::openGooglePlay(const std::string& storeId) {
    if (!isStoreId(storeId)) {
        std::fprintf(stderr, "brindlecap: refused a store id that is not a package name\n");
        return;
    }
    open(kStorePagePrefix + storeId);
}

void HostSide::showGooglePlayDeveloper() { open(kDeveloperPage); }

// The answer is delivered before this call returns, so a receiver must be installed beforehand to
// get it.
void HostSide::getAppVersionName() { deliverVersionName(BRINDLE_VERSION); }

void HostSide::open(const std::string& url) {
    if (!isStoreAddress(url)) {
        std::fprintf(stderr, "brindlecap: refused to open an address that is not https\n");
        return;
    }
    openAddress(url);
}

}  // namespace platform
