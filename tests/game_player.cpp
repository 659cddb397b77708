// The whole-game player: the screens it answers and the move it picks for each goal.
#include "game_player.h"

#include <cmath>
#include <limits>

namespace brax::test {
namespace {

constexpr std::string_view kPressAnyKey = "    Press any key to continue...";
constexpr std::string_view kPrompt = "Do you want to play Brax Volto 3D again?";
constexpr std::string_view kComingSoon = "         Coming soon:  Vorn Alpha v0.1";

// Where every game starts: the ball in the top-left corner, the enemy's corner at 300, 300.
constexpr float kBallStart = 15, kEnemyStart = 300;

struct Point {
    float x, y;
};

float distance(Point a, Point b) {
    return std::trunc(std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)));
}

// The room's limits for the ball and for the enemy, as the game applies them.
Point ball_in_room(Point b) {
    if (b.y < 15) b.y = 15;
    if (b.x >= 549) b.x = 548;
    if (b.y >= 436) b.y = 435;
    if (b.x <= 14) b.x = 15;
    return b;
}
Point enemy_in_room(Point e) {
    if (e.y < 15) e.y = 15;
    if (e.x >= 536) e.x = 535;
    if (e.y >= 433) e.y = 432;
    if (e.x <= 16) e.x = 15;
    return e;
}

// The four places the enemy's next turn can take it to, equally likely.
std::array<Point, 4> enemy_steps(Point e) {
    return {enemy_in_room({e.x, e.y - 30}), enemy_in_room({e.x, e.y + 30}),
            enemy_in_room({e.x - 30, e.y}), enemy_in_room({e.x + 30, e.y})};
}

bool caught(Point ball, Point enemy) {
    return distance(ball, enemy) < 20;
}
// The rocket flies right along the enemy's row 7, its tip from 15 to 110 px right of the
// corner, and hits a ball from 5 px behind the tip to 50 px ahead of it.
bool in_rocket_path(Point ball, Point enemy) {
    return ball.x > enemy.x + 10 && ball.x < enemy.x + 160 && ball.y > enemy.y - 3 &&
           ball.y < enemy.y + 17;
}
// The bomb bursts over the enemy's head and kills within 60 px of a point 35 px above it.
bool in_bomb_reach(Point ball, Point enemy) {
    return distance({enemy.x, enemy.y - 35}, ball) < 60;
}
bool touches_block(Point ball, const std::array<std::array<float, 2>, 10>& obstacles) {
    for (const auto& [x, y] : obstacles) {
        if (ball.x < x + 10 && ball.x > x - 15 && ball.y < y + 20 && ball.y > y - 20) return true;
    }
    return false;
}

// What a move risks and promises. The catch is tested against the enemy after its next
// turn; the weapons of the turn after that are fired at the ball where the move leaves it.
struct Outlook {
    float catch_chance = 0, rocket_chance = 0, bomb_chance = 0, mean_distance = 0;
};

Outlook outlook(Point ball, Point enemy) {
    Outlook o;
    for (Point next : enemy_steps(enemy)) {
        o.catch_chance += caught(ball, next) ? 0.25f : 0.0f;
        o.mean_distance += distance(ball, next) / 4;
        for (Point after : enemy_steps(next)) {
            o.rocket_chance += in_rocket_path(ball, after) ? 1 / 16.0f : 0.0f;
            o.bomb_chance += in_bomb_reach(ball, after) ? 1 / 16.0f : 0.0f;
        }
    }
    return o;
}

// Lower is better.
float score(Goal goal, Point ball, Point enemy, const Outlook& o) {
    switch (goal) {
        case Goal::win:
            return -1000 * o.catch_chance + 300 * (o.rocket_chance + o.bomb_chance) +
                   o.mean_distance;
        case Goal::rocket:
            return -100 * o.rocket_chance + 300 * o.bomb_chance + 1000 * o.catch_chance +
                   0.1f * distance(ball, {enemy.x + 60, enemy.y + 7});
        case Goal::bomb:
            return -100 * o.bomb_chance + 100 * o.rocket_chance + 1000 * o.catch_chance +
                   0.1f * distance(ball, {enemy.x, enemy.y - 35});
        case Goal::timeout:
            return 1000 * o.catch_chance + 100 * (o.rocket_chance + o.bomb_chance) -
                   0.1f * std::min(o.mean_distance, 250.0f);
        case Goal::quit:
            break;
    }
    return 0;
}

}  // namespace

std::string_view goal_name(Goal goal) {
    switch (goal) {
        case Goal::win:
            return "win";
        case Goal::rocket:
            return "rocket";
        case Goal::bomb:
            return "bomb";
        case Goal::timeout:
            return "timeout";
        case Goal::quit:
            return "quit";
    }
    return "?";
}

