// The keyboard: the type-ahead buffer of key strings, the count of keys gone down, poll_key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "services/host.h"
#include "services/observer.h"

namespace brax {

// Key strings as poll_key returns them. Keys that make a character give that character;
// keys without one give code 0 followed by the key's scan code.
namespace keys {
inline const std::string enter = "\r";
inline const std::string backspace = "\b";
inline const std::string tab = "\t";
inline const std::string escape = "\x1b";
inline const std::string up{"\0H", 2};
inline const std::string down{"\0P", 2};
inline const std::string left{"\0K", 2};
inline const std::string right{"\0M", 2};
inline const std::string insert{"\0R", 2};
inline const std::string del{"\0S", 2};
inline const std::string home{"\0G", 2};
inline const std::string end{"\0O", 2};
inline const std::string page_up{"\0I", 2};
inline const std::string page_down{"\0Q", 2};
std::string function_key(int n);  // F1 to F12
}  // namespace keys

// The host puts keys in as they go down; the game takes them with poll_key.
class Keyboard {
  public:
    // Keys typed ahead beyond this are dropped, as the PC keyboard's own buffer of 15 keys
    // dropped them.
    static constexpr std::size_t kCapacity = 15;

    // A keyboard of its own, with no host to look at (for tests of the buffer).
    Keyboard() = default;
    Keyboard(Host& host, Observer& observer) : host_(&host), observer_(&observer) {}

    // The oldest waiting key, or the empty string; never waits. The host delivers what has
    // come in and shows the picture first, as on every look the game takes.
    std::string poll_key();

    // A key went down. `key` is its poll string; empty for Shift, Ctrl and Alt, which
    // end a pause but put nothing in the buffer. Returns false when the buffer was full.
    bool key_down(std::string_view key);
    // A held key's repeat: it ends a pause as a key going down does, but enters the buffer
    // only while the buffer is empty, so a key let go leaves at most one key behind it.
    // Returns false when it was not buffered.
    bool key_repeat(std::string_view key);

    // Takes the oldest waiting key, or returns the empty string.
    std::string take();
    bool empty() const { return buffer_.empty(); }
    bool full() const { return buffer_.size() >= kCapacity; }
    std::size_t size() const { return buffer_.size(); }

    // Counts every key that has gone down, repeats and unbuffered keys included: pauses end
    // when it moves.
    std::uint64_t key_downs() const { return key_downs_; }
    // Typed keys lost to a full buffer (repeats left out are not counted).
    std::uint64_t dropped() const { return dropped_; }

  private:
    Host* host_ = nullptr;
    Observer* observer_ = &null_observer();
    std::deque<std::string> buffer_;
    std::uint64_t key_downs_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace brax
