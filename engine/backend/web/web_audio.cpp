// Music and effects with Web Audio: files are read from the packed assets,
// copied out of the wasm heap and decoded once. Browsers keep audio
// suspended until a gesture, so the page resumes it on the first tap,
// click or key, and the music starts then.
// A running context costs a phone CPU even in silence, and one tuned for
// quick effects wakes several times as often as music needs. So music has a
// context of its own that asks for long buffers, effects one that answers
// quickly; each is suspended while it has nothing to play, and resumed to play.
#include <emscripten.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services.h"
#include "engine_backend/web.h"

namespace engine::backend::web {

namespace {

EM_JS(bool, audioStart, (), {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return false;
    // The contexts are made at the first gesture, not here: until then they
    // could not sound anyway, and making one opens the audio device, a
    // tenth of a second of the page's start on a slow phone.
    var audio = {ctx: null, musicCtx: null, buffers: {}, pending: {}, undecoded: [], music: null, musicWanted: null,
                 unlocked: false, musicRan: false, sounding: 0};
    Module.brindleAudio = audio;
    // A sound's end wakes the sleeping page loop (frame_loop.cpp).
    audio.ended = function() { if (Module._brindle_wake_loop) Module._brindle_wake_loop(); };
    // One context may have to serve both, where an engine makes only one.
    var busy = function(c) {
        return (c === audio.ctx && audio.sounding > 0) || (c === audio.musicCtx && !!audio.musicWanted);
    };
    var wake = function(c) {
        if (!c) return;
        clearTimeout(c.brindleIdle);
        if (audio.unlocked && c.state === 'suspended') c.resume();
    };
    // A second of silence first: effects often come in runs, and a screen
    // that stops its music may start the next one.
    var rest = function(c) {
        clearTimeout(c.brindleIdle);
        if (busy(c)) return;
        c.brindleIdle = setTimeout(function() {
            if (!busy(c) && c.state === 'running') c.suspend();
        }, 1000);
    };
    audio.play = function() { wake(audio.ctx); };
    audio.playMusic = function() { wake(audio.musicCtx); };
    audio.idle = function() {
        if (!audio.unlocked) return;
        rest(audio.ctx);
        if (audio.musicCtx !== audio.ctx) rest(audio.musicCtx);
    };
    audio.decode = function(key, copy, music) {
        // Before the first gesture there is no context to decode with yet.
        if (!audio.ctx) {
            audio.undecoded.push([key, copy, music]);
            return;
        }
        var done = function(buffer) {
            audio.buffers[key] = buffer;
            var waiting = audio.pending[key] || [];
            delete audio.pending[key];
            waiting.forEach(function(f) { f(buffer); });
        };
        var failed = function() { delete audio.pending[key]; };
        try {
            var promise = (music ? audio.musicCtx : audio.ctx).decodeAudioData(copy, done, failed);
            if (promise && promise.catch) promise.catch(failed);
        } catch (e) {
            failed();
        }
    };
    var unlocked = function() {
        if (audio.unlocked) return;
        audio.unlocked = true;
        if (audio.musicWanted) audio.playMusic();
        audio.idle();
    };
    var open = function(hint) {
        try {
            return new AC({latencyHint: hint});
        } catch (e) {
            return null;
        }
    };
    var make = function() {
        var ctx = open('interactive'), music = ctx && open('playback');
        if (!ctx) {
            // An engine that takes no options could not give music longer buffers anyway.
            try {
                ctx = new AC();
            } catch (e) {
                return;
            }
        }
        audio.ctx = ctx;
        audio.musicCtx = music || ctx;
        audio.musicGain = audio.musicCtx.createGain();
        audio.musicGain.connect(audio.musicCtx.destination);
        audio.effectGain = ctx.createGain();
        audio.effectGain.connect(ctx.destination);
        ctx.addEventListener('statechange', function() {
            if (ctx.state === 'running') unlocked();
        });
        var m = audio.musicCtx;
        if (m !== ctx) {
            m.addEventListener('statechange', function() {
                if (m.state !== 'running') return;
                audio.musicRan = true;
                // Started by a gesture with nothing to play, or music stopped meanwhile.
                rest(m);
            });
        }
        var waiting = audio.undecoded;
        audio.undecoded = [];
        waiting.forEach(function(w) { audio.decode(w[0], w[1], w[2]); });
    };
    var unlock = function() {
        if (!audio.ctx) make();
        var ctx = audio.ctx, m = audio.musicCtx;
        if (!ctx) return;
        if (ctx.state === 'running') unlocked();
        else if (!audio.unlocked) ctx.resume();
        // Some engines let a context start only from a gesture, each its own:
        // the music's is started once even with no music wanted yet.
        if (m !== ctx && m.state === 'suspended' && (audio.musicWanted || !audio.musicRan)) m.resume();
    };
    // A prevented touchstart does not count as a gesture; touchend does.
    ['touchend', 'mousedown', 'keydown'].forEach(function(type) {
        window.addEventListener(type, unlock, true);
    });
    return true;
});

// Decodes the bytes once per name, then calls use(buffer).
EM_JS(void, audioWithBuffer, (const char* name, const uint8_t* bytes, int size, int purpose, float pitch, float pan,
                              float gain, bool loop), {
    var audio = Module.brindleAudio;
    var key = UTF8ToString(name);
    var play = function(buffer) {
        if (purpose === 0) {
            if (audio.musicWanted !== key) return;
            if (audio.music) audio.music.stop();
            var source = audio.musicCtx.createBufferSource();
            source.buffer = buffer;
            source.loop = loop;
            source.connect(audio.musicGain);
            source.onended = function() {
                if (audio.music === source) audio.music = null;
                audio.idle();
                audio.ended();
            };
            audio.playMusic();
            source.start();
            audio.music = source;
            return;
        }
        // Effects before the first gesture would all sound at once when it comes.
        if (!audio.unlocked) return;
        var ctx = audio.ctx;
        audio.play();
        var effect = ctx.createBufferSource();
        effect.buffer = buffer;
        effect.playbackRate.value = pitch > 0 ? pitch : 1;
        var g = ctx.createGain();
        g.gain.value = gain;
        var tail = g;
        if (ctx.createStereoPanner && pan !== 0) {
            var p = ctx.createStereoPanner();
            p.pan.value = Math.max(-1, Math.min(1, pan));
            g.connect(p);
            tail = p;
        }
        tail.connect(audio.effectGain);
        effect.connect(g);
        audio.sounding++;
        effect.onended = function() {
            audio.sounding--;
            audio.idle();
            audio.ended();
        };
        effect.start();
    };
    if (audio.buffers[key]) return play(audio.buffers[key]);
    if (audio.pending[key]) {
        audio.pending[key].push(play);
        return;
    }
    if (size <= 0) return;
    audio.pending[key] = [play];
    // decodeAudioData takes the buffer over: hand it a copy, never the heap.
    audio.decode(key, HEAPU8.slice(bytes, bytes + size).buffer, purpose === 0);
});

EM_JS(void, audioWantMusic, (const char* name), {
    var audio = Module.brindleAudio;
    audio.musicWanted = name ? UTF8ToString(name) : null;
    if (!name && audio.music) {
        audio.music.stop();
        audio.music = null;
    }
    if (name) audio.playMusic();
    else audio.idle();
});

// Music whose file is still empty because the page loads it after the
// first frame (loader.js): wanted now, started from the file when the page
// has it. False when the page is not loading anything more.
EM_JS(bool, audioMusicLater, (const char* name, bool loop), {
    if (Module.brindleRestLoaded !== false) return false;
    var audio = Module.brindleAudio;
    var key = UTF8ToString(name);
    audio.musicWanted = key;
    (Module.brindleAfterAssets = Module.brindleAfterAssets || []).push(function() {
        if (audio.musicWanted !== key) return;
        var bytes;
        try {
            bytes = FS.readFile(key);
        } catch (e) {
            return;
        }
        if (!bytes.length) return;
        var n = lengthBytesUTF8(key) + 1;
        var s = _malloc(n);
        var p = _malloc(bytes.length);
        stringToUTF8(key, s, n);
        HEAPU8.set(bytes, p);
        audioWithBuffer(s, p, bytes.length, 0, 1, 0, 1, loop);
        _free(p);
        _free(s);
    });
    return true;
});

class WebAudio final : public AudioBackend {
public:
    bool playMusic(const std::string& path, bool loop) override {
        std::vector<uint8_t> bytes = FileUtils::instance().getDataFromFile(path);
        if (bytes.empty()) {
            playing_ = audioMusicLater(path.c_str(), loop);
            return playing_;
        }
        audioWantMusic(path.c_str());
        audioWithBuffer(path.c_str(), bytes.data(), int(bytes.size()), 0, 1, 0, 1, loop);
        playing_ = true;
        return true;
    }
    void stopMusic() override {
        audioWantMusic(nullptr);
        playing_ = false;
    }
    bool isMusicPlaying() override { return playing_; }
    bool playEffect(const std::string& path, float pitch, float pan, float gain) override {
        auto found = sizes_.find(path);
        if (found == sizes_.end()) {
            std::vector<uint8_t> bytes = FileUtils::instance().getDataFromFile(path);
            found = sizes_.emplace(path, bytes.size()).first;
            if (bytes.empty()) return false;
            audioWithBuffer(path.c_str(), bytes.data(), int(bytes.size()), 1, pitch, pan, gain, false);
            return true;
        }
        if (found->second == 0) return false;
        // Decoded (or being decoded) already: no bytes needed.
        audioWithBuffer(path.c_str(), nullptr, 0, 1, pitch, pan, gain, false);
        return true;
    }

private:
    bool playing_ = false;
    std::map<std::string, size_t> sizes_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeWebAudio() {
    if (!audioStart()) return nullptr;
    return std::make_unique<WebAudio>();
}

}  // namespace engine::backend::web
