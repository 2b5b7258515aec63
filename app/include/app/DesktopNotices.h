// What the window says, in the game's language, after a share and when a
// store page is asked for: the desktop may show nothing else.
#pragma once

#include <string>

#include "platform/desktop_host.h"

std::string shareNoticeText(const platform::ShareOutcome& outcome, bool clipboardOutlivesGame);
std::string storePageNoticeText(const std::string& url);
