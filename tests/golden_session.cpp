// Golden sessions: the recorder's checkpoints, the picture hash, and diff -u as the comparer.
#include "golden_session.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "game/program.h"
#include "tee_observer.h"

namespace brax::test {
namespace {

// FNV-1a's constants over 64-bit words, with a shift after each step so that high bits
// reach the low ones. Every step is a bijection of the state, so two inputs that differ in
// one word always give different hashes.
constexpr std::uint64_t kOffset = 0xcbf29ce484222325ULL;
// An odd multiplier has an inverse modulo 2^64, which is what lets the multiplication in mix be
// undone and so lose no state.
constexpr std::uint64_t kPrime = 0x100000001b3ULL;

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * kPrime;
    return h ^ (h >> 29);
}

// The finaliser of splitmix64: every bit of the state moves every bit of the result.
std::uint64_t finalise(std::uint64_t h) {
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

std::string hex64(std::uint64_t h) {
    // Sixteen hex digits and the terminating zero. The zero padding gives small values the same
    // width: 255 becomes fourteen zeros and "ff".
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(h));
    return buffer;
}

// A text as the golden file shows it: printable ASCII as it is, backslash and (when quoted)
// the double quote escaped, every other byte as \xNN.
std::string escaped(std::string_view text, bool quoted) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = quoted ? "\"" : "";
    // Read as unsigned so that bytes from 0x80 up stay positive; a negative value would index
    // outside hex below. Byte 0xe9 gives "\xe9".
    for (unsigned char c : text) {
        if (c == '\\' || (quoted && c == '"')) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return quoted ? out + '"' : out;
}

std::string trimmed(std::string_view row) {
    // A blank row finds no such character and yields an empty string, the form take tests for when
    // it has no earlier grid of the same size.
    std::size_t end = row.find_last_not_of(' ');
    return escaped(row.substr(0, end == std::string_view::npos ? 0 : end + 1), false);
}

}  // namespace

std::uint64_t picture_hash(const Screen& screen) {
    std::uint64_t h = kOffset;
    h = mix(h, static_cast<std::uint64_t>(screen.mode()));
    // Width and height go into separate halves of the word, so a 640 by 480 screen and a 480 by
    // 640 one mix differently.
    h = mix(h, static_cast<std::uint64_t>(screen.width()) << 32 |
                   static_cast<std::uint64_t>(screen.height()));
    std::span<const std::uint8_t> pixels = screen.pixels();
    // Eight pixels go into each word, the first in the lowest byte whatever the machine's byte
    // order. A short last group leaves the upper bytes zero: with 10 pixels, the second word holds
    // pixels 8 and 9.
    for (std::size_t i = 0; i < pixels.size(); i += 8) {
        std::uint64_t word = 0;
        for (std::size_t b = 0; b < 8 && i + b < pixels.size(); ++b) {
            word |= static_cast<std::uint64_t>(pixels[i + b]) << (8 * b);
        }
        h = mix(h, word);
    }
    // The palette counts as part of the picture, so a fade that changes no pixel still gives a new
    // hash.
    for (const Rgb& c : screen.palette()) {
        h = mix(h, static_cast<std::uint64_t>(c.r) | static_cast<std::uint64_t>(c.g) << 8 |
                       static_cast<std::uint64_t>(c.b) << 16);
    }
    return finalise(h);
}

void GoldenRecorder::on_mode(int mode) {
    checkpoint("mode " + std::to_string(mode), true);
}

void GoldenRecorder::on_text(int row, int col, int colour, std::string_view text) {
    // Passing false lets take drop the header when no row of the grid has changed.
    checkpoint("text " + std::to_string(row) + "," + std::to_string(col) + " colour " +
                   std::to_string(colour) + " " + escaped(text, true),
               false);
}

void GoldenRecorder::on_scroll() {
    checkpoint("scroll", true);
}

void GoldenRecorder::on_key(std::string_view key) {
    checkpoint("key " + key_name(key), true);
}

void GoldenRecorder::on_tone(int freq, int units) {
    // The checkpoint still waiting and the pictures counted so far come before the tone, so they
    // must be written first.
    settle();
    flush_pictures();
    out_ += "tone " + std::to_string(freq) + " " + std::to_string(units) + "\n";
}

void GoldenRecorder::on_wait() {
    // Settling records the current screen version and picture, so this wait must not count them a
    // second time.
    if (pending_set_) {
        settle();
        return;
    }
    // The version test spares hashing the whole screen at each wait. The hash test after it drops
    // redraws that end in the same picture.
    if (screen_ == nullptr || screen_->version() == last_version_) return;
    last_version_ = screen_->version();
    const std::uint64_t h = picture_hash(*screen_);
    if (h == last_picture_) return;
    last_picture_ = h;
    ++pictures_;
    pictures_digest_ = mix(pictures_digest_, h);
}

std::string GoldenRecorder::finish(std::string_view last) {
    // Always written, so pictures counted since the last written line are flushed too; no later
    // event will settle it, hence the explicit call.
    checkpoint(std::string(last), true);
    settle();
    return out_;
}

