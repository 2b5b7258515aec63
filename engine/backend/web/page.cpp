// What the game asks of the page itself: its query string, sharing, new
// tabs, and the signal that the first frame is on the canvas.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>
#include <string>

#include "engine_backend/web.h"

namespace engine::backend::web {

namespace {

EM_JS(char*, locationSearch, (), {
    var s = (typeof location !== 'undefined' && location.search) ? location.search : "";
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

// Web Share with the picture where the browser can share files; otherwise
// the picture is downloaded and the text copied to the clipboard.
EM_JS(void, pageShare, (const char* text, const uint8_t* jpeg, int size, const char* name), {
    var message = UTF8ToString(text);
    var fileName = UTF8ToString(name);
    var bytes = size > 0 ? HEAPU8.slice(jpeg, jpeg + size) : null;
    var fallback = function() {
        if (bytes) {
            var url = URL.createObjectURL(new Blob([bytes], {type: 'image/jpeg'}));
            var a = document.createElement('a');
            a.href = url;
            a.download = fileName;
            document.body.appendChild(a);
            a.click();
            a.remove();
            setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
        }
        if (navigator.clipboard && navigator.clipboard.writeText)
            navigator.clipboard.writeText(message).catch(function() {});
        Module.brindleLastShare = {text: message, file: bytes ? fileName : "", via: 'download'};
    };
    try {
        if (bytes && typeof File === 'function' && navigator.canShare) {
            var file = new File([bytes], fileName, {type: 'image/jpeg'});
            if (navigator.canShare({files: [file]})) {
                Module.brindleLastShare = {text: message, file: fileName, via: 'share'};
                navigator.share({text: message, files: [file]}).catch(function(e) {
                    // The player closing the sheet is not a failure.
                    if (!e || e.name !== 'AbortError') fallback();
                });
                return;
            }
        }
    } catch (e) {
    }
    fallback();
});

EM_JS(void, pageOpen, (const char* url), {
    var w = window.open(UTF8ToString(url), '_blank', 'noopener');
    if (w) w.opener = null;
});

// The site's own feed address: <meta name="brindlecap-feed" content="…">.
EM_JS(char*, metaFeed, (), {
    var m = typeof document !== 'undefined' ? document.querySelector('meta[name="brindlecap-feed"]') : null;
    var s = m && m.content ? m.content.trim() : "";
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

// An address relative to the page made whole; "" when it is not an address.
EM_JS(char*, resolveAddress, (const char* address), {
    var s = "";
    try {
        s = new URL(UTF8ToString(address), document.baseURI).href;
    } catch (e) {
    }
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

// One line outside the canvas that stays; the same text is shown once.
EM_JS(void, pageNotice, (const char* text), {
    if (typeof document === 'undefined') return;
    var message = UTF8ToString(text);
    Module.brindleNotices = Module.brindleNotices || [];
    if (Module.brindleNotices.indexOf(message) >= 0) return;
    Module.brindleNotices.push(message);
    var box = document.getElementById('notice');
    if (!box) {
        box = document.createElement('div');
        box.id = 'notice';
        document.body.appendChild(box);
    }
    box.setAttribute('role', 'status');
    var line = document.createElement('p');
    line.textContent = message;
    box.appendChild(line);
    box.hidden = false;
});

// The live region a screen reader announces; made here when the page has none.
EM_JS(void, pageSummary, (const char* text), {
    if (typeof document === 'undefined') return;
    var box = document.getElementById('summary');
    if (!box) {
        box = document.createElement('div');
        box.id = 'summary';
        box.className = 'brindle-for-readers';
        document.body.appendChild(box);
    }
    box.setAttribute('role', 'status');
    box.setAttribute('aria-live', 'polite');
    box.textContent = UTF8ToString(text);
});

EM_JS(void, listenForStorage, (const char* prefix, int id), {
    if (typeof window === 'undefined') return;
    var p = UTF8ToString(prefix);
    window.addEventListener('storage', function(e) {
        if (e.key === null || e.key.lastIndexOf(p, 0) === 0) Module._brindle_storage_changed(id);
    });
});

std::vector<std::function<void()>>& storageListeners() {
    static std::vector<std::function<void()>> listeners;
    return listeners;
}

EM_JS(void, pageDownload, (const char* name, const char* type, const char* text), {
    var fileName = UTF8ToString(name);
    var body = UTF8ToString(text);
    var url = URL.createObjectURL(new Blob([body], {type: UTF8ToString(type)}));
    var a = document.createElement('a');
    a.href = url;
    a.download = fileName;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
    Module.brindleLastDownload = {name: fileName, text: body};
});

// The page's language follows the game's, for screen readers and search,
// and the canvas is named in it.
EM_JS(void, pageLanguage, (const char* tag, const char* label), {
    if (typeof document === 'undefined') return;
    document.documentElement.lang = UTF8ToString(tag);
    var canvas = document.getElementById('canvas');
    var name = UTF8ToString(label);
    if (canvas && name) canvas.setAttribute('aria-label', name);
});

// False while the page is still loading assets it set aside for after the
// first frame (loader.js); true on a page without such a pack.
EM_JS(bool, pageAssetsIn, (), {
    return !(typeof Module !== 'undefined' && Module.brindleRestLoaded === false);
});

// One channel for every step; its messages are tasks the browser never delays as it does nested timeouts.
EM_JS(void, pageRunSoon, (int fn), {
    var soon = Module.brindleSoon;
    if (!soon) {
        soon = Module.brindleSoon = {steps: [], channel: new MessageChannel()};
        soon.channel.port1.onmessage = function() {
            var step = soon.steps.shift();
            if (step) callUserCallback(function() { getWasmTableEntry(step)(); });
        };
    }
    soon.steps.push(fn);
    soon.channel.port2.postMessage(null);
});

EM_JS(void, pageReady, (), {
    if (typeof document !== 'undefined') document.documentElement.classList.add('brindle-running');
    if (typeof Module.onGameReady === 'function') Module.onGameReady();
});

}  // namespace

std::string pageQuery() {
    char* raw = locationSearch();
    std::string q = raw ? raw : "";
    std::free(raw);
    return q;
}

void shareOnPage(const std::string& text, const std::vector<uint8_t>& jpeg, const std::string& fileName) {
    pageShare(text.c_str(), jpeg.data(), int(jpeg.size()), fileName.c_str());
}

void openInNewTab(const std::string& url) { pageOpen(url.c_str()); }

void markPageReady() { pageReady(); }

void runSoon(void (*fn)()) { pageRunSoon(int(reinterpret_cast<intptr_t>(fn))); }

namespace {
std::string taken(char* raw) {
    std::string s = raw ? raw : "";
    std::free(raw);
    return s;
}
}  // namespace

bool assetsLoaded() { return pageAssetsIn(); }

std::string siteFeedAddress() { return taken(metaFeed()); }

std::string pageAddress(const std::string& address) {
    if (address.empty() || address.find('\0') != std::string::npos) return "";
    return taken(resolveAddress(address.c_str()));
}

void showPageNotice(const std::string& text) {
    if (text.find('\0') == std::string::npos) pageNotice(text.c_str());
}

void setPageSummary(const std::string& text) {
    if (text.find('\0') == std::string::npos) pageSummary(text.c_str());
}

void downloadOnPage(const std::string& fileName, const std::string& mimeType, const std::string& text) {
    if ((fileName + mimeType + text).find('\0') == std::string::npos)
        pageDownload(fileName.c_str(), mimeType.c_str(), text.c_str());
}

void onStorageChangedElsewhere(const std::string& prefix, std::function<void()> fn) {
    if (!fn || prefix.find('\0') != std::string::npos) return;
    storageListeners().push_back(std::move(fn));
    listenForStorage(prefix.c_str(), int(storageListeners().size()) - 1);
}

void setPageLanguage(const std::string& tag, const std::string& canvasLabel) {
    pageLanguage(tag.c_str(), canvasLabel.c_str());
}

}  // namespace engine::backend::web

extern "C" EMSCRIPTEN_KEEPALIVE void brindle_storage_changed(int id) {
    auto& listeners = engine::backend::web::storageListeners();
    if (id >= 0 && size_t(id) < listeners.size()) listeners[size_t(id)]();
}
