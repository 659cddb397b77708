// What happens in play, for the trace of automated runs and for tests: the room, each pass,
// each weapon.
#pragma once

#include <string_view>

#include "game/game_state.h"

namespace brax {

enum class Weapon { rocket, bomb };

// The weapon's name in the trace.
constexpr std::string_view weapon_name(Weapon weapon) {
    return weapon == Weapon::rocket ? "rocket" : "bomb";
}

// Every method does nothing by default; the command line's trace writer overrides them.
class GameEvents {
  public:
    virtual ~GameEvents() = default;
    // The room's ten blocks have been placed for a new game.
    virtual void on_obstacles(const GameState& /*s*/) {}
    // Pass `n` of the game loop (from 1) has ended, leaving the state as it is.
    virtual void on_pass(int /*n*/, const GameState& /*s*/) {}
    // The enemy has used a weapon; `hit` when it killed the ball.
    virtual void on_weapon(Weapon /*weapon*/, bool /*hit*/) {}
};

// The listener used when nobody listens.
inline GameEvents& no_game_events() {
    static GameEvents none;
    return none;
}

}  // namespace brax
