// The program's top-level flow: games one after another, the replay prompt, the closing notice.
#pragma once

#include "game/game_events.h"
#include "services/machine.h"

namespace brax {

// The game's entry: returns after the closing notice and one key. `events` hears what
// happens in play.
void main(Machine& m, GameEvents& events);

}  // namespace brax
