// What `brindlecap --reminders` prints: one line per reminder, soonest
// first, safe to show on a terminal whatever the file holds.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop_host.h"

// Control characters (C0, DEL and C1), backslashes and bytes that are not
// UTF-8 written as escapes; the rest as it stands.
std::string escapeForTerminal(const std::string& text);

// The listing. A due time without a calendar date (before 1970, past 9999)
// reads "invalid date". `timersReachable` false adds one line saying the
// reminders stay in the file and will not be shown.
std::string formatReminderList(std::vector<platform::DesktopReminder> reminders, bool timersReachable);
