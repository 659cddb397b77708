// Fuzzes the key-script parser: any bytes end in events in time order with real key
// strings, or in an error naming a line that exists.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    brax::KeyScript script = brax::parse_key_script(text);
    if (!script.error.empty()) {
        auto lines = std::count(text.begin(), text.end(), '\n') + 1;
        if (script.error_line < 1 || script.error_line > lines || !script.events.empty()) {
            std::abort();
        }
        return 0;
    }
    for (std::size_t i = 0; i < script.events.size(); ++i) {
        const brax::ScriptEvent& e = script.events[i];
        if (e.time < 0.0 || e.key.size() > 2) std::abort();
        if (i > 0 && e.time < script.events[i - 1].time) std::abort();
    }
    return 0;
}
