// The desktop host's reminders file: one reminder a line, tab-separated.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop_host.h"

namespace platform {

std::string desktopRemindersPath(const std::string& dataDir);
// Replaces the whole file atomically; false when it could not be written.
bool writeDesktopReminders(const std::string& dataDir, const std::vector<DesktopReminder>& reminders);

}  // namespace platform
