// The page around the program: the picture in the canvas, scaled to the window at 4:3 with
// sharp pixels; the keys, as the game's window takes them; the fullscreen button; the sound,
// which the browser allows only after the player's first key or click. The page's address
// may ask for ?trace=1 (the trace, one line at a time, on the console), ?start=HH:MM:SS.CC
// (the time of day at the start, for tests) and ?mute=1.

var BraxPage = (function () {
  'use strict';
  var params = new URLSearchParams(window.location.search);
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var button = document.getElementById('fullscreen');
  var soundNote = document.getElementById('sound');
  var statusNote = document.getElementById('status');
  var muted = params.get('mute') === '1';
  var audio = null;     // the AudioContext, from the first key or click on
  var pending = null;   // the program's sleep, while it sleeps: { wake, onKey }
  var ready = false;    // the program's keys go in
  var shown = 0;

  var args = [];
  if (params.get('trace') === '1') args.push('--trace');
  if (params.get('start')) args.push('--start-time', params.get('start'));
  if (muted) args.push('--mute');

  // The largest 4:3 picture the window holds, its pixels drawn sharp; in a window smaller
  // than the picture, scaled down smoothly, so that no row of the text is lost.
  function fit() {
    var area = document.getElementById('stage');
    var scale = Math.min(area.clientWidth / canvas.width, area.clientHeight / canvas.height);
    canvas.style.width = Math.floor(canvas.width * scale) + 'px';
    canvas.style.height = Math.floor(canvas.height * scale) + 'px';
    canvas.style.imageRendering = scale >= 1 ? 'pixelated' : 'auto';
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }

  function showSoundState() {
    if (muted) {
      soundNote.textContent = 'Sound is off.';
    } else if (!audio) {
      soundNote.textContent = 'Press a key or click for sound.';
    } else if (audio.state === 'running') {
      soundNote.textContent = '';
    } else {
      soundNote.textContent = 'Sound is waiting for the browser.';
    }
  }

  function wakeProgram(forKey) {
    if (pending && (!forKey || pending.onKey)) pending.wake();
  }

  // The browser lets a page play sound from a key or click on; the program's queue has
  // been moved on in silence until then.
  function startAudio() {
    if (audio || muted) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      muted = true;
      soundNote.textContent = 'No sound: this browser has no Web Audio.';
      return;
    }
    try {
      audio = new Context({ sampleRate: 44100, latencyHint: 'interactive' });
    } catch (e) {
      audio = new Context();  // buffers of 44100 Hz are resampled to the device's rate
    }
    audio.onstatechange = function () {
      showSoundState();
      wakeProgram(false);
    };
    audio.resume().catch(function () {});
    showSoundState();
  }

  canvas.addEventListener('keydown', function (event) {
    startAudio();
    if (!ready || event.isComposing) return;
    var flags = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.metaKey ? 4 : 0) |
        (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0) |
        (event.repeat ? 16 : 0);
    var answer = Module.ccall('brax_web_key', 'number', ['string', 'number'], [event.key, flags]);
    if (answer & 1) event.preventDefault();
    if (answer & 2) toggleFullscreen();
    if (answer & 4) wakeProgram(true);
  });
  window.addEventListener('pointerdown', function () {
    startAudio();
    setTimeout(function () { canvas.focus({ preventScroll: true }); }, 0);
  });
  button.addEventListener('click', toggleFullscreen);
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', function () {
    button.textContent = document.fullscreenElement ? 'Leave fullscreen' : 'Fullscreen';
    fit();
  });
  fit();
  showSoundState();
  canvas.focus({ preventScroll: true });

  return {
    args: args,

    started: function () {
      ready = true;
    },

    sleep: function (ms, onKey, wakeUp) {
      var done = false;
      var timer = setTimeout(wake, ms);
      function wake() {
        if (done) return;
        done = true;
        clearTimeout(timer);
        pending = null;
        wakeUp();
      }
      pending = { wake: wake, onKey: onKey };
    },

    show: function (rgba, width, height) {
      context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
      if (shown++ === 0) performance.mark('brax-first-picture');
    },

    audioTime: function () {
      return audio && audio.state === 'running' ? audio.currentTime : -1;
    },

    play: function (samples, when) {
      var buffer = audio.createBuffer(1, samples.length, 44100);
      buffer.copyToChannel(samples, 0);
      var source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start(when);
    },

    ended: function (failure) {
      ready = false;
      if (failure) {
        console.error('brax3d: ' + failure);
        statusNote.textContent = 'The game stopped: ' + failure;
      } else {
        statusNote.textContent = 'The game has ended. Reload the page to play again.';
      }
    },
  };
})();

Module['arguments'] = BraxPage.args;
Module['print'] = function (text) { console.log(text); };
Module['printErr'] = function (text) { console.warn(text); };
Module['onRuntimeInitialized'] = BraxPage.started;
