// The typed exchange: the echo, the cheat words and their scroll, the reply, long lines.
#include <gtest/gtest.h>

#include <ostream>

#include "game/player.h"
#include "game/talk.h"
#include "play_fixture.h"

namespace brax {
namespace {

using test::Play;

// Each test queues key presses on a fresh Play, runs the exchange, then reads back the screen
// cells and what the observer recorded. The reply is random, so a test either works it out
// beforehand from a copied generator state or sets a state whose next draws it has chosen. A draw
// of 1 to 5 picks a reply by position, so the order of this table matters.
const char* const kReplies[] = {"Are you talking to me?", "You're gonna die for that!",
                                "You bottom dwelling scum sucker!", "Just try to get me!",
                                "Eat RPG!!!"};

// The reply the generator's next draw picks.
std::string next_reply(const Machine& m) {
    // Draws from a copy of the state, so the machine's own generator stays put. It has to run
    // before the exchange, which uses up that same draw.
    Random r;
    r.set_state(m.random.state());
    return kReplies[random_int(r, 5) - 1];
}

struct TalkCase {
    const char* typed;
    const char* echoed;  // what read_line makes of it
    bool cheat;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's namespace;
// without it a failing case prints as raw bytes.
void PrintTo(const TalkCase& c, std::ostream* os) {
    *os << '"' << c.typed << '"';
}

class Talk : public testing::TestWithParam<TalkCase> {};

TEST_P(Talk, EchoesTheLineAndAnswersCheatWordsOnly) {
    const TalkCase& c = GetParam();
    Play p;
    p.host.type_at(0, std::string(c.typed) + "\r");
    std::string reply = next_reply(p.m);
    talk_exchange(p.m);
    std::string echo = std::string("Vareza: ") + c.echoed;
    EXPECT_EQ(p.obs.count_text("CHEATER!"), c.cheat ? 1 : 0);
    EXPECT_EQ(p.obs.scrolls, c.cheat ? 1 : 0);
    // "CHEATER!" scrolls the echo up a row and is blanked at once.
    int echo_row = c.cheat ? 27 : 28;
    EXPECT_EQ(test::text_at(p.m, echo_row, 40, echo.size() + 1), echo + " ");
    EXPECT_EQ(test::text_at(p.m, 28, 1, reply.size() + 2), " " + reply + " ");
    EXPECT_EQ(test::text_at(p.m, 27, 1, 13), " Brax Volto: ");
    EXPECT_EQ(p.m.screen.text_row(28).find("CHEATER!"), std::string_view::npos);
    EXPECT_EQ(p.m.screen.text_row(29).find("CHEATER!"), std::string_view::npos);
}

// One word passes in all lower or all upper case but not mixed, another in lower case only. Outer
// spaces are trimmed before the comparison, and the whole line must match, so a trailing "!" or a
// second word makes it ordinary talk.
INSTANTIATE_TEST_SUITE_P(
    Lines, Talk,
    testing::Values(TalkCase{"yslyzqb", "yslyzqb", true}, TalkCase{"bvzelk", "bvzelk", true},
                    TalkCase{"BVZELK", "BVZELK", true}, TalkCase{"ciutmi", "ciutmi", true},
                    TalkCase{"  ciutmi  ", "ciutmi", true}, TalkCase{"CIUTMI", "CIUTMI", false},
                    TalkCase{"Ciutmi", "Ciutmi", false}, TalkCase{"Bvzelk", "Bvzelk", false},
                    TalkCase{"ciutmi!", "ciutmi!", false},
                    TalkCase{"ciutmi please", "ciutmi please", false}, TalkCase{"", "", false},
                    TalkCase{"hello there", "hello there", false}));

// The largest value the generator gives, 1 - 2^-24, still draws reply 5 (5 is no power of
// two, so u * 5 + 1 stays below 6): the last taunt, never one past the table.
TEST(Talk, LargestDrawAnswersWithTheLastReply) {
    Play p;
    p.m.random.set_state(test::state_where([](Random& r) {
        r.random_unit();
        return r.state() == 0xFFFFFFu;
    }));
    p.host.type_at(0, "hi\r");
    talk_exchange(p.m);
    // The state still sits at the target, so the reply's draw was the last one taken.
    EXPECT_EQ(p.m.random.state(), 0xFFFFFFu);
    EXPECT_EQ(p.obs.texts_at(28, 2), std::vector<std::string>{"Eat RPG!!!"});
    EXPECT_EQ(p.obs.texts_at(27, 2), std::vector<std::string>{"Brax Volto:"});
}

TEST(Talk, CheatWordScrollsThePlayAreaUpOneTextRow) {
    Play p;
    p.m.screen.fill_box(100, 200, 100, 200, 4);
    p.host.type_at(0, "bvzelk\r");
    talk_exchange(p.m);
    EXPECT_EQ(p.m.screen.pixel(100, 200), 0);
    // The pixel from y 200 is now at 184: one text row is 16 pixels.
    EXPECT_EQ(p.m.screen.pixel(100, 184), 4);
}

TEST(Talk, LongLinesScrollOnceWhileTypedAndAgainWhenEchoedPastTheRow) {
    // The prompt "Vareza:? " takes columns 40 to 48, leaving 32 cells up to column 80, so the 33rd
    // letter scrolls while typing. The echo's "Vareza: " is one shorter and leaves 33, so only a
    // 34th letter scrolls again.
    for (auto [length, scrolls] : {std::pair{32, 0}, std::pair{33, 1}, std::pair{34, 2}}) {
        Play p;
        std::string line(static_cast<std::size_t>(length), 'k');
        p.host.type_at(0, line + "\r");
        std::string reply = next_reply(p.m);
        talk_exchange(p.m);
        EXPECT_EQ(p.obs.scrolls, scrolls) << length;
        EXPECT_EQ(test::text_at(p.m, 28, 2, reply.size()), reply) << length;
        if (length <= 33) {
            EXPECT_EQ(test::text_at(p.m, 28, 40, 8 + line.size()), "Vareza: " + line);
        } else {
            EXPECT_EQ(test::text_at(p.m, 27, 40, 8), "Vareza: ");
        }
    }
}

TEST(Talk, TwoExchangesInOneTurnLeaveTheLongestReplysEndAtColumn33) {
    Play p;
    // The && fixes the order: the first exchange draws reply 3, the longest, and the second draws
    // reply 1.
    p.m.random.set_state(test::state_where(
        [](Random& r) { return random_int(r, 5) == 3 && random_int(r, 5) == 1; }));
    p.host.type_at(0, "t\rt\rd");
    player_turn(p.m, p.obs, p.s.ball_x, p.s.ball_y, p.s.enemy_y, p.s.enemy_x, p.s.game_over);
    EXPECT_EQ(p.obs.count_text("Vareza:? "), 2);
    std::string want(34, ' ');  // columns 1 to 34
    want.replace(1, 22, "Are you talking to me?");
    want[32] = '!';  // column 33: the end of "You bottom dwelling scum sucker!"
    EXPECT_EQ(test::text_at(p.m, 28, 1, 34), want);
    EXPECT_EQ(p.s.ball_x, 25.0f);  // only the "d" stepped
}

}  // namespace
}  // namespace brax
