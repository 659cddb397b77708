// A player for whole headless sessions: it answers the screens the program shows and plays
// each game towards a goal, one move a pass, from where the ball and the enemy stand.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/game_events.h"
#include "platform/headless_host.h"
#include "services/host.h"
#include "services/observer.h"

namespace brax::test {

// How a game is to end: the ball rolls over the enemy, the rocket or the bomb kills it, the
// time runs out (no block touched, so every count from 150 down is shown), or Q quits it in
// the first pass.
enum class Goal { win, rocket, bomb, timeout, quit };

std::string_view goal_name(Goal goal);

// Plays the games of `goals` one after another: a key for the story screen, one move for
// each pass, "y" at the replay prompt while games are left and "n" after the last, Enter
// on the closing notice. After a game's last pass it presses nothing more.
//
// The moves are pressed at the end of a pass and wait in the keyboard until the next pass's
// player turn takes them, so no move depends on how long anything takes: only on where the
// ball, the enemy and the blocks stand.
class GamePlayer : public Observer, public GameEvents {
  public:
    GamePlayer(HeadlessHost& host, std::vector<Goal> goals);

    void on_text(int row, int col, int colour, std::string_view text) override;
    void on_obstacles(const GameState& s) override;
    void on_pass(int n, const GameState& s) override;
    void on_weapon(Weapon weapon, bool hit) override;

    // Where a pass left the ball, the enemy and the clock.
    struct Pass {
        int n;
        float ball_x, ball_y, enemy_x, enemy_y, time_left, game_over;
    };

    // What a game did, for the checks of a test.
    struct Game {
        Goal goal;
        std::vector<Pass> passes;
        std::vector<std::pair<std::string, bool>> weapons;
        std::array<std::array<float, 2>, 10> obstacles{};
    };
    const std::vector<Game>& games() const { return games_; }
    // Every text written, in order, with the place it starts.
    struct Text {
        int row, col;
        std::string text;
    };
    const std::vector<Text>& texts() const { return texts_; }
    // Whether every game's goal was reached.
    bool reached_goals() const;
    // Every key pressed, with the virtual second it went down.
    const std::vector<std::pair<double, std::string>>& presses() const { return presses_; }

  private:
    enum class Phase { opening, greeting, play, over };
    void press(std::string key);
    void move(float ball_x, float ball_y, float enemy_x, float enemy_y);

    HeadlessHost& host_;
    std::vector<Goal> goals_;
    std::vector<Game> games_;
    std::vector<Text> texts_;
    std::vector<std::pair<double, std::string>> presses_;
    Phase phase_ = Phase::opening;
};

// The move (a, d, w or x) that serves `goal` best for a ball at (ball_x, ball_y) and an
// enemy whose corner stood at (enemy_x, enemy_y) at the end of the last pass, with the
// room's blocks at `obstacles`.
std::string choose_move(Goal goal, float ball_x, float ball_y, float enemy_x, float enemy_y,
                        const std::array<std::array<float, 2>, 10>& obstacles);

// Whether `game` ended as its goal says.
bool reached(const GamePlayer::Game& game);

// The whole games the tests play, each from its own time of day.
struct WholeGame {
    const char* name;
    const char* what;
    TimeOfDay start;
    std::vector<Goal> goals;
    bool golden = true;  // has a file in tests/golden
};
const std::vector<WholeGame>& whole_games();

}  // namespace brax::test
