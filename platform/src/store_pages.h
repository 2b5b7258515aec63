// The store addresses the hosts open, and the check on a store id that
// comes from the feed. Shared by the desktop and web hosts.
#pragma once

#include <string>

namespace platform {

inline constexpr const char* kOwnStorePage = "https://play.google.com/store/apps/details?id=ploxa.gamekit.brindlecap";
inline constexpr const char* kStorePagePrefix = "https://play.google.com/store/apps/details?id=";
inline constexpr const char* kDeveloperPage = "https://play.google.com/store/apps/developer?id=ploxa";

// A store id is an app's package name. Anything else could change what the
// address means, so it is refused rather than encoded.
bool isStoreId(const std::string& id);

}  // namespace platform
