// The browser's stand-in for the Java side: shares through the page, opens
// store pages in a new tab, keeps reminders in the page's storage (no
// browser can show them for a closed page), shows no ads.
#pragma once

#include <memory>
#include <vector>

#include "engine/services.h"
#include "platform/desktop_host.h"
#include "platform/java_side.h"

namespace platform {

// Reminders are kept as text under one key of `store`.
std::shared_ptr<JavaSide> makeWebHost(std::shared_ptr<engine::KeyValueStore> store);

// The reminders a web host keeps in `store`, in id order.
std::vector<DesktopReminder> readWebReminders(engine::KeyValueStore& store);

}  // namespace platform
