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

// The one vocabulary of keys, shared by key scripts and traces. A key is written as its
// printable character, or by its name ("Enter", "PageUp", "F5", "Ctrl+A", "Space"; "Shift"
// for a modifier), or else in hex: "0xe9" for a one-byte key, "0x0085" for a code-0 key.

// The poll string of a KEY field; nullopt for a field that names no key.
std::optional<std::string> key_named(std::string_view name);

// The KEY field of a poll string, its name where it has one: key_named reads it back.
std::string key_name(std::string_view key);

// A plain decimal number of seconds ("12", "0.5", ".25"); no sign, exponent or blanks.
std::optional<double> parse_seconds(std::string_view text);

}  // namespace brax
