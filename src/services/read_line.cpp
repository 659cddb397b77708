// STUB: replaced by the real line editor.
#include "services/machine.h"
namespace brax {
std::string Machine::read_line(std::string_view) { return {}; }
}  // namespace brax
