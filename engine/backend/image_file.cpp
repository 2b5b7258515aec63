// The image codecs' shared checks and file writing.
#include "image_file.h"

#include <cstdio>
#include <cstring>

#include "engine/services.h"

namespace engine::backend {

bool decodableSize(const ImageHeader& header) {
    // Divided, not multiplied: a header may declare two sizes whose product
    // does not fit in 64 bits.
    return header.width > 0 && header.height > 0 && header.width <= kMaxImagePixels / header.height;
}

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace engine::backend
