// Where the outside corpora live, and the one-line reason their cases give
// when they were not configured.
#pragma once

#include <filesystem>
#include <string>

namespace corpus_test {

inline std::filesystem::path corpusRoot() { return std::filesystem::path(BRINDLE_TESTDATA_DIR); }

inline bool corpusConfigured() { return !std::string(BRINDLE_TESTDATA_DIR).empty(); }

inline const char* kNotConfigured = "outside corpus not configured (set -DBRINDLE_TESTDATA_DIR=DIR)";

}  // namespace corpus_test
