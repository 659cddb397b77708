// The trace writer: each notice as one line of JSON with its time stamp.
#include "platform/trace_writer.h"

#include <chrono>
#include <cmath>

#include "platform/float_text.h"
#include "platform/key_script.h"

namespace brax {

std::string json_string(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : bytes) {
        // These two keep their own character after the backslash, so a"b is written as a\"b. They
        // lie in the printable range and must be tested before the last branch, which copies bytes
        // unchanged.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + '"';
}

// JSON has no spelling for infinity or NaN, so null keeps the line parseable.
std::string json_float(float value) {
    return std::isfinite(value) ? shortest_float_text(value) : "null";
}

TraceWriter::TraceWriter(std::FILE* out, std::function<double()> clock)
    : out_(out), clock_(std::move(clock)) {}

// The event name goes in unescaped, and `fields` must be finished JSON members without a leading
// comma. At 1.5 seconds, line("scroll") gives {"t":1.500000,"ev":"scroll"}.
void TraceWriter::line(std::string_view event, std::string_view fields) {
    // Built as one string: an empty view may have no data for printf's %.*s to point at.
    char stamp[48];
    // The fixed text takes 12 characters, which leaves room for 28 digits before the decimal
    // point.
    std::snprintf(stamp, sizeof stamp, "{\"t\":%.6f,\"ev\":\"", clock_());
    std::string out = stamp;
    out.append(event).append("\"");
    if (!fields.empty()) out.append(",").append(fields);
    out.append("}\n");
    std::fwrite(out.data(), 1, out.size(), out_);
}

void TraceWriter::on_mode(int mode) {
    line("mode", "\"mode\":" + std::to_string(mode));
}

void TraceWriter::on_text(int row, int col, int colour, std::string_view text) {
    line("text", "\"row\":" + std::to_string(row) + ",\"col\":" + std::to_string(col) +
                     ",\"colour\":" + std::to_string(colour) + ",\"text\":" + json_string(text));
}

void TraceWriter::on_scroll() {
    line("scroll");
}

// Keys by their key-script names, so the key lines of a trace replay as a key script.
void TraceWriter::on_key(std::string_view key) {
    line("key", "\"key\":" + json_string(key_name(key)));
}

void TraceWriter::on_tone(int freq, int units) {
    line("tone", "\"freq\":" + std::to_string(freq) + ",\"units\":" + std::to_string(units));
}

void TraceWriter::on_obstacles(const GameState& s) {
    std::string list = "\"list\":[";
    for (std::size_t i = 0; i < s.obstacles.size(); ++i) {
        // The comma goes before every pair but the first, so no obstacles give an empty list, [].
        if (i) list += ',';
        list += '[' + json_float(s.obstacles[i].x) + ',' + json_float(s.obstacles[i].y) + ']';
    }
    line("obstacles", list + ']');
}

void TraceWriter::on_pass(int n, const GameState& s) {
    line("pass",
         "\"n\":" + std::to_string(n) + ",\"ball_x\":" + json_float(s.ball_x) +
             ",\"ball_y\":" + json_float(s.ball_y) + ",\"enemy_x\":" + json_float(s.enemy_x) +
             ",\"enemy_y\":" + json_float(s.enemy_y) + ",\"time_left\":" + json_float(s.time_left) +
             ",\"game_over\":" + json_float(s.game_over));
}

void TraceWriter::on_weapon(Weapon weapon, bool hit) {
    line("weapon",
         "\"kind\":" + json_string(weapon_name(weapon)) + ",\"hit\":" + (hit ? "true" : "false"));
}

void TraceWriter::on_present() {
    using std::chrono::steady_clock;
    // The duration in double turns the clock's own tick into seconds with a fraction. Its epoch is
    // arbitrary, so only differences between readings mean anything.
    double clock = std::chrono::duration<double>(steady_clock::now().time_since_epoch()).count();
    char field[40];
    std::snprintf(field, sizeof field, "\"clock\":%.6f", clock);
    line("present", field);
}

// Writes the stamp and event alone, and neither flushes nor closes the stream.
void TraceWriter::on_end() {
    line("end");
}

}  // namespace brax
