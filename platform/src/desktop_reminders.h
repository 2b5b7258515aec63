// The desktop host's reminders file: one reminder a line, tab-separated.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop_host.h"

namespace platform {

std::string desktopRemindersPath(const std::string& dataDir);
// The file's text for these reminders, and the reminders in such a text
// (unreadable lines skipped), in id order. The web host keeps the same text.
std::string formatReminders(const std::vector<DesktopReminder>& reminders);
std::vector<DesktopReminder> parseReminders(const std::string& text);
// Replaces the whole file atomically; false when it could not be written.
bool writeDesktopReminders(const std::string& dataDir, const std::vector<DesktopReminder>& reminders);

}  // namespace platform
