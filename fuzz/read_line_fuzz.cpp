// Fuzzes the parse of a typed line: never fails, and a result is always a piece of the line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/read_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> result = brax::parse_input_line(line);
    if (result && line.find(*result) == std::string_view::npos) __builtin_trap();
    if (result && result->size() > line.size()) __builtin_trap();
    return 0;
}
