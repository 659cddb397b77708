// The calls the program makes into the page (src/web/page_calls.h); the page's own script,
// src/web/page_pre.js, does the work.

mergeInto(LibraryManager.library, {
  // The program's call stack is put aside while the browser runs, and picked up again
  // when the page wakes it (the timer, a key, the audio starting).
  brax_web_sleep: function (ms, wakeOnKey) {
    Asyncify.handleSleep(function (wakeUp) {
      BraxPage.sleep(ms, wakeOnKey !== 0, wakeUp);
    });
  },

  brax_web_show: function (rgba, width, height) {
    BraxPage.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },

  brax_web_audio_time: function () {
    return BraxPage.audioTime();
  },

  brax_web_audio_play: function (samples, count, when) {
    BraxPage.play(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), when);
  },

  brax_web_ended: function (what) {
    BraxPage.ended(what ? UTF8ToString(what) : null);
  },
});
