// Feeds arbitrary bytes to the string-file parser and the split and trim
// it is built from, and checks what every result must satisfy.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "util/LocalizedString.h"
#include "util/ShownText.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return n;
}

bool trimmed(const std::string& s) {
    if (s.empty()) return true;
    std::string set = kStringsTrimSet;
    return set.find(s.front()) == std::string::npos && set.find(s.back()) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);

    for (const auto& [key, text] : parseStrings(content)) {
        require(trimmed(key) && trimmed(text));
        require(codePoints(text) <= kMaxShownCodePoints);
        require(key.find_first_of(";=") == std::string::npos);
        require(text.find_first_of(";=") == std::string::npos);
        require(content.find(key) != std::string::npos && content.find(text) != std::string::npos);
    }

    // The first byte, when there is one, picks a delimiter set from the text itself.
    const std::string delimiters = size > 1 ? content.substr(1, data[0] % 4) : std::string(";");
    size_t total = 0;
    for (const auto& piece : split(content, delimiters)) {
        require(trimmed(piece));
        require(delimiters.empty() || piece.find_first_of(delimiters) == std::string::npos);
        total += piece.size();
    }
    require(total <= content.size());

    const std::string t = trim(content, kStringsTrimSet);
    require(trimmed(t) && t.size() <= content.size());
    return 0;
}
