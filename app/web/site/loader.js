// Starts the game: the first screen's assets and the program (compiled
// while it downloads), then, once the first frame is drawn, the other
// assets, then the service worker that keeps the site for offline play.
// Until the other assets are in the game holds taps (they wait, they are
// not lost). Failures are shown, not hidden.
(function () {
  'use strict';
  var status = document.getElementById('status');
  function show(text) {
    status.textContent = text;
    status.hidden = false;
    document.documentElement.classList.remove('brindle-running');
  }
  function load(src, done) {
    var s = document.createElement('script');
    s.src = src;
    s.async = false;
    s.onerror = function () { show('Cannot load ' + src + '.'); };
    if (done) s.onload = done;
    document.body.appendChild(s);
  }
  function keepOffline() {
    if ('serviceWorker' in navigator && location.protocol !== 'file:')
      navigator.serviceWorker.register('sw.js').catch(function () {});
  }
  // The packer's loader reports its pack's files in place by this call.
  function loadTheRest() {
    // A file the first pack holds empty (the music) is replaced, not refused as existing.
    var create = Module.FS_createDataFile;
    Module.FS_createDataFile = function (parent, name) {
      try { Module.FS_unlink(name ? parent + '/' + name : parent); } catch (e) {}
      return create.apply(this, arguments);
    };
    var report = Module.removeRunDependency;
    Module.removeRunDependency = function (id) {
      if (report) report(id);
      if (String(id).indexOf('assets.data') < 0 || Module.brindleRestLoaded) return;
      Module.brindleRestLoaded = true;
      (Module.brindleAfterAssets || []).forEach(function (f) { f(); });
      // Taps held back until now are read at once, however still the game is.
      if (Module._brindle_wake_loop) Module._brindle_wake_loop();
      keepOffline();
    };
    load('assets_loader.js');
  }
  window.Module = {
    canvas: document.getElementById('canvas'),
    brindleRestLoaded: false,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    // The packer's progress lines, until the game runs (the second pack loads behind it).
    setStatus: function (text) { if (text && window.brindleFirstFrameMs === undefined) show(text); },
    onAbort: function (what) { show('The game stopped: ' + what); },
    onGameReady: function () {
      window.brindleFirstFrameMs = performance.now();
      loadTheRest();
    }
  };
  window.addEventListener('error', function (e) { show('The game stopped: ' + e.message); });
  load('menu_loader.js');
  load('game.js');
})();
