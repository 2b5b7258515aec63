// Reading a whole file that someone else may have replaced: a FIFO, a
// device or a link to one must not block or flood the reader.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

enum class FileRead { Ok, Absent, Refused };

// Opens path without blocking (and, unless followLinks, without following a
// final symbolic link), then reads it only if it is a regular file of at
// most maxBytes. Anything else is Refused, reported once per path on
// stderr, and leaves bytes empty; a missing file is Absent, quietly.
FileRead readRegularFile(const std::string& path, size_t maxBytes, bool followLinks, std::string& bytes);

}  // namespace engine
