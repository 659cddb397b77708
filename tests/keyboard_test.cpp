// The keyboard's buffer and the ways keys reach it: fifteen typed keys, a held key's repeats
// only into an empty buffer, SDL's key-down and text events joined, and the headless host's
// typed, pasted and repeated keys in play.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "game/game_loop.h"
#include "platform/sdl_keys.h"
#include "play_fixture.h"
#include "services/keyboard.h"
#include "services/read_line.h"

namespace brax {
namespace {

using namespace std::string_literals;
using test::Play;

// One thing that happens to the keyboard.
struct KeyEvent {
    enum Kind { down, repeat, take } kind;
    std::string key;
};

struct BufferCase {
    const char* what;
    std::vector<KeyEvent> events;
    std::vector<std::string> taken;  // what the takes returned, in order
    std::vector<std::string> left;   // what is still buffered at the end
    std::uint64_t downs, dropped;
};

std::vector<KeyEvent> typed(std::string_view letters) {
    std::vector<KeyEvent> events;
    for (char c : letters) events.push_back({KeyEvent::down, std::string(1, c)});
    return events;
}

std::vector<KeyEvent> operator+(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Keyboard, FifteenTypedKeysAndRepeatsOnlyIntoAnEmptyBuffer) {
    const KeyEvent d{KeyEvent::down, "d"}, d_again{KeyEvent::repeat, "d"}, take{KeyEvent::take, ""};
    const BufferCase cases[] = {
        {"sixteen typed keys: the last is dropped",
         typed("abcdefghijklmnop"),
         {},
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"},
         16,
         1},
        {"a held key: the press, then repeats that find it waiting",
         {d, d_again, d_again, d_again},
         {},
         {"d"},
         4,
         0},
        {"a held key read as it comes: each repeat finds the buffer empty",
         {d, take, d_again, take, d_again, d_again},
         {"d", "d"},
         {"d"},
         4,
         0},
        {"a repeat behind typed keys is left out",
         typed("ab") + std::vector{KeyEvent{KeyEvent::repeat, "b"}},
         {},
         {"a", "b"},
         3,
         0},
        {"typed keys queue behind a repeat",
         std::vector{d_again} + typed("ab"),
         {},
         {"d", "a", "b"},
         3,
         0},
        {"a held Shift counts every repeat and buffers nothing",
         {{KeyEvent::down, ""}, {KeyEvent::repeat, ""}, {KeyEvent::repeat, ""}},
         {},
         {},
         3,
         0},
        {"a repeat at a full buffer is no drop",
         typed("abcdefghijklmno") + std::vector{d_again},
         {},
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"},
         16,
         0},
    };
    for (const BufferCase& c : cases) {
        SCOPED_TRACE(c.what);
        Keyboard keyboard;
        std::vector<std::string> taken;
        for (const KeyEvent& e : c.events) {
            if (e.kind == KeyEvent::down) keyboard.key_down(e.key);
            if (e.kind == KeyEvent::repeat) keyboard.key_repeat(e.key);
            if (e.kind == KeyEvent::take) taken.push_back(keyboard.take());
        }
        EXPECT_EQ(taken, c.taken);
        std::vector<std::string> left;
        for (std::string k = keyboard.take(); !k.empty(); k = keyboard.take()) left.push_back(k);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(keyboard.key_downs(), c.downs);
        EXPECT_EQ(keyboard.dropped(), c.dropped);
    }
}

// An SDL event as SdlKeys sees it: a key-down (sym, mod, repeat) or a text event.
struct SdlEvent {
    SDL_Keycode sym;  // 0: a text event
    Uint16 mod;
    bool repeat;
    const char* text;
};

SdlEvent key(SDL_Keycode sym, bool repeat, Uint16 mod = KMOD_NONE) {
    return {sym, mod, repeat, nullptr};
}
SdlEvent text(const char* utf8) {
    return {0, KMOD_NONE, false, utf8};
}

TEST(SdlKeys, AHeldCharacterKeysTextIsMarkedAsItsRepeat) {
    struct Case {
        const char* what;
        std::vector<SdlEvent> events;
        std::vector<KeyPress> presses;
    };
    const Case cases[] = {
        {"a letter", {key(SDLK_d, false), text("d")}, {{"d", false}}},
        {"a held letter's repeat",
         {key(SDLK_d, false), text("d"), key(SDLK_d, true), text("d")},
         {{"d", false}, {"d", true}}},
        {"held with Shift",
         {key(SDLK_d, false, KMOD_LSHIFT), text("D"), key(SDLK_d, true, KMOD_LSHIFT), text("D")},
         {{"D", false}, {"D", true}}},
        {"a held arrow",
         {key(SDLK_LEFT, false), key(SDLK_LEFT, true)},
         {{keys::left, false}, {keys::left, true}}},
        {"a held Enter",
         {key(SDLK_RETURN, false), key(SDLK_RETURN, true)},
         {{"\r", false}, {"\r", true}}},
        {"a held Shift",
         {key(SDLK_LSHIFT, false, KMOD_LSHIFT), key(SDLK_LSHIFT, true, KMOD_LSHIFT)},
         {{"", false}, {"", true}}},
        {"the mark is the next text's alone",
         {key(SDLK_d, false), key(SDLK_d, true), text("d"), text("e")},
         {{"d", true}, {"e", false}}},
        {"a fresh press after repeats",
         {key(SDLK_d, false), key(SDLK_d, true), text("d"), key(SDLK_e, false), text("e")},
         {{"d", true}, {"e", false}}},
        {"a repeat whose text never came, then another key",
         {key(SDLK_d, true), key(SDLK_LEFT, false), text("x")},
         {{keys::left, false}, {"x", false}}},
        // X lost the release of x in a burst: SDL still holds it down and calls the next
        // press of x a repeat, though w was pressed in between.
        {"a lost release in a burst",
         {key(SDLK_x, false), text("x"), key(SDLK_w, false), text("w"), key(SDLK_x, true),
          text("x")},
         {{"x", false}, {"w", false}, {"x", false}}},
        {"a held arrow after a letter",
         {key(SDLK_a, false), text("a"), key(SDLK_LEFT, true)},
         {{"a", false}, {keys::left, false}}},
        {"a repeat of a key not seen pressed", {key(SDLK_d, true), text("d")}, {{"d", false}}},
        {"text with no key-down before it", {text("xy")}, {{"x", false}, {"y", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdlKeys keys;
        std::vector<KeyPress> presses;
        for (const SdlEvent& e : c.events) {
            std::vector<KeyPress> got =
                e.text ? keys.text(e.text) : keys.key_down(e.sym, e.mod, e.repeat);
            presses.insert(presses.end(), got.begin(), got.end());
        }
        EXPECT_EQ(presses, c.presses);
    }
}

// The game loop from a fresh game's places with its keys scripted; the ball walks right on
// the top row, out of the enemy's reach, and Q at `quit_at` ends the game.
struct HeldKeyGame {
    Play p;
    float ball_x_at(double t) {
        float x = 0;
        p.host.at_time(t, [&x, this] { x = p.s.ball_x; });
        run();
        return x;
    }
    void run() {
        p.host.key_at(kQuitAt, "q");
        p.m.random.set_state(0x123456);
        game_loop(p.m, p.obs, p.s);
        for (const auto& [kind, hit] : p.obs.weapons) ASSERT_FALSE(hit) << kind;
        ASSERT_GE(p.host.now(), kQuitAt);  // the game ended on the Q
    }
    static constexpr double kQuitAt = 8.0;
};

TEST(HeadlessKeys, AHeldKeyStopsTheBallWithinAStepOfItsRelease) {
    HeldKeyGame game;
    // D held from 1 s to 3 s: the press, then after half a second a repeat every 40 ms.
    game.p.host.key_at(1.0, "d");
    for (double t = 1.5; t < 3.0; t += 0.04) game.p.host.key_at(t, "d", HeadlessHost::Feed::repeat);
    float at_release = game.ball_x_at(3.0);
    float steps_held = (at_release - 15.0f) / 10.0f;
    float steps_after = (game.p.s.ball_x - at_release) / 10.0f;
    EXPECT_GE(steps_held, 10.0f);  // the repeats kept it rolling while held
    EXPECT_LE(steps_after, 1.0f);
    EXPECT_EQ(game.p.m.keyboard.dropped(), 0u);
}

TEST(HeadlessKeys, FifteenQuickTypedKeysAllArriveAndASixteenthIsDropped) {
    struct Case {
        int keys;
        float steps;
        std::uint64_t dropped;
    };
    for (Case c : {Case{1, 1, 0}, {15, 15, 0}, {16, 15, 1}, {20, 15, 5}}) {
        HeldKeyGame game;
        for (int i = 0; i < c.keys; ++i) game.p.host.key_at(1.0 + 0.001 * i, "d");
        game.run();
        EXPECT_EQ((game.p.s.ball_x - 15.0f) / 10.0f, c.steps) << c.keys << " keys";
        EXPECT_EQ(game.p.m.keyboard.dropped(), c.dropped) << c.keys << " keys";
    }
}

TEST(HeadlessKeys, APasteLongerThanTheBufferWaitsForRoomAndArrivesWhole) {
    Play p;
    const std::string line = "a line of forty characters typed at once";
    ASSERT_GT(line.size(), Keyboard::kCapacity);
    p.host.type_at(0.0, line + "\r");
    // The pasted keys are waiting before the pause begins, so they do not end it, and the
    // ones held back for room do not go down during it.
    p.m.clock.pause_seconds(1);
    EXPECT_NEAR(p.host.now(), 18 / 18.2, 1e-3);
    EXPECT_TRUE(p.m.keyboard.full());
    p.host.key_at(p.host.now(), "z");  // typed behind the paste: it waits its turn too
    EXPECT_EQ(brax::read_line(p.m.screen, p.m.keyboard, p.m.clock, p.m.speaker, "Vareza:"), line);
    EXPECT_EQ(p.m.keyboard.poll_key(), "z");
    EXPECT_EQ(p.m.keyboard.dropped(), 0u);
    EXPECT_EQ(p.host.pending_keys(), 0u);
}

}  // namespace
}  // namespace brax
