// The page's query string as the desktop's options: ?seed=N and ?lang=
// do what --seed and --lang do; ?feed= points the promotion feed at a
// loopback address (for tests; a link cannot send players to another feed).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/services.h"

struct PageOptions {
    std::optional<engine::Language> language;
    std::optional<uint32_t> seed;
    std::string feedUrl;
    // One line per parameter that was refused; the game runs without it.
    std::vector<std::string> problems;
};

// The value as a console line may show it: control characters and bytes
// that are not UTF-8 as \xNN, a backslash doubled, and at most `maxChars`
// characters, then how many bytes were left out.
std::string printableValue(const std::string& value, size_t maxChars = 64);

// `query` is location.search ("?a=b&c=d", "" or without the '?').
PageOptions pageOptionsFromQuery(const std::string& query);
