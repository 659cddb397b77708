// Fuzzes the command line's key-script parser with arbitrary bytes: it never crashes, and a
// script it accepts can be played: times in order, finite and within the headless clock,
// each key's name (as a trace writes it) reading back to that key, and the script written
// as a recording writes it reading back to the same events, start time and stop.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/headless_host.h"
#include "platform/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    brax::KeyScript script = brax::parse_key_script(text);
    if (!script.error.empty()) {
        if (script.error_line < 1) __builtin_trap();
        return 0;
    }
    if (script.error_line != 0) __builtin_trap();
    // Every event lies on a line of its own or on a "type" line: never more keys than bytes.
    if (script.events.size() > size) __builtin_trap();
    double last = 0.0;
    for (const brax::ScriptEvent& e : script.events) {
        if (!std::isfinite(e.time) || e.time < last) __builtin_trap();
        last = e.time;
        if (brax::key_named(brax::key_name(e.key)) != e.key) __builtin_trap();
    }
    // Written as a recording, it reads back the same, to the microsecond.
    std::string written;
    if (script.start) written += brax::start_time_line(*script.start) + "\n";
    for (const brax::ScriptEvent& e : script.events) written += brax::key_script_line(e) + "\n";
    if (script.stop) written += brax::stop_line(*script.stop) + "\n";
    brax::KeyScript again = brax::parse_key_script(written);
    if (!again.error.empty() || again.events.size() != script.events.size()) __builtin_trap();
    for (std::size_t i = 0; i < script.events.size(); ++i) {
        const brax::ScriptEvent& a = script.events[i];
        const brax::ScriptEvent& b = again.events[i];
        if (brax::microseconds(a.time) != brax::microseconds(b.time) || a.key != b.key ||
            a.pasted != b.pasted || a.repeat != b.repeat) {
            __builtin_trap();
        }
    }
    if (script.start.has_value() != again.start.has_value()) __builtin_trap();
    if (script.start &&
        brax::time_of_day_text(*script.start) != brax::time_of_day_text(*again.start))
        __builtin_trap();
    if (script.stop.has_value() != again.stop.has_value()) __builtin_trap();
    if (script.stop && brax::microseconds(*script.stop) != brax::microseconds(*again.stop))
        __builtin_trap();
    // The host takes the accepted script as it stands.
    brax::HeadlessHost host;
    host.add_script(script.events);
    return 0;
}
