// STUB: replaced by the real melody parser.
#include "services/melody.h"
namespace brax {
std::vector<ToneEntry> parse_melody(std::string_view, MelodyState&) { return {}; }
int note_frequency(int, int) { return 0; }
}  // namespace brax
