// UTF-8 <-> UTF-16 for strings crossing into Java. JNI's own UTF-8 calls use
// modified UTF-8, which mangles characters outside the Basic Multilingual
// Plane, so the bridge converts itself.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Each ill-formed subsequence becomes one U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
// Surrogate pairs become 4-byte sequences; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

// Length of the well-formed UTF-8 sequence of two to four bytes starting at
// s[i]; 0 for ASCII and for ill-formed bytes (overlong forms, surrogates,
// values past U+10FFFF, a cut sequence).
size_t utf8SequenceLength(std::string_view s, size_t i);

}  // namespace platform
