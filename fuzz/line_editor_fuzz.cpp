// Fuzzes read_line with arbitrary keys from any start on the grid: it ends, stays on the
// grid and returns at most a line's worth of characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/headless_host.h"
#include "services/keyboard.h"
#include "services/machine.h"
#include "services/read_line.h"

namespace {

std::string key_for(std::uint8_t byte) {
    switch (byte % 8) {
        case 0:
            return brax::keys::left;
        case 1:
            return brax::keys::right;
        case 2:
            return brax::keys::backspace;
        case 3:
            return brax::keys::insert;
        default:
            return std::string(1, static_cast<char>(byte));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    brax::HeadlessHost::Options options;
    options.until = 100000.0;
    brax::HeadlessHost host(options);
    brax::Machine m(host);
    m.screen.set_mode(data[0] % 2 ? 13 : 12);
    m.screen.set_cursor(1 + data[1] % m.screen.rows(), 1 + data[2] % m.screen.cols());
    double t = 0.0;
    for (std::size_t i = 3; i < size; ++i) {
        std::string k = key_for(data[i]);
        if (k == brax::keys::enter) continue;  // one line only, ended below
        host.key_at(t += 0.001, k);
    }
    host.key_at(t += 0.001, brax::keys::enter);
    host.type_at(t += 0.001, "ok\r");  // the answer when the line is refused
    std::string line = brax::read_line(m.screen, m.keyboard, m.clock, m.speaker, "Vareza:");
    if (line.size() > brax::kMaxInputLine) __builtin_trap();
    if (m.screen.cursor_row() < 1 || m.screen.cursor_row() > m.screen.rows()) __builtin_trap();
    return 0;
}
