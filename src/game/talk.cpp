// The typed exchange with the enemy: Vareza's line, the cheat words, the enemy's taunt.
#include "game/talk.h"

#include <array>
#include <string>
#include <string_view>

#include "game/layout.h"
#include "services/random.h"
#include "services/read_line.h"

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

}  // namespace

void talk_exchange(Machine& m) {
    write_blank(m.screen, kTypedLineBlank);
    move_to(m.screen, kVarezaLine);
    std::string typed_line = read_line(m.screen, m.keyboard, m.clock, m.speaker, "Vareza:");
    write_blank(m.screen, kTypedLineBlank);
    move_to(m.screen, kVarezaLine);
    m.screen.print_text("Vareza: ");
    m.screen.print_line(typed_line);
    // Printed at the cursor below the echo: its line end on the last row scrolls the text
    // area up, and the blank below wipes it straight away.
    if (is_cheat_word(typed_line)) m.screen.print_line("CHEATER!");
    write_blank(m.screen, kReplyBlank);
    auto reply_number = static_cast<float>(random_int(m.random, 5));
    if (const std::string_view* reply = drawn_entry(kReplies, reply_number)) {
        write_at(m.screen, kBraxLine, *reply);
    }
    write_at(m.screen, kBraxName, "Brax Volto:");
}

}  // namespace brax
