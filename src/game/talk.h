// The typed exchange with the enemy.
#pragma once

#include "services/machine.h"

namespace brax {

void talk_exchange(Machine& m);

}  // namespace brax
