// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Writes to a temporary file beside `path`, syncs it and renames it over
// `path`. On failure the old file (if any) is untouched and false returned.
// A folder that is a symbolic link or belongs to another user than the one
// running the game is not written into: one line on stderr says so (once
// per folder).
bool writeFileAtomically(const std::string& path, std::string_view bytes);

// Why the game will not write into dir (a link, another user's, or not
// openable as a folder); "" when it will.
std::string writableFolderProblem(const std::string& dir);

// Removes the temporaries that writeFileAtomically(path) left in processes
// that no longer run (killed between the write and the rename).
void removeStaleTemporaries(const std::string& path);

// The whole file; false when it cannot be read, is a link or anything but a
// regular file, or holds more than maxBytes.
bool readWholeFile(const std::string& path, std::string& bytes, size_t maxBytes = 64u << 20);

}  // namespace platform
