/*
 * Builds the texts the desktop game shows after a share or a store page request, looking up each
 * sentence by key and filling in the path or address.
 */
#include "app/DesktopNotices.h"

#include "util/LocalizedString.h"

std::string shareNoticeText(const platform::ShareOutcome& outcome, bool clipboardOutlivesGame) {
    std::string text = outcome.screenshotSaved
                           ? LocalizedFormat("NoticeShareSaved", "", "s", outcome.screenshot.c_str())
                           : std::string(LocalizedString("NoticeShareNotSaved", ""));
    std::string message;
    if (outcome.copied)
        message = LocalizedString(clipboardOutlivesGame ? "NoticeShareClipboard" : "NoticeShareClipboardWhileOpen", "");
    else
        message = LocalizedFormat("NoticeShareMessageFile", "", "s", outcome.messageFile.c_str());
    // The joining space goes in only when both sentences have text, so an empty lookup leaves no
    // stray blank.
    if (!text.empty() && !message.empty()) text += " ";
    return text + message;
}

std::string storePageNoticeText(const std::string& url) {
    return LocalizedFormat("NoticeStorePage", "", "s", url.c_str());
}
