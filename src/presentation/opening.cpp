// The opening: start-up console, frame, logo and fade animations in mode 13, the two tunes.
#include "presentation/opening.h"

#include <array>
#include <string_view>

#include "presentation/opening_steps.h"

namespace brax {
namespace {

// The animation steps had no pauses of their own and ran at the speed of the machine. Each
// of the 441 steps (three frame passes, three logo passes, the fade, 63 steps each) lasts
// this long, so the passes take about 3.5 s and every recolouring sweep is seen to move
// from the edges inward.
constexpr double kAnimationStepSeconds = 0.008;

struct LogLine {
    std::string_view text;
    bool pause_after;
};

// Rows 4 to 21 of the console, from row 4 on. Rows 4 and 5 are written empty.
constexpr std::array<LogLine, 18> kStartUpLog{{
    {"", false},
    {"", false},
    {"", false},
    {"Using: 'BRAX3D.GRP'.", false},
    {"KBUsing Setup file: BRAX3D.CFG", false},
    {"", false},
    {"*** You have run Brax Volto 3D 1 times. ***", false},
    {"", true},
    {"CONTROLSearching for other players.", false},
    {"gamedefgamedefgamedefFound 0 warning(s), 0 error(s).", false},
    {"Code Size:35680 bytes (1203 labels).", false},
    {"", true},
    {"RTS Manager Started", false},
    {"    Adding BRAX.RTS.", false},
    {"Using .RTS file:BRAX.RTS", false},
    {"", false},
    {"Loading...Please Wait...", false},
    {"", true},
}};

struct Levels {
    int red, green, blue;
};
using Ramp = Levels (*)(int n);

// Palette levels given to entry n at step n of each pass.
constexpr std::array<Ramp, 3> kFrameRamps{
    [](int n) {
        return Levels{n, 0, 64 - n};
    },  // blue edges to red inside
    [](int n) {
        return Levels{n, n, 0};
    },  // near black to yellow
    [](int n) {
        return Levels{64 - n, 64 - n, 0};
    },  // yellow to near black
};
constexpr std::array<Ramp, 3> kLogoRamps{
    [](int n) {
        return Levels{n, n, n};
    },  // grey ramp, logo brightens to white
    [](int n) {
        return Levels{63 - n, 63 - n, 63};
    },  // near white to blue
    [](int n) {
        return Levels{0, 0, 63 - n};
    },  // blue to black, logo vanishes
};

constexpr int kSteps = 63;

void set_levels(Screen& screen, int index, Levels l) {
    screen.set_palette_entry(index, l.red + 256 * l.green + 65536 * l.blue);
}

void header_bar(Screen& screen) {
    screen.fill_box(1, 1, 640, 40, 4);
    screen.set_cursor(2, 26);
    screen.set_text_color(15);
    screen.print_line("Brax Volto 3D Registered BETA #2");
}

// Step n draws frame n: the four lines n - 1 in from each edge, the far ones one pixel
// further out, so step 1's right and bottom lines fall off the screen.
void frame_step(Screen& screen, int n) {
    const auto v = static_cast<float>(n);
    screen.draw_line(v - 1, 0, v - 1, 200, n);
    screen.draw_line(1, v - 1, 320, v - 1, n);
    screen.draw_line(321 - v, 0, 321 - v, 200, n);
    screen.draw_line(1, 201 - v, 320, 201 - v, n);
}

void logo_step(Screen& screen, int n) {
    screen.set_cursor(13, 15);
    screen.set_text_color(n);
    screen.print_line("Gravmill");
}

}  // namespace

void start_up_console(Screen& screen, Clock& clock) {
    header_bar(screen);
    screen.set_cursor(4, 1);
    for (const LogLine& line : kStartUpLog) {
        screen.print_line(line.text);
        if (line.pause_after) clock.pause_seconds(1);
    }
}

void frame_pass(Screen& screen, Clock& clock, int pass) {
    const Ramp ramp = kFrameRamps.at(static_cast<std::size_t>(pass - 1));
    for (int n = 1; n <= kSteps; ++n) {
        set_levels(screen, n, ramp(n));
        frame_step(screen, n);
        clock.pace(kAnimationStepSeconds);
    }
}

void logo_pass(Screen& screen, Clock& clock, int pass) {
    const Ramp ramp = kLogoRamps.at(static_cast<std::size_t>(pass - 4));
    for (int n = 1; n <= kSteps; ++n) {
        set_levels(screen, n, ramp(n));
        logo_step(screen, n);
        clock.pace(kAnimationStepSeconds);
    }
}

void fade(Screen& screen, Clock& clock) {
    for (int n = 1; n <= kSteps; ++n) {
        set_levels(screen, n, {63 - n, 63 - n, 63 - n});
        screen.fill_box(0, 0, 320, 200, n);
        clock.pace(kAnimationStepSeconds);
    }
}

// Both tunes play in the background; the second waits for room in the note queue while
// the first sounds, with the screen black.
void start_tunes(Screen& screen, Speaker& speaker) {
    speaker.play_tune("MBO2T150ft230ct150cfgagfaf");
    screen.set_mode(12);
    speaker.play_tune("MBo1t230cct150fgagfaft255fecefecef");
}

void run_opening(Screen& screen, Clock& clock, Speaker& speaker, float& ball_x, float& ball_y,
                 float& enemy_y, float& enemy_x) {
    screen.clear_screen();
    screen.set_mode(12);
    ball_x = 15;
    ball_y = 15;
    enemy_y = 300;
    enemy_x = 300;
    start_up_console(screen, clock);
    screen.set_mode(13);
    for (int pass = 1; pass <= 3; ++pass) frame_pass(screen, clock, pass);
    for (int pass = 4; pass <= 6; ++pass) logo_pass(screen, clock, pass);
    fade(screen, clock);
    start_tunes(screen, speaker);
    story_screen(screen, clock);
}

}  // namespace brax
