// Feeds arbitrary texts to the format check, and formats every text it
// accepts with real arguments: a wrongly accepted conversion reads a
// missing or mistyped argument, which the sanitizers or a crash reveal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/LocalizedString.h"

// Formatting untrusted texts is the point here, once the check accepted them.
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#pragma clang diagnostic ignored "-Wformat-security"

namespace {

// The argument lists the game's keys use, and a few mixed ones.
const char* const kSignatures[] = {"", "i", "ii", "d", "ss", "s", "id", "si", "ds", "iii"};
constexpr size_t kSignatureCount = sizeof kSignatures / sizeof kSignatures[0];

char buffer[8192];

int formatWith(const char* format, const std::string& sig) {
    const char* str = "text";
    if (sig == "") return std::snprintf(buffer, sizeof buffer, format);
    if (sig == "i") return std::snprintf(buffer, sizeof buffer, format, -12345);
    if (sig == "ii") return std::snprintf(buffer, sizeof buffer, format, 7, -8);
    if (sig == "d") return std::snprintf(buffer, sizeof buffer, format, 50.26);
    if (sig == "ss") return std::snprintf(buffer, sizeof buffer, format, str, str);
    if (sig == "s") return std::snprintf(buffer, sizeof buffer, format, str);
    if (sig == "id") return std::snprintf(buffer, sizeof buffer, format, 1, 2.5);
    if (sig == "si") return std::snprintf(buffer, sizeof buffer, format, str, 3);
    if (sig == "ds") return std::snprintf(buffer, sizeof buffer, format, -0.5, str);
    if (sig == "iii") return std::snprintf(buffer, sizeof buffer, format, 1, 2, 3);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string sig = kSignatures[data[0] % kSignatureCount];
    // The text stops at its first NUL, as a C string from the table would.
    const std::string format(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!formatAccepts(format.c_str(), sig.c_str())) return 0;
    if (formatWith(format.c_str(), sig) < 0) std::abort();
    return 0;
}