void GoldenRecorder::checkpoint(std::string header, bool always) {
    // The screen is not read here but at the next event or wait, so whatever is drawn in between
    // belongs to this checkpoint. The one before it must be taken first, while the screen still
    // shows its result.
    settle();
    pending_ = {std::move(header), always};
    pending_set_ = true;
}

void GoldenRecorder::settle() {
    if (!pending_set_) return;
    pending_set_ = false;
    take(pending_);
}

void GoldenRecorder::flush_pictures() {
    if (pictures_ == 0) return;
    out_ +=
        "pictures " + std::to_string(pictures_) + " " + hex64(finalise(pictures_digest_)) + "\n";
    // Each run starts from a clean count and digest. The digest depends on order, so the same
    // pictures in another order give a different line.
    pictures_ = 0;
    pictures_digest_ = 0;
}

void GoldenRecorder::take(const Pending& pending) {
    if (screen_ == nullptr) throw std::logic_error("the recorder watches no screen");
    const std::uint64_t h = picture_hash(*screen_);
    const int mode = screen_->mode();
    std::vector<std::string> grid;
    for (int row = 1; row <= screen_->rows(); ++row)
        grid.push_back(trimmed(screen_->text_row(row)));
    std::string rows;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        // With a grid of the same size, only changed rows are listed, and a row that went blank
        // appears as its number and an empty text. After a change of size, each row that isn't
        // empty is listed.
        const bool same = grid_.size() == grid.size() ? grid_[i] == grid[i] : grid[i].empty();
        if (same) continue;
        const std::string number = std::to_string(i + 1);
        rows += std::string(4 - number.size(), ' ') + number + "|" + grid[i] + "\n";
    }
    last_version_ = screen_->version();
    // Compared with the last screen written out, not the last picture seen: a screen that changes
    // and returns between two checkpoints needs no new screen line.
    const bool screen_changed = h != written_hash_ || mode != written_mode_;
    if (!pending.always && rows.empty()) {
        // A text that leaves the grid as it was (the same letters in a new colour, say)
        // is one more picture.
        if (h != last_picture_) {
            ++pictures_;
            pictures_digest_ = mix(pictures_digest_, h);
        }
        last_picture_ = h;
        return;
    }
    last_picture_ = h;
    // These pictures were shown before this checkpoint, so their line goes above its header.
    flush_pictures();
    out_ += pending.header + "\n";
    if (screen_changed) out_ += "  screen " + std::to_string(mode) + " " + hex64(h) + "\n";
    out_ += rows;
    written_hash_ = h;
    written_mode_ = mode;
    grid_ = std::move(grid);
}

std::string record_session(const SessionPlay& play, const Tamper& tamper,
                           GoldenRecorder* recorder) {
    GoldenRecorder own;
    GoldenRecorder& rec = recorder ? *recorder : own;
    HeadlessHost host(play.options);
    host.add_script(play.keys);
    // The player needs the host at construction because it presses its keys there; without one,
    // the scripted keys alone drive the session.
    std::unique_ptr<GamePlayer> player = play.player ? play.player(host) : nullptr;
    Tee observers{&rec};
    if (player) observers.add(player.get());
    WatchingHost watching(host, rec);
    Machine m(watching, &observers);
    // Must come before the program runs, since take throws when no screen is set.
    rec.watch(m.screen);
    if (tamper) tamper(m, host);
    try {
        brax::main(m, player ? static_cast<GameEvents&>(*player) : no_game_events());
    } catch (const QuitRequested&) {
        // The record up to this point is kept, and its closing header tells a session that was cut
        // short.
        return rec.finish("stopped at the time limit");
    }
    return rec.finish();
}

std::optional<std::string> read_text_file(const std::string& path) {
    // Binary mode keeps line endings byte for byte. A file that cannot be opened gives nullopt, an
    // empty one an empty string.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text_file(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing before the test brings out errors of buffered writes, which the destructor would
    // swallow. A failed open ends up here too.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string golden_diff(std::string_view expected, std::string_view actual,
                        std::string_view expected_label, std::string_view actual_label) {
    if (expected == actual) return {};
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/brax-golden-XXXXXX";
    // mkdtemp replaces the XXXXXX inside dir itself, so the two file paths can only be built
    // afterwards.
    if (mkdtemp(dir.data()) == nullptr) throw std::runtime_error("cannot make " + dir);
    const std::string a = dir + "/expected", b = dir + "/actual";
    write_text_file(a, expected);
    write_text_file(b, actual);
    // The labels stand in for the file names and times in the diff's heading, which would
    // otherwise change with each temporary directory.
    const std::string command = "diff -u --label '" + std::string(expected_label) + "' --label '" +
                                std::string(actual_label) + "' " + a + " " + b;
    std::string out;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (pipe) {
        std::array<char, 4096> buffer;
        std::size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
            out.append(buffer.data(), n);
        }
    }
    // Closing the pipe waits for diff to end, so its input files are removed only after that.
    pipe.reset();
    std::remove(a.c_str());
    std::remove(b.c_str());
    // rmdir removes only an empty directory, so both files have to go first.
    rmdir(dir.c_str());
    // Texts that differ never give an empty diff, even when diff itself could not run.
    return out.empty() ? "diff -u could not compare the texts" : out;
}

}  // namespace brax::test
