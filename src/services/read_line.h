// read_line: the line typed at the cursor, its length limit and how the result is taken from it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brax {

class Clock;
class Keyboard;
class Screen;
class Speaker;

// A typed line holds at most this many characters; a further one is refused with a beep.
inline constexpr std::size_t kMaxInputLine = 255;

// The result of a typed line: leading spaces and tabs skipped; then either the text between
// a leading double quote and the next one (or the end), or the text up to the first comma
// with trailing spaces removed. Empty when anything but blanks is left over, so the line
// has to be typed again.
std::optional<std::string> parse_input_line(std::string_view line);

// Prints `prompt` and "? ", then edits a line at the cursor until Enter, echoing it; a key
// refused beeps. A line that does not parse is asked for again after "Redo from start".
std::string read_line(Screen& screen, Keyboard& keyboard, Clock& clock, Speaker& speaker,
                      std::string_view prompt);

}  // namespace brax
