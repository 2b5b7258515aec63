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

// `query` is location.search ("?a=b&c=d", "" or without the '?').
PageOptions pageOptionsFromQuery(const std::string& query);
