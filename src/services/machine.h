// The machine the game runs on: every service, built over one host.
#pragma once

#include <string>
#include <string_view>

#include "services/host.h"
#include "services/keyboard.h"
#include "services/melody.h"
#include "services/note_queue.h"
#include "services/observer.h"
#include "services/random.h"
#include "services/screen.h"

namespace brax {

// Owns the services' state for the whole run. The game's procedures take it as their
// first argument; a test builds a fresh one over a headless host.
class Machine {
  public:
    explicit Machine(Host& host, Observer* observer = nullptr);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Host& host;
    Screen screen;
    Keyboard keyboard;
    NoteQueue queue;
    Random random;
    MelodyState melody;
    Observer& observer;

    // Keyboard. poll_key never waits. read_line edits a line at the cursor until Enter.
    std::string poll_key();
    std::string read_line(std::string_view prompt);

    // Clock. pause_seconds ends early when a key goes down during it.
    void pause_seconds(int seconds);
    float seconds_since_midnight();

    // Random numbers.
    void seed_random(float value) { random.seed_random(value); }
    float random_unit() { return random.random_unit(); }

    // Tones and melodies, through the note queue.
    void play_tone(int frequency, float ticks);
    void play_tune(std::string_view melody_string);

    // Pacing for the game's empty counting loops and poll loops, which have no clock of
    // their own: lets `seconds` of real time pass. Consecutive calls are scheduled back to
    // back from the previous deadline, so a slow frame does not stretch a whole animation.
    void pace(double seconds);
    // Lets up to `seconds` pass, returning early when a key goes down: for loops that poll
    // for any key with nothing to do in between. The game's prompts polled with no pause;
    // a key still wakes them at once, so the default only bounds how often they look.
    static constexpr double kKeyPollSeconds = 0.02;
    void idle_for_key(double seconds = kKeyPollSeconds);

  private:
    void queue_entry(const ToneEntry& entry);
    void wait_for_room();
    void wait_until_idle();
    void beep();

    double pace_deadline_ = -1.0;
};

}  // namespace brax
