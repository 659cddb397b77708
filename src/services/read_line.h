// The typed line of read_line: its length limit and how the result is taken from it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brax {

// A typed line holds at most this many characters; a further one is refused with a beep.
inline constexpr std::size_t kMaxInputLine = 255;

// The result of a typed line: leading spaces and tabs skipped; then either the text between
// a leading double quote and the next one (or the end), or the text up to the first comma
// with trailing spaces removed. Empty when anything but blanks is left over, so the line
// has to be typed again.
std::optional<std::string> parse_input_line(std::string_view line);

}  // namespace brax
