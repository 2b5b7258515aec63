// What the game asks of the page itself: its query string, sharing, new
// tabs, and the signal that the first frame is on the canvas.
#include <emscripten.h>

#include <cstdlib>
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

}  // namespace engine::backend::web
