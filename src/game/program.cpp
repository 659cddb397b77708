// STUB: replaced by the real program flow.
#include "game/program.h"
namespace brax {
void main(Machine&) {}
}  // namespace brax
