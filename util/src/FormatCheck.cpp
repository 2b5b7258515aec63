// Checks a string file's text before it is used as a printf format: the
// files are outside input, and a conversion that does not match the
// arguments would read the wrong memory. Standard library only (fuzzed alone).
#include <cstring>

#include "util/LocalizedString.h"

namespace {

// Wider fields than this are no translator's intent and would let a string
// file make one label allocate megabytes.
constexpr int kMaxFieldDigits = 3;

// The argument kind a conversion reads, or 0 when it is not allowed.
char argumentKind(char conversion) {
    switch (conversion) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
            return 'i';
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
            return 'd';
        case 's':
            return 's';
        default:
            return 0;
    }
}

bool isFlag(char c) { return c != '\0' && std::strchr("-+ #0'", c) != nullptr; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips a run of digits; false when it is longer than kMaxFieldDigits.
bool skipDigits(const char*& p) {
    int count = 0;
    while (isDigit(*p)) {
        ++p;
        if (++count > kMaxFieldDigits) return false;
    }
    return true;
}

}  // namespace

bool formatAccepts(const char* format, const char* signature) {
    if (format == nullptr || signature == nullptr) return false;
    const char* expected = signature;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;

        bool alternate = false, zeroPad = false;
        for (; isFlag(*p); ++p) {
            alternate |= *p == '#';
            zeroPad |= *p == '0';
        }
        if (!skipDigits(p)) return false;
        // '*' reads an extra int argument and "%1$d" reorders them: neither
        // fits a fixed argument list.
        if (*p == '*' || *p == '$') return false;
        if (*p == '.') {
            ++p;
            if (!skipDigits(p) || *p == '*') return false;
        }
        bool longModifier = false;
        if (*p == 'l') {
            longModifier = true;
            ++p;
        }

        char kind = argumentKind(*p);
        if (kind == 0) return false;  // also '%n', 'c', 'p', a trailing '%'
        // 'l' is harmless only on a double conversion ("%lf" = "%f").
        if (longModifier && kind != 'd') return false;
        // The C library leaves these undefined.
        if (alternate && (*p == 'd' || *p == 'i' || *p == 'u' || kind == 's')) return false;
        if (zeroPad && kind == 's') return false;

        if (*expected != kind) return false;
        ++expected;
    }
    return *expected == '\0';
}
