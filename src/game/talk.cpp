// The typed exchange with the enemy: Vareza's line, the cheat words, the enemy's taunt.
#include "game/talk.h"

#include <array>
#include <string>
#include <string_view>

#include "services/random.h"

namespace brax {
namespace {

// Compared with the whole typed line, case and all.
constexpr std::array<std::string_view, 4> kCheatWords = {"yslyzqb", "bvzelk", "BVZELK", "ciutmi"};

constexpr std::array<std::string_view, 5> kReplies = {
    "Are you talking to me?",
    "You're gonna die for that!",
    "You bottom dwelling scum sucker!",
    "Just try to get me!",
    "Eat RPG!!!",
};

bool is_cheat_word(std::string_view line) {
    for (std::string_view word : kCheatWords) {
        if (line == word) return true;
    }
    return false;
}

void blank_vareza_line(Machine& m) {
    m.screen.set_cursor(28, 40);
    m.screen.print_line(std::string(35, ' '));
}

}  // namespace

void talk_exchange(Machine& m) {
    blank_vareza_line(m);
    m.screen.set_cursor(28, 40);
    std::string typed_line = m.read_line("Vareza:");
    blank_vareza_line(m);
    m.screen.set_cursor(28, 40);
    m.screen.print_text("Vareza: ");
    m.screen.print_line(typed_line);
    // Printed at the cursor below the echo: its line end on the last row scrolls the text
    // area up, and the blank below wipes it straight away.
    if (is_cheat_word(typed_line)) m.screen.print_line("CHEATER!");
    m.screen.set_cursor(28, 1);
    m.screen.print_line(std::string(32, ' '));
    auto reply_number = static_cast<float>(random_int(m.random, 5));
    if (const std::string_view* reply = drawn_entry(kReplies, reply_number)) {
        m.screen.set_cursor(28, 2);
        m.screen.print_line(*reply);
    }
    m.screen.set_cursor(27, 2);
    m.screen.print_line("Brax Volto:");
}

}  // namespace brax
