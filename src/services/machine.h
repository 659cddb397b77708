// The machine the game runs on: every service, built over one host.
#pragma once

#include "services/clock.h"
#include "services/host.h"
#include "services/keyboard.h"
#include "services/observer.h"
#include "services/random.h"
#include "services/screen.h"
#include "services/speaker.h"

namespace brax {

// Owns the services' state for the whole run and hands them out: the game's procedures take
// the services they use, or the whole machine when they use them all. A test builds a fresh
// one over a headless host. The host is attached to the devices for the machine's lifetime.
class Machine {
    Host& host_;
    Observer& observer_;

  public:
    explicit Machine(Host& host, Observer* observer = nullptr);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Screen screen;
    Keyboard keyboard;
    Random random;
    Clock clock;
    Speaker speaker;
};

}  // namespace brax
