// Notices of what the devices show, read and play, for the trace of automated runs.
#pragma once

#include <string_view>

namespace brax {

// Every method does nothing by default; the command line's trace writer overrides them.
// The services call them; what happens in play is told by the game's own GameEvents.
class Observer {
  public:
    virtual ~Observer() = default;
    virtual void on_mode(int /*mode*/) {}
    virtual void on_text(int /*row*/, int /*col*/, int /*colour*/, std::string_view /*text*/) {}
    virtual void on_scroll() {}
    virtual void on_key(std::string_view /*key*/) {}
    virtual void on_tone(int /*freq*/, int /*units*/) {}
};

// The observer used when nobody listens.
inline Observer& null_observer() {
    static Observer none;
    return none;
}

}  // namespace brax
