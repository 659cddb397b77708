// The key script of headless runs and of recordings: "TIME KEY", "TIME type TEXT" and
// "TIME repeat KEY" lines turned into key events, a "start-time" line and a "TIME stop" line;
// and the lines that write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/host.h"

namespace brax {

// A key going down at virtual second `time`; `key` is its poll string ("" for a modifier).
struct ScriptEvent {
    double time = 0.0;
    std::string key;
    bool pasted = false;  // a character of a "type" line: it waits for room in the buffer
    bool repeat = false;  // a held key's repeat: buffered only while the buffer is empty
};

struct KeyScript {
    std::vector<ScriptEvent> events;
    // A "start-time HH:MM:SS.CC" line: the time of day the run starts at.
    std::optional<TimeOfDay> start;
    // A "TIME stop" line: the run ends at TIME, as when the window was closed then.
    std::optional<double> stop;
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

// The lines of a recording, which parse_key_script reads back to the same script: "TIME KEY"
// for a key typed, "TIME repeat KEY" for a held key's repeat, "TIME type C" for a pasted
// character; times to the microsecond.
std::string key_script_line(const ScriptEvent& event);
std::string start_time_line(const TimeOfDay& start);
std::string stop_line(double time);

// "HH:MM:SS.CC" as a time of day, and back.
std::optional<TimeOfDay> parse_time_of_day(std::string_view text);
std::string time_of_day_text(const TimeOfDay& time);

// A plain decimal number of seconds ("12", "0.5", ".25"); no sign, exponent or blanks.
std::optional<double> parse_seconds(std::string_view text);

}  // namespace brax
