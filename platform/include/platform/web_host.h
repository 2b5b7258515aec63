// The browser's stand-in for the Java side: shares through the page, opens
// store pages in a new tab, keeps reminders in the page's storage (no
// browser can show them for a closed page), shows no ads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services.h"
#include "platform/desktop_host.h"
#include "platform/java_side.h"

namespace platform {

// How the host reaches the page; an empty member does nothing.
struct WebOutlets {
    // The page's share: the message, and the screenshot's JPEG bytes under a file name.
    std::function<void(const std::string& text, const std::vector<uint8_t>& jpeg, const std::string& fileName)> share;
    // A new tab for an address the host has checked.
    AddressOpener openAddress;
};

// Reminders are kept as text under one key of `store`.
std::shared_ptr<JavaSide> makeWebHost(std::shared_ptr<engine::KeyValueStore> store, WebOutlets outlets);

// The reminders a web host keeps in `store`, in id order.
std::vector<DesktopReminder> readWebReminders(engine::KeyValueStore& store);

}  // namespace platform
