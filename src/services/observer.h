// Notices of what the program shows, reads and plays, for the trace of automated runs.
#pragma once

#include <array>
#include <string_view>

namespace brax {

// Every method does nothing by default; the command line's trace writer overrides them.
// The services call the first five; the game loop and the weapons call the last three.
class Observer {
  public:
    virtual ~Observer() = default;
    virtual void on_mode(int /*mode*/) {}
    virtual void on_text(int /*row*/, int /*col*/, int /*colour*/, std::string_view /*text*/) {}
    virtual void on_scroll() {}
    virtual void on_key(std::string_view /*key*/) {}
    virtual void on_tone(int /*freq*/, int /*units*/) {}
    virtual void on_obstacles(const std::array<std::array<float, 2>, 10>& /*corners*/) {}
    struct Pass {
        int n;
        float ball_x, ball_y, enemy_x, enemy_y, time_left, game_over;
    };
    virtual void on_pass(const Pass& /*pass*/) {}
    virtual void on_weapon(std::string_view /*kind*/, bool /*hit*/) {}
};

// The observer used when nobody listens.
inline Observer& null_observer() {
    static Observer none;
    return none;
}

}  // namespace brax
