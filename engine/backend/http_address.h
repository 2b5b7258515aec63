// The rule both HTTP clients apply before fetching an address that may come
// from downloaded data. Private to the engine library.
#pragma once

#include <string>

namespace engine::backend {

// Why the address is not fetched ("" when it may be): only http:// and
// https:// (any case), and no control bytes (a NUL would cut it short).
std::string refusedAddress(const std::string& url);

}  // namespace engine::backend
