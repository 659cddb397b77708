// The story screen: the story, the controls and the ball beside Vareza's name, until a key.
#include <array>
#include <string_view>

#include "game/layout.h"
#include "presentation/opening.h"
#include "presentation/opening_steps.h"

namespace brax {
namespace {

// Rows 2 to 9, in white under the red title.
constexpr std::array<std::string_view, 8> kStory{
    "",
    "",
    "               After Brax kills the Alien, he heads up to the ",
    "            massive Space Station...",
    "",
    "            Once there he sees a giant Hamster named Vareza!",
    "            You are the hamster in a ball rolling around in",
    "            this room. ",
};

// Rows 10 to 28, written after the ball. The arrow of row 10 points at it.
constexpr std::array<std::string_view, 19> kControls{
    "                              Vareza ->",
    "",
    "            YOU control VAREZA to try to ROLL OVER  Brax Volto!",
    "",
    "            Controls:",
    "            Left: A      Up: W        Right: D        Down: X",
    "",
    "            Watch out for Brax's powerful RPG and Pipe Bombs!",
    "            He can get you in one shot!",
    "",
    "            Any time in the game, press T, then you can talk to",
    "            Brax Volto himself! Brax has a temper though.",
    "            There is a timer of 150, so you better get him fast",
    "            or the space station will explode!   Good Luck, Vareza.",
    "",
    "              REMENDER: THIS IS JUST A BETA, THERE ARE BUGS.",
    "",
    "",
    "    Press any key to continue...",
};

}  // namespace

void draw_story(Screen& screen) {
    screen.clear_screen();
    screen.set_text_color(4);
    screen.print_line("                         Brax Volto 3D Registered BETA");
    screen.set_text_color(15);
    for (std::string_view row : kStory) screen.print_line(row);
    draw_ball(screen, 350, 150, kBallColour);  // the figure of play, beside Vareza's name
    for (std::string_view row : kControls) screen.print_line(row);
}

void story_screen(Screen& screen, Clock& clock) {
    draw_story(screen);
    clock.wait_for_any_key();
    screen.clear_screen();
}

}  // namespace brax
