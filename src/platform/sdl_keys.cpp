// SDL key events as the game's key strings.
#include "platform/sdl_keys.h"

#include "services/keyboard.h"

namespace brax {

std::optional<std::string> key_without_text(SDL_Keycode sym, Uint16 mod) {
    bool numlock = (mod & KMOD_NUM) != 0;
    switch (sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return keys::enter;
        case SDLK_BACKSPACE:
            return keys::backspace;
        case SDLK_TAB:
            return keys::tab;
        case SDLK_ESCAPE:
            return keys::escape;
        case SDLK_UP:
            return keys::up;
        case SDLK_DOWN:
            return keys::down;
        case SDLK_LEFT:
            return keys::left;
        case SDLK_RIGHT:
            return keys::right;
        case SDLK_INSERT:
            return keys::insert;
        case SDLK_DELETE:
            return keys::del;
        case SDLK_HOME:
            return keys::home;
        case SDLK_END:
            return keys::end;
        case SDLK_PAGEUP:
            return keys::page_up;
        case SDLK_PAGEDOWN:
            return keys::page_down;
        default:
            break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return keys::function_key(sym - SDLK_F1 + 1);
    if (!numlock) {
        switch (sym) {
            case SDLK_KP_8:
                return keys::up;
            case SDLK_KP_2:
                return keys::down;
            case SDLK_KP_4:
                return keys::left;
            case SDLK_KP_6:
                return keys::right;
            case SDLK_KP_0:
                return keys::insert;
            case SDLK_KP_PERIOD:
                return keys::del;
            case SDLK_KP_7:
                return keys::home;
            case SDLK_KP_1:
                return keys::end;
            case SDLK_KP_9:
                return keys::page_up;
            case SDLK_KP_3:
                return keys::page_down;
            default:
                break;
        }
    }
    // Ctrl with a letter makes no text event; it gives the letter's control code, as the
    // PC keyboard did (Ctrl+A is code 1).
    if ((mod & KMOD_CTRL) && sym >= SDLK_a && sym <= SDLK_z) {
        return std::string(1, static_cast<char>(sym - SDLK_a + 1));
    }
    return std::nullopt;
}

bool makes_text(SDL_Keycode sym, Uint16 mod) {
    if (mod & KMOD_CTRL) return false;
    if ((sym & SDLK_SCANCODE_MASK) == 0) return sym >= 0x20 && sym != 0x7f;
    bool numlock = (mod & KMOD_NUM) != 0;
    switch (sym) {
        case SDLK_KP_DIVIDE:
        case SDLK_KP_MULTIPLY:
        case SDLK_KP_MINUS:
        case SDLK_KP_PLUS:
            return true;
        default:
            return numlock && sym >= SDLK_KP_1 && sym <= SDLK_KP_PERIOD;
    }
}

std::vector<KeyPress> SdlKeys::key_down(SDL_Keycode sym, Uint16 mod, bool repeat) {
    // Only the key pressed last repeats. SDL calls a press a repeat when it has not seen the
    // key come up, and under load X can lose a release in a burst of typing; a press that
    // follows another key's press is a fresh one whatever SDL says.
    repeat = repeat && sym == last_down_;
    last_down_ = sym;
    if (makes_text(sym, mod)) {
        text_repeats_ = repeat;
        return {};
    }
    // A key-down of its own between a character's key-down and its text (an input method
    // may swallow the text) leaves the next text event a fresh one.
    text_repeats_ = false;
    return {{key_without_text(sym, mod).value_or(std::string()), repeat}};
}

std::vector<KeyPress> SdlKeys::text(const char* utf8) {
    bool repeat = text_repeats_;
    text_repeats_ = false;  // the mark belongs to this text alone
    std::vector<KeyPress> presses;
    for (std::string& key : keys_of_text(utf8)) presses.push_back({std::move(key), repeat});
    return presses;
}

}  // namespace brax
