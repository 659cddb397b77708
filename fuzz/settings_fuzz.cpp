// Fuzzes the settings file's parser with arbitrary bytes: it never crashes, every value it
// keeps lies in its range, each problem names a line of the text, and the file it would write
// for the result reads back to the same settings without a problem.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    brax::ParsedSettings parsed = brax::parse_settings(text);
    const brax::PlayerSettings& s = parsed.settings;
    if (s.scale < 0 || s.scale > brax::kMaxScale) __builtin_trap();
    if (s.volume < 0 || s.volume > brax::kMaxVolume) __builtin_trap();
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    int last = 0;
    for (const brax::SettingsProblem& p : parsed.problems) {
        if (p.line <= last || p.line > lines || p.message.empty()) __builtin_trap();
        last = p.line;
    }
    brax::ParsedSettings again = brax::parse_settings(brax::settings_text(s));
    if (!again.problems.empty() || !(again.settings == s)) __builtin_trap();
    return 0;
}
