// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes to a temporary file beside `path`, syncs it and renames it over
// `path`. On failure the old file (if any) is untouched and false returned.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

// The whole file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform
