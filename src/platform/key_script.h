// The key script of headless runs: "TIME KEY" and "TIME type TEXT" lines turned into key events.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brax {

// A key going down at virtual second `time`; `key` is its poll string ("" for a modifier).
struct ScriptEvent {
    double time = 0.0;
    std::string key;
    bool pasted = false;  // a character of a "type" line: it waits for room in the buffer
};

struct KeyScript {
    std::vector<ScriptEvent> events;
    // Set when a line is bad: the first bad line's number (from 1) and what is wrong with it.
    int error_line = 0;
    std::string error;
};

// Reads a whole script. Any bytes are safe: a bad line ends the parse with an error.
KeyScript parse_key_script(std::string_view text);

// The poll string of a KEY field: one printable character, or a name such as "Enter" or "F5".
std::optional<std::string> key_named(std::string_view name);

// The KEY field that names a poll string: the inverse of key_named. A key without a name
// is written as 0x and its bytes in hex.
std::string key_name(std::string_view key);

// A plain decimal number of seconds ("12", "0.5", ".25"); no sign, exponent or blanks.
std::optional<double> parse_seconds(std::string_view text);

}  // namespace brax
