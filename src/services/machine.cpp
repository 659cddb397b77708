// The machine: its services built over the host, and the host attached to them.
#include "services/machine.h"

namespace brax {

Machine::Machine(Host& host, Observer* observer)
    : host_(host),
      observer_(observer ? *observer : null_observer()),
      keyboard(host_, observer_),
      clock(host_, keyboard),
      speaker(clock, observer_, host_.sample_rate()) {
    screen.set_observer(&observer_);
    host_.attach(screen, keyboard, speaker.queue());
}

Machine::~Machine() {
    host_.detach();
}

}  // namespace brax
