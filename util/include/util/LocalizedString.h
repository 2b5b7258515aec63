// Localized text: the string-file parser, the process-wide text table and
// the checked formatting of texts that carry printf conversions.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {
enum class Language;
}

// Space, tab, vertical tab, CR, LF, double quote, apostrophe.
inline constexpr const char* kStringsTrimSet = " \t\v\r\n\"'";

// The text for key, or fallback when there is none. The result lives as long
// as the process (or is fallback itself). The first call loads the string
// file of the device language; while that file is empty or missing every
// call returns fallback and tries again. Safe from two threads.
const char* LocalizedString(const char* key, const char* fallback);

// The key's text used as a printf format with the arguments described by
// signature (one char per argument: 'i' int, 'd' double, 's' C string).
// A missing text, or one whose conversions do not match the signature,
// gives fallback as plain text.
std::string LocalizedFormat(const char* key, const char* fallback, const char* signature, ...);

// text without the leading and trailing characters found in set.
std::string trim(const std::string& text, const char* set);
// Pieces between any of the delimiter characters, each trimmed with
// kStringsTrimSet; a delimiter right after another (or first) adds nothing.
std::vector<std::string> split(std::string text, std::string delimiters);
// "Localizable.strings" content to its key/text table (first key wins).
std::map<std::string, std::string> parseStrings(const std::string& content);

// Whether format's conversions take exactly the arguments of signature:
// flags, width and precision are allowed; '*', '%n', positional arguments,
// length modifiers other than 'l' on a double, and very wide fields are not.
bool formatAccepts(const char* format, const char* signature);

// The string-file directory for a device language ("en.lproj", ...).
const char* languageDirectory(engine::Language language);

// Empties the table and takes back the directory the load appended to the
// search paths, so a test can load another language. Tests only.
void resetLocalizedStringsForTests();
