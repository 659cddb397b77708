// The one boundary between the game and the machine it runs on: time, waits, input, sound, picture.
#pragma once

#include <cstdint>

namespace brax {

class Screen;
class Keyboard;
class NoteQueue;

struct TimeOfDay {
    int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

// Thrown out of any wait when the player closes the window, a signal asks the program to
// end, or a headless run reaches its time limit. main() catches it and exits cleanly.
struct QuitRequested {};

// A host is the machine underneath the services: the SDL window and audio device, or the
// headless twin with its virtual clock. Every wait of the program goes through wait_until,
// which pumps input, keeps the picture on the display current and sleeps; nothing spins.
class Host {
  public:
    virtual ~Host() = default;

    // Connects the host to the devices it drives: the picture it presents, the keyboard it
    // feeds with key events and the note queue it drains. Called once, before anything else.
    virtual void attach(Screen& screen, Keyboard& keyboard, NoteQueue& queue) = 0;
    // Lets go of the devices before they go away: the sound stops first, and what it played
    // has been handed on when this returns; no audio callback reads them afterwards. The
    // machine calls it as it goes; a run calls it sooner to have the sound whole before its
    // outputs are written. A second call does nothing.
    virtual void detach() = 0;

    // Seconds since the program started: wall time on a real host, virtual time headless.
    virtual double now() = 0;
    virtual TimeOfDay time_of_day() = 0;

    // Delivers waiting input events to the keyboard and shows the picture if it changed,
    // without sleeping. Real hosts present at most once per display frame.
    virtual void pump() = 0;

    // Sleeps until now() >= deadline, pumping events and presenting meanwhile. With
    // wake_on_key it also returns as soon as a key goes down after the call began.
    virtual void wait_until(double deadline, bool wake_on_key) = 0;

    // The sample rate the note queue is rendered at.
    virtual int sample_rate() const = 0;
};

}  // namespace brax
