// The program's top-level flow: games one after another, the replay prompt, the closing notice.
#pragma once

#include "services/machine.h"

namespace brax {

// The game's entry: returns after the closing notice and one key.
void main(Machine& m);

}  // namespace brax
