// The X display seen as the hostile party it can be. Opening it may never finish (a server that
// does not answer, an authority file without end such as /dev/zero); once open it may die, drop
// the connection (xkill) or refuse the window's requests (the window destroyed by another
// client, a driver out of memory), which Xlib answers by ending the process its own way, with
// the partial output files left behind. Here each ends in one line of the program's own,
// status 1, with the partial files removed.
#pragma once

namespace brax {

class DisplayWatch {
  public:
    static constexpr double kOpenSeconds =
        1.5;  // for the display to answer, or the program gives up

    // Starts the clock on opening the display.
    DisplayWatch();
    // The display is open (or could not be): the clock stops, and from now on a failure of the
    // X connection ends the program.
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;
};

}  // namespace brax
