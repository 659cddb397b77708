// The key script parser: one event a line, comments and blank lines skipped.
#include "platform/key_script.h"

#include <fast_float/fast_float.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/options.h"
#include "services/keyboard.h"

namespace brax {
namespace {

// Far beyond any run, and small enough that microseconds still fit a 64-bit count.
constexpr double kMaxSeconds = 1e9;

// A carriage return is not a blank: next() strips the one that ends a line, and one elsewhere
// becomes part of a field.
bool blank(char c) {
    return c == ' ' || c == '\t';
}
// Space is left out because it separates fields, so a KEY field has to spell it "Space"; typed_key
// lets it in by a test of its own.
bool printable(unsigned char c) {
    return c > 0x20 && c < 0x7f;
}

// The result is still a view into the caller's text, so it lives no longer than that text does.
std::string_view trim_left(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    return s;
}

// Splits off the first blank-separated field of `s`.
std::string_view take_field(std::string_view& s) {
    s = trim_left(s);
    std::size_t end = 0;
    while (end < s.size() && !blank(s[end])) ++end;
    std::string_view field = s.substr(0, end);
    // The blank that ended the field stays at the front of `s`. The "type" line depends on that:
    // it drops exactly one blank and types the others.
    s.remove_prefix(end);
    return field;
}

// Makes a piece of the script fit for a one-line message: at most its first 40 bytes, with those
// outside printable ASCII as \xNN, so byte 0x1b comes out as "\x1b". The loop reads unsigned
// bytes, which keeps `c >> 4` within the 16 digits.
std::string shown(std::string_view field) {
    std::string out;
    for (unsigned char c : field.substr(0, 40)) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The keys that have a name of their own, besides Space, the modifiers and F1 to F12.
const std::array<std::pair<std::string_view, const std::string*>, 14> kNamedKeys{{
    {"Enter", &keys::enter},
    {"Backspace", &keys::backspace},
    {"Insert", &keys::insert},
    {"Left", &keys::left},
    {"Right", &keys::right},
    {"Up", &keys::up},
    {"Down", &keys::down},
    {"Escape", &keys::escape},
    {"Tab", &keys::tab},
    {"Delete", &keys::del},
    {"Home", &keys::home},
    {"End", &keys::end},
    {"PageUp", &keys::page_up},
    {"PageDown", &keys::page_down},
}};

// "0xNN" is the one-byte key NN (from 01 up), "0x00NN" the code-0 key with scan code NN.
std::optional<std::string> hex_key(std::string_view name) {
    if (!name.starts_with("0x") || (name.size() != 4 && name.size() != 6)) return std::nullopt;
    std::string key;
    for (std::size_t i = 2; i < name.size(); i += 2) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(name.data() + i, name.data() + i + 2, value, 16);
        // from_chars stops at the first character that is not a hex digit and still reports
        // success, so "0x1g" would pass as 1 without the test on `end`.
        if (ec != std::errc{} || end != name.data() + i + 2) return std::nullopt;
        key += static_cast<char>(value);
    }
    // Keeps the two forms apart: a lone byte must not be zero, and the first of two bytes must be.
    // So "0x00" and "0x8500" are refused, while "0x0085" gives the bytes 00 85.
    if (key.size() == 1 ? key[0] == '\0' : key[0] != '\0') return std::nullopt;
    return key;
}

// A character of a "type" text as a key: printable ASCII, space and tab.
std::optional<std::string> typed_key(unsigned char c) {
    if (c == '\t') return keys::tab;
    if (c == ' ' || printable(c)) return std::string(1, static_cast<char>(c));
    return std::nullopt;
}

// Parses one line for KeyScriptReader. The references are the reader's own fields, so the order of
// times and the start and stop already seen carry over from line to line, while `error` starts
// empty each time. Events go straight into `events`, so when parse() fails the reader has to throw
// away what the line had added.
struct LineParser {
    std::vector<ScriptEvent>& events;
    std::optional<double>& last_time;  // of the line above that held events
    std::optional<TimeOfDay>& start;
    std::optional<double>& stop;
    std::string error;

