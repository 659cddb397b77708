// Typed characters as the game's key strings. The game's character set is Latin-1: a
// character outside it (an emoji, a control code, a broken sequence) gives "\x1a", a
// character the font cannot show, so a typed line refuses it with a beep.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brax {

// The key strings of UTF-8 text, one for each character.
std::vector<std::string> keys_of_text(std::string_view utf8);

}  // namespace brax
