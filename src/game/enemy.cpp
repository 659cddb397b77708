// The enemy's turn: the blast erased, the picture rebuilt, the border, the random step, the
// weapons.
#include "game/enemy.h"

namespace brax {
namespace {

constexpr float kStep = 30.0f;

// One filled box of the enemy's picture, corners inclusive, in the drawing area at (1, 1).
struct SpriteBox {
    float x1, y1, x2, y2;
    int colour;
};

// In drawing order: a later box covers an earlier one. The launcher's top row is the
// picture's row 8, along which the rocket flies.
constexpr SpriteBox kSpriteBoxes[] = {
    {5, 10, 7, 22, 1},    // left leg
    {12, 10, 14, 22, 1},  // right leg
    {5, 8, 14, 12, 1},    // hips
    {5, 4, 14, 10, 4},    // body
    {7, 1, 12, 4, 6},     // head
    {2, 6, 4, 12, 6},     // left arm
    {14, 6, 16, 12, 6},   // right arm
    {5, 8, 17, 10, 3},    // launcher
};

// Black circles where a bomb of the last turn drew its blast; drawn on every turn.
void erase_blast(Screen& screen, float enemy_y, float enemy_x) {
    for (float r = 0; r <= 19.0f; r += 1.0f) {
        screen.draw_circle(enemy_x - 3.0f, enemy_y - 40.0f, r, 0);
    }
}

// The picture is drawn in the screen's top-left corner and copied from there, which blanks
// whatever stood in that corner.
void build_picture(Screen& screen, BlockBuffer& sprite_buffer) {
    screen.fill_box(1, 1, 17, 22, 0);
    for (const SpriteBox& b : kSpriteBoxes) screen.fill_box(b.x1, b.y1, b.x2, b.y2, b.colour);
    screen.capture_block(1, 1, 17, 22, sprite_buffer);
    screen.fill_box(1, 1, 17, 22, 0);
}

// A d of 5, which the draw gives for one state in 2^24, matches no direction: the enemy
// stays where it is for that turn.
void step_enemy(float& enemy_y, float& enemy_x, float d) {
    if (d == 1.0f) enemy_y -= kStep;
    if (d == 2.0f) enemy_y += kStep;
    if (d == 3.0f) enemy_x -= kStep;
    if (d == 4.0f) enemy_x += kStep;
}

// The four limits differ in strictness: the top takes values below 15 only, the right and
// bottom limits set one less than the value they test for, and the left one also moves 16.
void keep_in_room(float& enemy_y, float& enemy_x) {
    if (enemy_y < 15.0f) enemy_y = 15.0f;
    if (enemy_x >= 536.0f) enemy_x = 535.0f;
    if (enemy_y >= 433.0f) enemy_y = 432.0f;
    if (enemy_x <= 16.0f) enemy_x = 15.0f;
}

// The rocket draw comes first, and the bomb draw follows whatever the rocket did.
void use_weapons(Screen& screen, Clock& clock, Random& random, GameEvents& events, float& enemy_y,
                 float& enemy_x, float& ball_x, float& ball_y, float& game_over) {
    if (random_int(random, 9) == 1) {
        fire_rocket(screen, clock, events, enemy_y, enemy_x, ball_x, ball_y, game_over);
    }
    if (random_int(random, 9) == 5) {
        throw_pipe_bomb(screen, clock, events, enemy_y, enemy_x, ball_x, ball_y, game_over);
    }
}

}  // namespace

void enemy_turn(Screen& screen, Clock& clock, Random& random, GameEvents& events, float& enemy_y,
                float& enemy_x, float& ball_x, float& ball_y, float& game_over) {
    erase_blast(screen, enemy_y, enemy_x);
    BlockBuffer sprite_buffer;
    build_picture(screen, sprite_buffer);
    screen.draw_box(1, 1, 560, 456, 4);
    auto d = static_cast<float>(random_int(random, 4));
    step_enemy(enemy_y, enemy_x, d);
    keep_in_room(enemy_y, enemy_x);
    screen.paste_block(enemy_x, enemy_y, sprite_buffer, Combine::overwrite);
    use_weapons(screen, clock, random, events, enemy_y, enemy_x, ball_x, ball_y, game_over);
    clock.pace(20000 * kCountSeconds);
    sprite_buffer = {};  // released at the end of every turn; no picture outlives it
}

}  // namespace brax
