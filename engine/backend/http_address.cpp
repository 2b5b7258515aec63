// The address rule of the HTTP clients.
#include "http_address.h"

#include <cctype>

namespace engine::backend {

namespace {

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

std::string refusedAddress(const std::string& url) {
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://"))
        return "only http:// and https:// addresses are fetched";
    // Without the cast, bytes from 0x80 up, as in UTF-8 text, would be negative where char is
    // signed and count as below 0x20.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "address holds a control character";
    return "";
}

}  // namespace engine::backend
