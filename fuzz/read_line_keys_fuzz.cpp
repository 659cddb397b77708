// Fuzzes read_line with arbitrary key streams: it never crashes, every line it returns fits
// the limit and holds only characters the font can show, and the text grid never gets any other.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless_host.h"
#include "services/font.h"
#include "services/keyboard.h"
#include "services/machine.h"
#include "services/read_line.h"

namespace {

namespace keys = brax::keys;

// Keys reached through an escape byte: the editing keys, keys without a character, and the
// empty string of a modifier.
std::vector<std::string> special_keys() {
    std::vector<std::string> k = {keys::enter,   keys::backspace, keys::tab,    keys::escape,
                                  keys::up,      keys::down,      keys::left,   keys::right,
                                  keys::insert,  keys::del,       keys::home,   keys::end,
                                  keys::page_up, keys::page_down, std::string()};
    for (int n = 1; n <= 12; ++n) k.push_back(keys::function_key(n));
    return k;
}

// Turns the input into timed keys. A byte other than 0 is typed as itself (any byte, so every
// control character and every code of the upper half). Byte 0 escapes the byte after it:
//   0-63    a special key;
//   64-127  a key-repeat storm: the next byte typed (x - 63) * 8 times, 1 ms apart;
//   128-191 a key string of 2 to 5 arbitrary bytes, as a host could send for a key it does
//           not know or for text in several bytes;
//   192-255 an idle stretch of (x - 191) / 4 seconds.
struct TimedKey {
    double time;
    std::string key;
};

class Script {
  public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::vector<TimedKey> decode() {
        static const std::vector<std::string> specials = special_keys();
        while (pos_ < size_) {
            std::uint8_t b = data_[pos_++];
            if (b != 0) {
                press(std::string(1, static_cast<char>(b)));
                continue;
            }
            if (pos_ >= size_) break;
            std::uint8_t x = data_[pos_++];
            if (x < 64) {
                press(specials[x % specials.size()]);
            } else if (x < 128) {
                if (pos_ >= size_) break;
                std::string c(1, static_cast<char>(data_[pos_++]));
                for (int i = 0; i < (x - 63) * 8; ++i) press(c, 0.001);
            } else if (x < 192) {
                std::size_t n = std::min<std::size_t>(2 + (x & 3), size_ - pos_);
                press(std::string(reinterpret_cast<const char*>(data_ + pos_), n));
                pos_ += n;
            } else {
                t_ += (x - 191) / 4.0;
            }
        }
        return std::move(keys_);
    }
    double end() const { return t_; }

  private:
    void press(std::string key, double gap = 0.01) {
        t_ += gap;
        keys_.push_back({t_, std::move(key)});
    }

    std::vector<TimedKey> keys_;
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    double t_ = 0.0;
};

void check_screen(const brax::Screen& screen) {
    for (int row = 1; row <= screen.rows(); ++row) {
        for (char c : screen.text_row(row)) {
            if (c != ' ' && !brax::font::printable[static_cast<unsigned char>(c)]) __builtin_trap();
        }
    }
    if (screen.cursor_row() < 1 || screen.cursor_row() > screen.rows()) __builtin_trap();
    if (screen.cursor_col() < 1 || screen.cursor_col() > screen.cols() + 1) __builtin_trap();
}

void check_line(const std::string& line) {
    if (line.size() > brax::kMaxInputLine) __builtin_trap();
    for (char c : line) {
        if (!brax::font::printable[static_cast<unsigned char>(c)]) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes place the prompt: any row of mode 12, any column.
    int row = data[0] % 30 + 1;
    int col = data[1] % 80 + 1;
    Script script(data + 2, size - 2);
    std::vector<TimedKey> timed = script.decode();

    brax::HeadlessHost::Options options;
    options.until = script.end() + 1.0;
    brax::HeadlessHost host(options);
    for (TimedKey& k : timed) host.key_at(k.time, std::move(k.key));
    brax::Machine m(host);
    m.screen.set_mode(12);
    m.screen.set_cursor(row, col);
    try {
        // Lines are read until the keys run out and the wait for the next one hits the limit.
        for (;;) {
            check_line(brax::read_line(m.screen, m.keyboard, m.clock, m.speaker, ""));
            check_screen(m.screen);
        }
    } catch (const brax::QuitRequested&) {
    }
    check_screen(m.screen);
    if (host.pending_keys() != 0) __builtin_trap();  // every key was delivered in time
    return 0;
}
