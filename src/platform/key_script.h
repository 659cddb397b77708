// The key script of headless runs and of recordings: "TIME KEY", "TIME type TEXT" and
// "TIME repeat KEY" lines turned into key events, a "start-time" line and a "TIME stop" line;
// and the lines that write them.
#pragma once

#include <cstddef>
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

// Far beyond the keys of any run, and a bound on what a script can make the program hold.
constexpr std::size_t kMaxKeyScriptBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxKeyScriptLine = 4096;

// Reads a script one event at a time, holding no more than one line's events, so a long
// script can be played straight from its text. Any bytes are safe: a bad line ends it.
class KeyScriptReader {
  public:
    explicit KeyScriptReader(std::string_view text) : text_(text) {}

    // The next event, in time order; nothing at the end of the script or at a bad line.
    std::optional<ScriptEvent> next();
    // Set once next() has met a bad line: its number (from 1) and what is wrong with it.
    int error_line() const { return error_.empty() ? 0 : line_; }
    const std::string& error() const { return error_; }
    // Lines read so far.
    int lines() const { return line_; }
    // The script's start-time and stop lines, as far as it has been read: the start-time
    // comes before the first event, the stop after the last.
    const std::optional<TimeOfDay>& start() const { return start_; }
    const std::optional<double>& stop() const { return stop_; }

  private:
    std::string_view text_;
    int line_ = 0;
    std::vector<ScriptEvent> pending_;  // the current line's events not yet given out
    std::size_t next_pending_ = 0;
    std::optional<double> last_time_;
    std::optional<TimeOfDay> start_;
    std::optional<double> stop_;
    std::string error_;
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

// The lines of a recording, which the reader reads back to the same script: "TIME KEY" for a
// key typed, "TIME repeat KEY" for a held key's repeat, "TIME type C" for a pasted
// character; times to the microsecond.
std::string key_script_line(const ScriptEvent& event);
std::string start_time_line(const TimeOfDay& start);
std::string stop_line(double time);

// A time of day as "HH:MM:SS.CC", which parse_time_of_day reads back.
std::string time_of_day_text(const TimeOfDay& time);

// A plain decimal number of seconds ("12", "0.5", ".25"); no sign, exponent or blanks.
std::optional<double> parse_seconds(std::string_view text);

}  // namespace brax
