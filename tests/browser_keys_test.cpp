// The page's keys: the browser's key names as the same key strings the window gives, and
// the browser left its own keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/browser_keys.h"
#include "platform/sdl_keys.h"
#include "services/keyboard.h"

namespace brax {
void PrintTo(const BrowserKey& k, std::ostream* os) {
    *os << "{to_game " << k.to_game << ", key \"" << k.key << "\", take " << k.take
        << ", fullscreen " << k.fullscreen << "}";
}
}  // namespace brax

namespace {

using brax::browser_key;
using brax::BrowserKey;
using brax::BrowserModifiers;

constexpr BrowserModifiers kNone{};
constexpr BrowserModifiers kCtrl{true, false, false, false};
constexpr BrowserModifiers kAlt{false, true, false, false};
constexpr BrowserModifiers kMeta{false, false, true, false};
constexpr BrowserModifiers kAltGr{true, true, false, true};  // as Windows reports AltGr

BrowserKey game(std::string key) {
    return {true, std::move(key), true, false};
}
const BrowserKey kBrowsers{};                          // neither the game's nor prevented
const BrowserKey kUnbuffered{true, "", false, false};  // a key down, nothing typed

TEST(BrowserKeys, AsTheGameTakesThemOrLeftToTheBrowser) {
    struct Case {
        const char* key;
        BrowserModifiers mods;
        BrowserKey expected;
    };
    const Case cases[] = {
        {"a", kNone, game("a")},
        {"D", kNone, game("D")},                // with Shift: the browser gives the capital
        {" ", kNone, game(" ")},                // Space would scroll the page
        {"8", kNone, game("8")},                // the keypad's 8 with Num Lock, or the top row's
        {"\xc3\xa9", kNone, game("\xe9")},      // é, in Latin-1
        {"\xe2\x82\xac", kNone, game("\x1a")},  // the euro sign, outside it
        {"\xf0\x9f\x98\x80", kNone, game("\x1a")},  // an emoji, two UTF-16 units in the browser
        {"@", kAltGr, game("@")},
        {"Enter", kNone, game("\r")},
        {"Backspace", kNone, game("\b")},
        {"Tab", kNone, game("\t")},  // would move the focus off the picture
        {"ArrowUp", kNone, game(brax::keys::up)},
        {"End", kNone, game(brax::keys::end)},  // the keypad's 1 without Num Lock
        {"F1", kNone, game(brax::keys::function_key(1))},
        {"F10", kNone, game(brax::keys::function_key(10))},
        {"F5", kNone, kBrowsers},
        {"F11", kNone, kBrowsers},
        {"F12", kNone, kBrowsers},
        {"r", kCtrl, kBrowsers},
        {"ArrowLeft", kCtrl, kBrowsers},
        {"a", kMeta, kBrowsers},
        {"x", kAlt, kBrowsers},
        {"F4", kAlt, kBrowsers},
        {"Enter", kAlt, {false, "", true, true}},
        {"Enter", {true, true, false, false}, kBrowsers},
        {"Shift", kNone, kUnbuffered},
        {"Control", kCtrl, kUnbuffered},
        {"Alt", kAlt, kUnbuffered},
        {"Dead", kNone, kUnbuffered},
        {"Unidentified", kNone, kUnbuffered},
        {"F13", kNone, kUnbuffered},
        {"F0", kNone, kUnbuffered},
        {"", kNone, kUnbuffered},
        {"\xed\xa0\x80", kNone, game("\x1a")},  // a lone UTF-16 surrogate, as the page encodes it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(browser_key(c.key, c.mods), c.expected) << "key \"" << c.key << "\"";
    }
}

// The page and the window name every key without a character alike.
TEST(BrowserKeys, KeysWithoutACharacterAreTheWindowsStrings) {
    struct Pair {
        const char* browser;
        SDL_Keycode sdl;
    };
    const Pair pairs[] = {
        {"Enter", SDLK_RETURN},   {"Backspace", SDLK_BACKSPACE},
        {"Tab", SDLK_TAB},        {"Escape", SDLK_ESCAPE},
        {"ArrowUp", SDLK_UP},     {"ArrowDown", SDLK_DOWN},
        {"ArrowLeft", SDLK_LEFT}, {"ArrowRight", SDLK_RIGHT},
        {"Insert", SDLK_INSERT},  {"Delete", SDLK_DELETE},
        {"Home", SDLK_HOME},      {"End", SDLK_END},
        {"PageUp", SDLK_PAGEUP},  {"PageDown", SDLK_PAGEDOWN},
        {"F1", SDLK_F1},          {"F9", SDLK_F9},
        {"F10", SDLK_F10},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(browser_key(p.browser, kNone).key, brax::key_without_text(p.sdl, KMOD_NONE))
            << p.browser;
    }
}

}  // namespace
