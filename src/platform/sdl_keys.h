// SDL key and text events as the game's key strings: a key that makes a character comes as
// a text event and is skipped on key-down, so each key press counts once.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

namespace brax {

// The poll string of a key that makes no character (Enter, arrows, function keys, Ctrl
// with a letter), or none for keys with no poll string (Shift, Ctrl, Alt and the like).
std::optional<std::string> key_without_text(SDL_Keycode sym, Uint16 mod);

// True for keys whose character comes as a text event, so the key-down must not count twice.
bool makes_text(SDL_Keycode sym, Uint16 mod);

// The key strings of a text event's UTF-8 characters. The game's character set is Latin-1:
// a character outside it (an emoji, a control code, a broken sequence) gives "\x1a", a
// character the font cannot show, so a typed line refuses it with a beep.
std::vector<std::string> keys_of_text(const char* utf8);

}  // namespace brax
