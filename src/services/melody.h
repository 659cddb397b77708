// Melody strings: parsing into tone entries, and the settings that persist between calls.
#pragma once

#include <string_view>
#include <vector>

#include "services/note_queue.h"

namespace brax {

enum class SoundMode { foreground, background };
enum class Articulation { normal, legato, staccato };

struct MelodyState {
    int tempo = 120;  // quarter notes per minute
    int octave = 4;
    int length = 4;  // 4 is a quarter note
    Articulation articulation = Articulation::normal;
    SoundMode mode = SoundMode::foreground;
};

// Reads the melody string, updating `state`, and returns the tone entries it asks for, in order.
// Values out of range are clamped or skipped; nothing here waits.
std::vector<ToneEntry> parse_melody(std::string_view melody, MelodyState& state);

// The equal-tempered frequency of a note (0 = C ... 11 = B) in an octave 0 to 6, in whole hertz.
int note_frequency(int octave, int semitone);

}  // namespace brax
