// Font names and pixel sizes shared by the text rasterizers.
#include "text_sizes.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine::backend {

bool looksLikeFontName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return false;
    auto dot = name.rfind('.');
    if (dot == std::string::npos) return true;
    std::string ext = name.substr(dot);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext != ".ttf" && ext != ".ttc" && ext != ".otf";
}

int textPixels(float points, float scale) {
    double v = double(points) * double(scale);
    if (!std::isfinite(v) || v <= 0) return 0;
    return int(std::min<double>(std::ceil(v - 0.001), kMaxTextSide));
}

}  // namespace engine::backend
