// The program's top-level flow: games one after another, the replay prompt, the closing notice.
#include "game/program.h"

#include <array>
#include <string>
#include <string_view>

#include "game/game_loop.h"
#include "game/game_state.h"
#include "game/room.h"
#include "presentation/opening.h"

namespace brax {
namespace {

constexpr std::array<std::string_view, 4> kGreetings{
    "Brax Volto: Come get some!",
    "Brax Volto: Lets Rock!",
    "Brax Volto: Ready for action!",
    "Brax: Gonna break 'em a new one.",
};

// A notice row that keeps the colour of the row before it.
constexpr int kSameColour = -1;

struct NoticeRow {
    int colour;
    std::string_view text;
};

// The closing notice, rows 1 to 22. Row 11 is the author's web page.
constexpr std::array<NoticeRow, 22> kClosingNotice{{
    {4, "           ***  BETA    ***  BETA    ***  BETA    ***  BETA    ***"},
    {15, ""},
    {kSameColour, ""},
    {kSameColour, ""},
    {kSameColour, ""},
    {kSameColour, "         By now you have figured out that this is not a Brax Volto"},
    {kSameColour, "         3D Registered Beta.  I do not have a real beta, so this  "},
    {kSameColour, "         is an attemt to make my own.  I am just a Pellux beta tester"},
    {kSameColour, "         wannabe.  If you want to find out more about Pellux and"},
    {kSameColour, "         Gravmill games, go to my Pellux Games Page:"},
    {14, "                 http://www.example.com/~vareza/pellux/beta/"},
    {15, ""},
    {kSameColour, ""},
    {kSameColour, "         Pellux, if you are looking for any more beta testers,"},
    {kSameColour, "         i will be there for you!"},
    {kSameColour, ""},
    {kSameColour, "         For chat about Brax3D and other Pellux/Gravmill games, on"},
    {kSameColour, "         IRC, go to The Chatgrid's #Brax3D Channel!"},
    {kSameColour, ""},
    {kSameColour, ""},
    {kSameColour, ""},
    {kSameColour, "         Coming soon:  Vorn Alpha v0.1"},
}};

void write_at(Machine& m, int row, int col, std::string_view text) {
    m.screen.set_cursor(row, col);
    m.screen.print_line(text);
}

// time_left is set between the panel's lines, as the game did.
void side_panel(Machine& m, float& time_left) {
    write_at(m, 17, 73, "Press");
    write_at(m, 18, 72, "T to talk");
    write_at(m, 19, 73, "to Brax!");
    time_left = 150;
    write_at(m, 13, 72, "Q - Quit");
}

// The one draw in 2^24 that gives 5 has no line: the greeting row stays empty for the pause.
void greet(Machine& m, float& greeting) {
    greeting = static_cast<float>(random_int(m.random, 4));
    if (const std::string_view* line = drawn_entry(kGreetings, greeting)) write_at(m, 28, 2, *line);
    m.pause_seconds(1);
}

void play_one_game(Machine& m, GameState& s) {
    m.seed_random(m.seconds_since_midnight());
    s.game_over = 0;
    run_opening(m, s.ball_x, s.ball_y, s.enemy_y, s.enemy_x);
    place_obstacles(m, s.obstacles);
    side_panel(m, s.time_left);
    greet(m, s.greeting);
    game_loop(m, s);
}

// Only a lower-case "y" or "n" answers; every other key is read and dropped unseen.
bool wants_another_game(Machine& m) {
    m.screen.clear_screen();
    write_at(m, 14, 20, "Do you want to play Brax Volto 3D again?");
    std::string answer;
    while (answer != "y" && answer != "n") {
        answer = m.poll_key();
        if (answer.empty()) m.idle_for_key();
    }
    return answer == "y";
}

void closing_notice(Machine& m) {
    m.screen.clear_screen();
    for (const NoticeRow& row : kClosingNotice) {
        if (row.colour != kSameColour) m.screen.set_text_color(row.colour);
        m.screen.print_line(row.text);
    }
}

void wait_for_any_key(Machine& m) {
    while (m.poll_key().empty()) m.idle_for_key();
}

}  // namespace

void main(Machine& m) {
    GameState s;
    do {
        play_one_game(m, s);
    } while (wants_another_game(m));
    closing_notice(m);
    wait_for_any_key(m);
}

}  // namespace brax
