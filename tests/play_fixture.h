// A headless machine in mode 12 with a game state and an observer that records what play shows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/game_events.h"
#include "game/game_state.h"
#include "platform/headless_host.h"
#include "services/keyboard.h"
#include "services/machine.h"
#include "services/random.h"

namespace brax::test {

struct Shown {
    int row, col, colour;
    std::string text;
};

// One pass as the game loop told it.
struct PassSeen {
    int n;
    GameState s;
};

class PlayObserver : public Observer, public GameEvents {
  public:
    void on_text(int row, int col, int colour, std::string_view text) override {
        texts.push_back({row, col, colour, std::string(text)});
        if (on_text_hook) on_text_hook(texts.back());
    }
    void on_scroll() override { ++scrolls; }
    void on_mode(int mode) override { modes.push_back(mode); }
    void on_tone(int freq, int units) override { tones.emplace_back(freq, units); }
    void on_pass(int n, const GameState& s) override { passes.push_back({n, s}); }
    void on_weapon(Weapon weapon, bool hit) override {
        weapons.emplace_back(std::string(weapon_name(weapon)), hit);
    }

    // The texts written at (row, col), in order.
    std::vector<std::string> texts_at(int row, int col) const {
        std::vector<std::string> out;
        for (const Shown& t : texts) {
            if (t.row == row && t.col == col) out.push_back(t.text);
        }
        return out;
    }
    int count_text(std::string_view text) const {
        int n = 0;
        for (const Shown& t : texts) n += t.text == text;
        return n;
    }

    std::vector<Shown> texts;
    std::function<void(const Shown&)> on_text_hook;
    int scrolls = 0;
    std::vector<int> modes;
    std::vector<std::pair<int, int>> tones;
    std::vector<PassSeen> passes;
    std::vector<std::pair<std::string, bool>> weapons;
};

// A headless host that can also put a key down on an exact poll of the keyboard, counting
// every pump (poll_key pumps once per call).
class PollHost : public HeadlessHost {
  public:
    using HeadlessHost::HeadlessHost;
    void attach(Screen& screen, Keyboard& keyboard, NoteQueue& queue) override {
        keyboard_ = &keyboard;
        HeadlessHost::attach(screen, keyboard, queue);
    }
    void pump() override {
        ++pumps;
        auto it = at_pump.find(pumps);
        if (it != at_pump.end()) keyboard_->key_down(it->second);
        HeadlessHost::pump();
    }
    std::map<std::uint64_t, std::string> at_pump;
    std::uint64_t pumps = 0;

  private:
    Keyboard* keyboard_ = nullptr;
};

// The machine as play finds it: mode 12, white text, the game state of a fresh game.
struct Play {
    explicit Play(HeadlessHost::Options options = {}) : host(options), m(host, &obs) {
        m.screen.set_mode(12);
        m.screen.set_text_color(15);
        s.ball_x = 15;
        s.ball_y = 15;
        s.enemy_x = 300;
        s.enemy_y = 300;
        s.time_left = 150;
        // Blocks out of reach: a corner x of 563 or more never costs time.
        for (Obstacle& o : s.obstacles) o = {600, 200};
    }
    PollHost host;
    PlayObserver obs;
    Machine m;
    GameState s;
};

// The first random state (from 0 up) whose next draws satisfy `wanted`: lets a test choose
// the enemy's direction, its weapons or a reply.
inline std::uint32_t state_where(const std::function<bool(Random&)>& wanted) {
    for (std::uint32_t state = 0; state < (1u << 24); ++state) {
        Random r;
        r.set_state(state);
        if (wanted(r)) return state;
    }
    return 0;
}

// The enemy's three draws of one turn: direction d, then no rocket and no bomb.
inline bool quiet_turn(Random& r, int d) {
    return random_int(r, 4) == d && random_int(r, 9) != 1 && random_int(r, 9) != 5;
}

// Draws taken from `from` to reach `to`, by stepping a copy of the generator.
inline int draws_between(std::uint32_t from, std::uint32_t to, int limit = 100000) {
    Random r;
    r.set_state(from);
    for (int n = 0; n <= limit; ++n) {
        if (r.state() == to) return n;
        r.random_unit();
    }
    return -1;
}

// The characters of a text row from column `col` on (columns counted from 1).
inline std::string text_at(const Machine& m, int row, int col, std::size_t length) {
    return std::string(m.screen.text_row(row).substr(static_cast<std::size_t>(col - 1), length));
}

}  // namespace brax::test
