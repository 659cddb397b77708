// SDL key and text events as the game's key strings: a key that makes a character comes as
// a text event and is skipped on key-down, so each key press counts once.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/key_text.h"

namespace brax {

// The poll string of a key that makes no character (Enter, arrows, function keys, Ctrl
// with a letter), or none for keys with no poll string (Shift, Ctrl, Alt and the like).
std::optional<std::string> key_without_text(SDL_Keycode sym, Uint16 mod);

// True for keys whose character comes as a text event, so the key-down must not count twice.
bool makes_text(SDL_Keycode sym, Uint16 mod);

// A key going down as the keyboard takes it: a fresh press, or a held key's repeat.
struct KeyPress {
    std::string key;  // the poll string; empty for Shift, Ctrl, Alt and the like
    bool repeat = false;

    bool operator==(const KeyPress&) const = default;
};

// Turns SDL's key-down and text events into key presses. A held character key repeats as
// a key-down marked as a repeat followed by a text event that carries no such mark, so the
// mark of a character key's key-down is kept for the text event that comes after it.
class SdlKeys {
  public:
    // The presses of a key-down (the window's own keys are the caller's to keep out): one for
    // a key without text, none for a key whose character comes as the text event next.
    std::vector<KeyPress> key_down(SDL_Keycode sym, Uint16 mod, bool repeat);
    // The presses of a text event: repeats when it is the text of a repeated key-down.
    std::vector<KeyPress> text(const char* utf8);

  private:
    bool text_repeats_ = false;  // the last key-down was a repeat of a character key
    SDL_Keycode last_down_ = SDLK_UNKNOWN;
};

}  // namespace brax