    // Returns false so that a caller can record the message and give up in a single return
    // statement.
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    bool parse(std::string_view line) {
        std::string_view rest = trim_left(line);
        // A skipped line succeeds without adding events, which sends the reader's loop on to the
        // next line.
        if (rest.empty() || rest.front() == '#') return true;
        std::string_view time_field = take_field(rest);
        // Tested before the time is parsed, because this line has its keyword where the others
        // have a number.
        if (time_field == "start-time") return start_time(rest);
        std::optional<double> time = parse_seconds(time_field);
        if (!time) return fail("bad time \"" + shown(time_field) + "\" (want seconds, e.g. 1.5)");
        if (stop) return fail("nothing may follow the stop");
        // Equal times pass, so several keys may go down at the same moment. The test stands before
        // the keywords are told apart, so it holds for a stop as well as for keys.
        if (last_time && *time < *last_time) {
            return fail("time " + shown(time_field) + " comes before the line above");
        }
        std::string_view key_field = take_field(rest);
        if (key_field.empty()) return fail("missing key after the time");
        if (key_field == "type") {
            // `rest` goes in untrimmed, since blanks are part of the text to type.
            if (!type(*time, rest)) return false;
            last_time = *time;
            return true;
        }
        if (key_field == "stop") {
            if (!at_end(rest, "the stop")) return false;
            // last_time can stay as it is: with `stop` set, a later line with a time is refused
            // above, and start_time() looks at `stop` itself.
            stop = *time;
            return true;
        }
        const bool repeat = key_field == "repeat";
        if (repeat) {
            // The field after "repeat" is looked up only as a key, so "1 repeat stop" is an
            // unknown key and not a stop.
            key_field = take_field(rest);
            if (key_field.empty()) return fail("missing key after \"repeat\"");
        }
        std::optional<std::string> key = key_named(key_field);
        if (!key) return fail("unknown key \"" + shown(key_field) + "\"");
        if (!at_end(rest, "the key")) return false;
        events.push_back({*time, std::move(*key), false, repeat});
        last_time = *time;
        return true;
    }

    // Only blanks or a comment may follow.
    bool at_end(std::string_view rest, std::string_view what) {
        // Here "#" begins a comment, but in the place of the key it is the key itself: "1 # #
        // note" presses "#" at second 1 and ignores the rest.
        rest = trim_left(rest);
        if (rest.empty() || rest.front() == '#') return true;
        return fail("unexpected \"" + shown(rest) + "\" after " + std::string(what));
    }

    bool start_time(std::string_view rest) {
        if (start) return fail("a second start-time");
        // Keeping start-time ahead of the events lets a caller that reads one event at a time know
        // the start before the first of them.
        if (last_time || stop) return fail("start-time comes after the first key");
        std::string_view field = take_field(rest);
        std::optional<TimeOfDay> time = parse_time_of_day(field);
        if (!time) return fail("start-time wants HH:MM:SS.CC, not \"" + shown(field) + "\"");
        if (!at_end(rest, "the start time")) return false;
        start = time;
        return true;
    }

    // The text is the rest of the line after the one blank that follows "type".
    bool type(double time, std::string_view rest) {
        // Removes the separating blank and no more: "2 type  a" with two blanks types a space and
        // then "a". A "#" in the text is typed too, as no comment is looked for here.
        if (!rest.empty()) rest.remove_prefix(1);
        if (rest.empty()) return fail("nothing to type after \"type\"");
        for (unsigned char c : rest) {
            std::optional<std::string> key = typed_key(c);
            if (!key) {
                // `c` is a copy of the offending byte, and the view covers just that one, so the
                // message names the character and not the whole text.
                return fail("cannot type \"" +
                            shown(std::string_view(reinterpret_cast<const char*>(&c), 1)) +
                            "\" (printable ASCII only)");
            }
            // The characters of the line share its time; their place in the vector keeps them in
            // order.
            events.push_back({time, std::move(*key), true});
        }
        return true;
    }
};

}  // namespace

// Pads each number to two digits, which gives the fixed 11 characters that parse_time_of_day
// insists on: 9, 5, 7 and 3 become "09:05:07.03".
std::string time_of_day_text(const TimeOfDay& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t.hours, t.minutes, t.seconds,
                  t.hundredths);
    return text;
}

// The scan lets only digits and points through, so "-1", "1e5" and "inf" are refused before the
// number parser sees them.
std::optional<double> parse_seconds(std::string_view text) {
    std::size_t digits = 0, points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return std::nullopt;
        }
    }
    // Refuses "." for want of a digit and "1.2.3" for its second point; the limit of 30 counts
    // digits on both sides of the point.
    if (digits == 0 || points > 1 || digits > 30) return std::nullopt;
    double value = 0.0;
    // fast_float reads "." as the decimal point whatever the locale, so a script means the same on
    // every machine.
    auto [end, ec] = fast_float::from_chars(text.data(), text.data() + text.size(), value,
                                            fast_float::chars_format::fixed);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value) || value > kMaxSeconds) return std::nullopt;
    return value;
}

