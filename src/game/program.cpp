// The program's top-level flow: games one after another, the replay prompt, the closing notice.
#include "game/program.h"

#include <array>
#include <string>
#include <string_view>

#include "game/game_loop.h"
#include "game/game_state.h"
#include "game/layout.h"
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

// The replay prompt, on a screen of its own.
constexpr Place kReplyPrompt{14, 20};

// time_left is set between the panel's lines, as the game did.
void side_panel(Screen& screen, float& time_left) {
    write_at(screen, kPressHint, "Press");
    write_at(screen, kTalkHint, "T to talk");
    write_at(screen, kBraxHint, "to Brax!");
    time_left = 150;
    write_at(screen, kQuitHint, "Q - Quit");
}

// The one draw in 2^24 that gives 5 has no line: the greeting row stays empty for the pause.
void greet(Screen& screen, Clock& clock, Random& random, float& greeting) {
    greeting = static_cast<float>(random_int(random, 4));
    if (const std::string_view* line = drawn_entry(kGreetings, greeting)) {
        write_at(screen, kBraxLine, *line);
    }
    clock.pause_seconds(1);
}

void play_one_game(Machine& m, GameEvents& events, GameState& s) {
    m.random.seed_random(m.clock.seconds_since_midnight());
    s.game_over = 0;
    run_opening(m.screen, m.clock, m.speaker, s.ball_x, s.ball_y, s.enemy_y, s.enemy_x);
    place_obstacles(m.screen, m.random, s.obstacles);
    events.on_obstacles(s);
    side_panel(m.screen, s.time_left);
    greet(m.screen, m.clock, m.random, s.greeting);
    game_loop(m, events, s);
}

// Only a lower-case "y" or "n" answers; every other key is read and dropped unseen.
bool wants_another_game(Screen& screen, Clock& clock) {
    screen.clear_screen();
    write_at(screen, kReplyPrompt, "Do you want to play Brax Volto 3D again?");
    std::string answer;
    while (answer != "y" && answer != "n") answer = clock.wait_for_any_key();
    return answer == "y";
}

void closing_notice(Screen& screen) {
    screen.clear_screen();
    for (const NoticeRow& row : kClosingNotice) {
        if (row.colour != kSameColour) screen.set_text_color(row.colour);
        screen.print_line(row.text);
    }
}

}  // namespace

void main(Machine& m, GameEvents& events) {
    GameState s;
    do {
        play_one_game(m, events, s);
    } while (wants_another_game(m.screen, m.clock));
    closing_notice(m.screen);
    m.clock.wait_for_any_key();
}

}  // namespace brax
