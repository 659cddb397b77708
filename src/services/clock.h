// The clock: the time of day, the 18.2 Hz ticks that pauses count, and every wait of the game.
#pragma once

#include <string>

#include "services/host.h"

namespace brax {

class Keyboard;

inline constexpr double kTicksPerSecond = 18.2;

// Ticks a pause of n whole seconds waits: 18 a second, one more for each full 5 seconds,
// and a further one when the remainder of n / 5 is 3 or 4.
int pause_ticks(int seconds);

// ((h * 60 + m) * 60 + s) + c / 100, computed in hundredths and stored in single precision.
float seconds_since_midnight(const TimeOfDay& time);

// Every wait of the game goes through the clock, which lets the host's time pass: the pauses
// that a key cuts short, the pacing of loops that had no clock of their own, the waits for a
// key. The keyboard tells it when a key has gone down.
class Clock {
  public:
    Clock(Host& host, Keyboard& keyboard) : host_(host), keyboard_(keyboard) {}

    float seconds_since_midnight();

    // Waits the ticks of `seconds` whole seconds, ending early when a key goes down; a pause
    // of 0 seconds waits for a key alone.
    void pause_seconds(int seconds);

    // Pacing for the game's empty counting loops and poll loops, which have no clock of
    // their own: lets `seconds` of real time pass. Consecutive calls are scheduled back to
    // back from the previous deadline, so a slow frame does not stretch a whole animation.
    void pace(double seconds);

    // Up to `steps` paces of `seconds` slept through at once, for a poll loop with nothing to
    // do until a key comes: the same deadlines as `steps` calls of pace, ending after the
    // first step at whose end a key has gone down. Returns the steps taken (1 to `steps`), so
    // the caller counts the polls between them as if each had run and found no key.
    int pace_until_key(double seconds, int steps);

    // Sleeps until a key goes down, for loops that poll for any key with nothing to do in
    // between (the line editor). The game's prompts polled with no pause; a key wakes this
    // at once, so the key is taken when it went down, as it was then.
    void wait_for_key();

    // Takes the next key, sleeping until one goes down while none is waiting: the replay
    // prompt, the story screen's and the closing notice's "any key".
    std::string wait_for_any_key();

    // Lets `seconds` pass whatever the keys do: the speaker's waits for the note queue.
    void sleep_for(double seconds);

  private:
    double next_pace_deadline(double seconds);
    // Lets up to `seconds` pass, returning early when a key goes down.
    void idle_for_key(double seconds);

    Host& host_;
    Keyboard& keyboard_;
    double pace_deadline_ = -1.0;
};

}  // namespace brax
