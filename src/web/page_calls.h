// What the page's own script does for the program (src/web/page_library.js).
#pragma once

extern "C" {

// Gives the browser its thread back for `ms` milliseconds, or until a key goes down when
// `wake_on_key`, or until the page's audio starts; the program goes on where it was.
void brax_web_sleep(int ms, int wake_on_key);
// Shows `width` x `height` pixels of RGBA bytes in the page's canvas.
void brax_web_show(const unsigned char* rgba, int width, int height);
// The page's audio clock in seconds, or -1 while the page may not play.
double brax_web_audio_time();
// Plays `count` samples at 44100 Hz from second `when` of the audio clock.
void brax_web_audio_play(const float* samples, int count, double when);
// The program has ended, by itself or with the failure `what` (null when it ended well).
void brax_web_ended(const char* what);
}