// An empty string is a good answer here (a modifier), so callers must test for nullopt and not for
// emptiness. Single characters are settled first, which makes "F" and "5" plain keys; the longer
// names and hex are tried after that.
std::optional<std::string> key_named(std::string_view name) {
    if (name.size() == 1 && printable(static_cast<unsigned char>(name[0]))) {
        return std::string(name);
    }
    for (const auto& [key_name, key] : kNamedKeys) {
        if (name == key_name) return *key;
    }
    if (name == "Space") return std::string(" ");
    // The three modifiers share the empty poll string, so they cannot be told apart afterwards and
    // key_name writes "Shift" for each.
    if (name == "Shift" || name == "Ctrl" || name == "Alt") return std::string();
    // Upper case only, counted from 1: "Ctrl+C" is 'C' - 'A' + 1 = 3, and "Ctrl+Z" is 26.
    if (name.size() == 6 && name.starts_with("Ctrl+") && name[5] >= 'A' && name[5] <= 'Z') {
        return std::string(1, static_cast<char>(name[5] - 'A' + 1));
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
        // from_chars would accept "F01" as 1 and "F-1" as -1; the test for a leading zero refuses
        // the first and `n >= 1` the second, so each function key has one spelling.
        if (ec == std::errc{} && end == name.data() + name.size() && name[1] != '0' && n >= 1 &&
            n <= 12) {
            return keys::function_key(n);
        }
    }
    return hex_key(name);
}

// The order of the tests decides which name a key gets: the table of named keys comes before the
// Ctrl+ letters, so a key in both is written by its table name.
std::string key_name(std::string_view key) {
    if (key.empty()) return "Shift";
    if (key == " ") return "Space";
    if (key.size() == 1 && printable(static_cast<unsigned char>(key[0]))) return std::string(key);
    for (const auto& [name, named] : kNamedKeys) {
        if (key == *named) return std::string(name);
    }
    for (int n = 1; n <= 12; ++n) {
        if (key == keys::function_key(n)) return "F" + std::to_string(n);
    }
    if (key.size() == 1 && key[0] >= 1 && key[0] <= 26) {
        return std::string("Ctrl+") + static_cast<char>('A' + key[0] - 1);
    }
    static constexpr char hex[] = "0123456789abcdef";
    // Two digits a byte, the form hex_key reads: the byte e9 gives "0xe9" and the bytes 00 85 give
    // "0x0085".
    std::string out = "0x";
    for (unsigned char c : key) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

std::optional<ScriptEvent> KeyScriptReader::next() {
    // Runs until a line yields events. Blank, comment, start-time and stop lines yield none, so
    // the loop passes over them, and asking for the event after the last one is what gets a
    // closing stop line read.
    while (next_pending_ == pending_.size()) {
        pending_.clear();
        next_pending_ = 0;
        // Checked only once the current line's events are given out. An error stays set, so
        // further calls keep returning nothing.
        if (text_.empty() || !error_.empty()) return std::nullopt;
        ++line_;
        std::size_t end = text_.find('\n');
        std::string_view line = text_.substr(0, end);
        // The last line may lack its newline: `end` is then npos, the line is all that is left,
        // and the text is emptied; otherwise the newline goes with the line.
        text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
        // Measured before the carriage return is removed, so that byte counts towards the limit.
        if (line.size() > kMaxKeyScriptLine) {
            error_ = "line longer than " + std::to_string(kMaxKeyScriptLine) + " bytes";
            return std::nullopt;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        LineParser parser{pending_, last_time_, start_, stop_, {}};
        if (!parser.parse(line)) {
            error_ = std::move(parser.error);
            // A "type" line may have queued characters before the one that is refused; dropping
            // them keeps half a line from being played.
            pending_.clear();
            return std::nullopt;
        }
    }
    return std::move(pending_[next_pending_++]);
}

namespace {

// Seconds to the microsecond, as the clock counts them: the microsecond `time` falls on.
std::string microsecond_text(double time) {
    // A whole count of microseconds is split by integer division, so the digits are exact: 1500000
    // is written "1.500000".
    const std::int64_t us = microseconds(time);
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(us / 1'000'000),
                  static_cast<long long>(us % 1'000'000));
    return text;
}

}  // namespace

std::string key_script_line(const ScriptEvent& event) {
    std::string line = microsecond_text(event.time) + " ";
    // The character is written raw after one blank, the same one that type() takes off, so a
    // pasted space survives as "type" followed by two blanks.
    if (event.pasted) return line + "type " + event.key;
    if (event.repeat) line += "repeat ";
    return line + key_name(event.key);
}

std::string start_time_line(const TimeOfDay& start) {
    return "start-time " + time_of_day_text(start);
}

std::string stop_line(double time) {
    return microsecond_text(time) + " stop";
}

KeyScript parse_key_script(std::string_view text) {
    KeyScript script;
    KeyScriptReader reader(text);
    while (std::optional<ScriptEvent> event = reader.next())
        script.events.push_back(std::move(*event));
    if (!reader.error().empty()) {
        script.error_line = reader.error_line();
        script.error = reader.error();
        // On an error the start and stop stay unset and the events are dropped, so a caller gets
        // the whole script or none of it.
        script.events.clear();
    } else {
        script.start = reader.start();
        script.stop = reader.stop();
    }
    return script;
}

}  // namespace brax
