// Hands https addresses to the desktop's browser through xdg-open.
#include "platform/desktop_host.h"
#include "programs.h"

namespace platform {

bool openInBrowser(const std::string& url) {
    if (!isStoreAddress(url)) return false;
    return spawnDetached({"xdg-open", url});
}

}  // namespace platform