std::string choose_move(Goal goal, float ball_x, float ball_y, float enemy_x, float enemy_y,
                        const std::array<std::array<float, 2>, 10>& obstacles) {
    if (goal == Goal::quit) return "q";
    struct Move {
        const char* key;
        float dx, dy;
    };
    static constexpr Move kMoves[] = {{"a", -10, 0}, {"d", 10, 0}, {"w", 0, -10}, {"x", 0, 10}};
    const Point enemy{enemy_x, enemy_y};
    std::string best;
    float best_score = std::numeric_limits<float>::infinity();
    for (const Move& move : kMoves) {
        const Point ball = ball_in_room({ball_x + move.dx, ball_y + move.dy});
        float s = score(goal, ball, enemy, outlook(ball, enemy));
        if (touches_block(ball, obstacles)) s += 10000;
        if (s < best_score) {
            best_score = s;
            best = move.key;
        }
    }
    return best;
}

GamePlayer::GamePlayer(HeadlessHost& host, std::vector<Goal> goals)
    : host_(host), goals_(std::move(goals)) {}

void GamePlayer::press(std::string key) {
    presses_.emplace_back(host_.now(), key);
    host_.key_at(host_.now(), std::move(key));
}

void GamePlayer::move(float ball_x, float ball_y, float enemy_x, float enemy_y) {
    const Game& game = games_.back();
    press(choose_move(game.goal, ball_x, ball_y, enemy_x, enemy_y, game.obstacles));
}

void GamePlayer::on_text(int row, int col, int /*colour*/, std::string_view text) {
    texts_.push_back({row, col, std::string(text)});
    if (phase_ == Phase::opening && text == kPressAnyKey) {
        press(" ");
        phase_ = Phase::greeting;
    } else if (phase_ == Phase::greeting && row == 28 && col == 2 && !games_.empty()) {
        // The greeting: the first move goes down during its pause.
        phase_ = Phase::play;
        move(kBallStart, kBallStart, kEnemyStart, kEnemyStart);
    } else if (phase_ == Phase::over && text == kPrompt) {
        press(games_.size() < goals_.size() ? "y" : "n");
        phase_ = Phase::opening;
    } else if (phase_ == Phase::opening && text == kComingSoon) {
        press("\r");
    }
}

void GamePlayer::on_obstacles(const GameState& s) {
    const Goal goal = games_.size() < goals_.size() ? goals_[games_.size()] : Goal::quit;
    std::array<std::array<float, 2>, 10> corners{};
    for (std::size_t i = 0; i < corners.size(); ++i)
        corners[i] = {s.obstacles[i].x, s.obstacles[i].y};
    games_.push_back({goal, {}, {}, corners});
}

void GamePlayer::on_pass(int n, const GameState& s) {
    if (games_.empty()) return;
    const Pass pass{n, s.ball_x, s.ball_y, s.enemy_x, s.enemy_y, s.time_left, s.game_over};
    games_.back().passes.push_back(pass);
    if (pass.game_over == 1.0f) {
        phase_ = Phase::over;
        return;
    }
    move(pass.ball_x, pass.ball_y, pass.enemy_x, pass.enemy_y);
}

void GamePlayer::on_weapon(Weapon weapon, bool hit) {
    if (!games_.empty()) games_.back().weapons.emplace_back(std::string(weapon_name(weapon)), hit);
}

bool reached(const GamePlayer::Game& game) {
    if (game.passes.empty() || game.passes.back().game_over != 1.0f) return false;
    const GamePlayer::Pass& last = game.passes.back();
    std::string first_hit;
    for (const auto& [kind, hit] : game.weapons) {
        if (hit && first_hit.empty()) first_hit = kind;
    }
    switch (game.goal) {
        case Goal::win:
            return first_hit.empty() &&
                   caught({last.ball_x, last.ball_y}, {last.enemy_x, last.enemy_y});
        case Goal::rocket:
            return first_hit == "rocket";
        case Goal::bomb:
            return first_hit == "bomb";
        case Goal::timeout:
            return first_hit.empty() && game.passes.size() == 150 && last.time_left == 0;
        case Goal::quit:
            return first_hit.empty() && game.passes.size() == 1;
    }
    return false;
}

bool GamePlayer::reached_goals() const {
    if (games_.size() != goals_.size()) return false;
    for (const Game& game : games_) {
        if (!reached(game)) return false;
    }
    return true;
}

const std::vector<WholeGame>& whole_games() {
    static const std::vector<WholeGame> games{
        {"game_win", "a game won by rolling over the enemy", {12, 0, 0, 7}, {Goal::win}},
        {"game_rocket", "a game lost to the rocket", {12, 0, 0, 7}, {Goal::rocket}},
        {"game_bomb", "a game lost to the bomb", {12, 0, 0, 0}, {Goal::bomb}},
        {"game_timeout", "a game that runs out of time", {12, 0, 0, 0}, {Goal::timeout}},
        // The second game's room and greeting are drawn from the time of day it starts at,
        // which moves with every pace of the first game: no golden file for this one.
        {"game_timeout_then_another",
         "a game that runs out of time, then a second one quit at once",
         {12, 0, 0, 0},
         {Goal::timeout, Goal::quit},
         false},
    };
    return games;
}

}  // namespace brax::test
