// A browser's key names as the game's key strings.
#include "platform/browser_keys.h"

#include <array>
#include <utility>

#include "platform/key_text.h"
#include "services/keyboard.h"

namespace brax {
namespace {

// Keys that make no character, by the browser's names. The keypad's keys come as these
// names or as their digits, as Num Lock says.
const std::string* named_key(std::string_view key) {
    static const std::array<std::pair<std::string_view, const std::string*>, 14> table{{
        {"Enter", &keys::enter},
        {"Backspace", &keys::backspace},
        {"Tab", &keys::tab},
        {"Escape", &keys::escape},
        {"ArrowUp", &keys::up},
        {"ArrowDown", &keys::down},
        {"ArrowLeft", &keys::left},
        {"ArrowRight", &keys::right},
        {"Insert", &keys::insert},
        {"Delete", &keys::del},
        {"Home", &keys::home},
        {"End", &keys::end},
        {"PageUp", &keys::page_up},
        {"PageDown", &keys::page_down},
    }};
    for (const auto& [name, string] : table) {
        if (name == key) return string;
    }
    return nullptr;
}

// F1 to F12 as their number; 0 for any other key.
int function_key_number(std::string_view key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
    int n = 0;
    for (char c : key.substr(1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 12 && key[1] != '0' ? n : 0;
}

// A key's name is one character when it types one: one UTF-8 sequence, whatever its length.
bool is_one_character(std::string_view key) {
    if (key.empty()) return false;
    auto lead = static_cast<unsigned char>(key[0]);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xf0 ? 4
                         : lead >= 0xe0 ? 3
                         : lead >= 0xc0 ? 2
                                        : 0;
    return length == key.size();
}

}  // namespace

BrowserKey browser_key(std::string_view key, BrowserModifiers mods) {
    if (key == "Enter" && mods.alt && !mods.ctrl && !mods.meta) {
        return {false, {}, true, true};
    }
    const bool character = is_one_character(key);
    const std::string* named = named_key(key);
    const int fn = function_key_number(key);
    if (!character && !named && fn == 0) {
        // Shift, Ctrl, Alt, Caps Lock, a dead key and the like: a key going down that puts
        // nothing in the buffer, as in the window; the browser keeps what it does with them.
        return {true, {}, false, false};
    }
    // AltGr types characters; on some systems it reports Ctrl and Alt as well.
    const bool shortcut = (mods.ctrl || mods.alt || mods.meta) && !(character && mods.altgraph);
    // Reload, the browser's fullscreen and its developer tools stay the browser's.
    if (shortcut || fn == 5 || fn == 11 || fn == 12) return {};
    if (named) return {true, *named, true, false};
    if (fn != 0) return {true, keys::function_key(fn), true, false};
    return {true, keys_of_text(key).front(), true, false};
}

}  // namespace brax
