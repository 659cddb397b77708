// The screen as play lays it out: the message rows, the side panel, the blanks that wipe them,
// and the figures drawn and cleared in the room.
#pragma once

#include <string_view>

#include "services/screen.h"

namespace brax {

// A text position, row and column counted from 1.
struct Place {
    int row, col;
};

// Under the room: the enemy's lines on row 28 from column 2, its name above them, Vareza's
// lines and the typed line on row 28 from column 40.
inline constexpr Place kBraxLine{28, 2};
inline constexpr Place kBraxName{27, 2};
inline constexpr Place kVarezaLine{28, 40};

// The side panel, columns 72 to 80.
inline constexpr Place kWallNotice{8, 72};
inline constexpr Place kTimeLabel{10, 72};
inline constexpr Place kTimeCount{11, 72};
inline constexpr Place kQuitHint{13, 72};
inline constexpr Place kPressHint{17, 73};
inline constexpr Place kTalkHint{18, 72};
inline constexpr Place kBraxHint{19, 73};

// Over the room after the time-out.
inline constexpr Place kTimeOutNotice{12, 15};

// A run of spaces that wipes part of a row. The widths are the game's own: they are not
// all as wide as what they wipe.
struct Blank {
    Place at;
    int width;
};
inline constexpr Blank kBraxLineBlank{kBraxLine, 33};      // each pass, and between kill lines
inline constexpr Blank kBraxNameBlank{{27, 1}, 12};        // each pass
inline constexpr Blank kVarezaLineBlank{kVarezaLine, 34};  // each pass
inline constexpr Blank kCatchLineBlank{kVarezaLine, 33};   // between the catch's lines
inline constexpr Blank kTypedLineBlank{kVarezaLine, 35};   // before and after the typed line
inline constexpr Blank kReplyBlank{{28, 1}, 32};           // before the enemy's reply
inline constexpr Blank kWallNoticeBlank{kWallNotice, 5};   // after the wall's pause

inline void move_to(Screen& screen, Place at) {
    screen.set_cursor(at.row, at.col);
}
// The cursor set, then the text printed with its line end.
void write_at(Screen& screen, Place at, std::string_view text);
void write_blank(Screen& screen, const Blank& blank);

// The ball: a ring of radius 10 around its centre, and two eyes at 3 and 5 px to the right
// of it and 2 px up in the text colour, which is white throughout play. Colour 0 erases
// the ring and the eyes.
inline constexpr int kBallColour = 1;
void draw_ball(Screen& screen, float ball_x, float ball_y, int colour);

// Blanks the box around the enemy's picture, from 3 px left of and 5 px above its corner.
void clear_enemy(Screen& screen, float enemy_y, float enemy_x);

}  // namespace brax
