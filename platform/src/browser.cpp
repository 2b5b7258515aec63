// Hands https addresses to the desktop's browser through xdg-open.
#include "platform/desktop_host.h"
#include "programs.h"

namespace platform {

bool isStoreAddress(const std::string& url) {
    static const std::string scheme = "https://";
    if (url.compare(0, scheme.size(), scheme) != 0 || url.size() == scheme.size()) return false;
    if (url[scheme.size()] == '/') return false;  // no host
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

bool openInBrowser(const std::string& url) {
    if (!isStoreAddress(url)) return false;
    return spawnDetached({"xdg-open", url});
}

}  // namespace platform
