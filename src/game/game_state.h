// The game's variables, owned by main and handed to the procedures by reference.
#pragma once

#include <array>

namespace brax {

// The top-left corner of one 6 x 13 red block.
struct Obstacle {
    float x = 0;
    float y = 0;
    friend bool operator==(const Obstacle&, const Obstacle&) = default;
};

// Every number of the game is a single-precision float, flags and counters included.
struct GameState {
    float game_over = 0;  // 1 ends the game loop at the end of the pass
    float ball_x = 0;     // centre of the ball
    float ball_y = 0;
    float enemy_y = 0;  // top-left corner of the enemy's picture; y travels first
    float enemy_x = 0;
    std::array<Obstacle, 10> obstacles{};
    float time_left = 0;
    float greeting = 0;
};

}  // namespace brax
