// Fuzzes the melody parser: it ends, keeps its settings in range and queues only real entries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/melody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    brax::MelodyState state;
    std::vector<brax::ToneEntry> entries = brax::parse_melody(text, state);
    // Every character gives at most one note, and a note at most two entries.
    if (entries.size() > 2 * size) __builtin_trap();
    for (const brax::ToneEntry& e : entries) {
        if (e.units <= 0 || e.frequency < 0) __builtin_trap();
    }
    if (state.tempo < 32 || state.tempo > 255 || state.octave < 0 || state.octave > 6)
        __builtin_trap();
    if (state.length < 1 || state.length > 64) __builtin_trap();
    return 0;
}
