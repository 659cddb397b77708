// Fuzzes the command line's key-script parser with arbitrary bytes: it never crashes, and a
// script it accepts can be played: times in order, finite and within the headless clock,
// each key's name (as a trace writes it) reading back to that key.
#include <cmath>
#include <cstddef>
#include <cstdint>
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
    // The host takes the accepted script as it stands.
    brax::HeadlessHost host;
    host.add_script(script.events);
    return 0;
}
