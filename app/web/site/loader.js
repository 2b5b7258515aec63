// Starts the game: the packed assets, then the wasm, then the service
// worker that keeps the site for offline play. Failures are shown, not hidden.
(function () {
  'use strict';
  var status = document.getElementById('status');
  function show(text) {
    status.textContent = text;
    status.hidden = false;
  }
  window.Module = {
    canvas: document.getElementById('canvas'),
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) { if (text) show(text); },
    onAbort: function (what) { show('The game stopped: ' + what); },
    onGameReady: function () { window.brindleFirstFrameMs = performance.now(); }
  };
  window.addEventListener('error', function (e) { show('The game stopped: ' + e.message); });
  function load(src) {
    var s = document.createElement('script');
    s.src = src;
    s.async = false;
    s.onerror = function () { show('Cannot load ' + src + '.'); };
    document.body.appendChild(s);
  }
  load('assets_loader.js');
  load('game.js');
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function () {});
    });
  }
})();
