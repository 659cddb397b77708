// A browser's key-down events as the game's key strings. The browser names each key (its
// KeyboardEvent.key): the character it types, or a word such as "Enter" or "ArrowUp". The
// page takes the keys the window takes; the browser keeps its own (reload, fullscreen, its
// tools, and its shortcuts with Ctrl, Alt or Meta).
#pragma once

#include <string>
#include <string_view>

namespace brax {

struct BrowserModifiers {
    bool ctrl = false, alt = false, meta = false;
    bool altgraph = false;  // AltGr is down: a character typed with it is a character
};

// What the page does with one key going down.
struct BrowserKey {
    bool to_game = false;     // the keyboard hears a key going down
    std::string key;          // its poll string; empty for Shift, Ctrl, Alt and the like
    bool take = false;        // the browser's own use of the key is prevented
    bool fullscreen = false;  // Alt+Enter: the picture goes to or leaves fullscreen

    bool operator==(const BrowserKey&) const = default;
};

// `key` is KeyboardEvent.key in UTF-8.
BrowserKey browser_key(std::string_view key, BrowserModifiers mods);

}  // namespace brax
