// The trace of a run: what the program showed, read and played, one JSON object a line.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "game/game_events.h"
#include "services/observer.h"

namespace brax {

// A JSON string literal: quotes and backslashes escaped, control characters and bytes from
// 0x80 up as \u00XX, each byte read as the Latin-1 character it shows.
std::string json_string(std::string_view bytes);
// The shortest decimal that reads back to the same float; null for infinities and NaN.
std::string json_float(float value);

// Hears both the devices and the game.
class TraceWriter : public Observer, public GameEvents {
  public:
    // `clock` gives the time stamp of each line in seconds. The stream stays the caller's.
    TraceWriter(std::FILE* out, std::function<double()> clock);

    void on_mode(int mode) override;
    void on_text(int row, int col, int colour, std::string_view text) override;
    void on_scroll() override;
    void on_key(std::string_view key) override;
    void on_tone(int freq, int units) override;
    void on_obstacles(const GameState& s) override;
    void on_pass(int n, const GameState& s) override;
    void on_weapon(Weapon weapon, bool hit) override;
    // The program has ended.
    void on_end();
    // A picture has gone to the display. The line also carries the system's monotonic clock,
    // so a script outside can set the picture against its own moments (the start, a key sent).
    void on_present();

  private:
    void line(std::string_view event, std::string_view fields = {});

    std::FILE* out_;
    std::function<double()> clock_;
};

}  // namespace brax
