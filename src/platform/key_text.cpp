// Typed characters as the game's key strings.
#include "platform/key_text.h"

namespace brax {
namespace {

// Stands for a character outside Latin-1 (ASCII's substitute): the font has no glyph for it,
// so read_line refuses it with its beep, as it refuses a Latin-1 letter the font lacks, and
// the game's key tests never match it.
constexpr char kSubstitute = '\x1a';

// Decodes one UTF-8 sequence at `at`, moving it on; returns -1 for a malformed one, whose
// first byte that does not belong is read again as the start of the next.
long next_code_point(std::string_view s, std::size_t& at) {
    auto c = static_cast<unsigned char>(s[at++]);
    if (c < 0x80) return c;
    int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : -1;
    if (extra < 0) return -1;
    long cp = c & (0x3f >> extra);
    for (int i = 0; i < extra; ++i) {
        if (at == s.size() || (static_cast<unsigned char>(s[at]) & 0xc0) != 0x80) return -1;
        cp = cp << 6 | (static_cast<unsigned char>(s[at++]) & 0x3f);
    }
    return cp;
}

}  // namespace

std::vector<std::string> keys_of_text(std::string_view utf8) {
    std::vector<std::string> keys;
    std::size_t at = 0;
    while (at < utf8.size()) {
        long cp = next_code_point(utf8, at);
        bool latin1 = (cp >= 0x20 && cp < 0x7f) || (cp >= 0xa0 && cp <= 0xff);
        keys.push_back(std::string(1, latin1 ? static_cast<char>(cp) : kSubstitute));
    }
    return keys;
}

}  // namespace brax
