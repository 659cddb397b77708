// Golden sessions: a scripted run written down as readable checkpoints (what the screen
// shows, the mode, a hash of the picture, the tones), to be compared with a file kept in
// tests/golden.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game_player.h"
#include "platform/headless_host.h"
#include "platform/key_script.h"
#include "services/host.h"
#include "services/machine.h"
#include "services/observer.h"
#include "services/screen.h"

namespace brax::test {

// A 64-bit hash of what the screen shows: the mode, the indexed pixels and the palette.
std::uint64_t picture_hash(const Screen& screen);

// Writes a run down as it goes. Each notice of the screen (a mode, a text, a scroll), each
// key read and the end are checkpoints; a checkpoint's block shows the screen as it stands
// when the program next asks the time, waits or reports something, so it holds what the
// notice led to:
//
//   key d                          the checkpoint (keys by their key-script names)
//     screen 12 0123456789abcdef   the mode and the picture's hash, when it changed
//     11|   149                    the rows of the text grid that changed, as text
//   pictures 3 fedcba9876543210    how many pictures were seen between two checkpoints
//                                  (each one different from the one before) and their digest
//   tone 523 9                     every tone queued (frequency, length), where it was queued
//
// A text that changes no row of the grid is no checkpoint: what it drew counts as a picture.
// No line holds a time, so a change of pace alone leaves the record as it was.
class GoldenRecorder : public Observer {
  public:
    void watch(const Screen& screen) { screen_ = &screen; }

    void on_mode(int mode) override;
    void on_text(int row, int col, int colour, std::string_view text) override;
    void on_scroll() override;
    void on_key(std::string_view key) override;
    void on_tone(int freq, int units) override;

    // The program asks the time, is about to wait or polls: a moment a display could show the
    // picture. Every pace of an animation step asks the time, so every step is seen, however
    // long it lasts and whether the program then waits or not.
    void on_wait();
    // The run is over: writes the last checkpoint, headed `last`, and returns everything.
    std::string finish(std::string_view last = "end");

  private:
    struct Pending {
        std::string header;
        bool always = false;  // written even when nothing changed
    };
    void settle();  // takes the pending checkpoint
    void checkpoint(std::string header, bool always);
    void take(const Pending& pending);
    void flush_pictures();

    const Screen* screen_ = nullptr;
    std::string out_;
    bool pending_set_ = false;
    Pending pending_;
    std::uint64_t written_hash_ = 0;  // the hash of the last block's screen line
    int written_mode_ = -1;
    std::vector<std::string> grid_;  // the text grid of the last block, rows trimmed
    std::uint64_t last_version_ = 0;
    std::uint64_t last_picture_ = 0;
    int pictures_ = 0;
    std::uint64_t pictures_digest_ = 0;
};

// A host that tells a recorder each time the program asks the time, waits or polls, and
// passes everything on to the host underneath.
class WatchingHost : public Host {
  public:
    WatchingHost(Host& inner, GoldenRecorder& recorder) : inner_(inner), recorder_(recorder) {}

    void attach(Screen& screen, Keyboard& keyboard, NoteQueue& queue) override {
        inner_.attach(screen, keyboard, queue);
    }
    void detach() override { inner_.detach(); }
    // Every pace and every pause asks the time first, whether or not it then waits.
    double now() override {
        recorder_.on_wait();
        return inner_.now();
    }
    TimeOfDay time_of_day() override { return inner_.time_of_day(); }
    void pump() override {
        recorder_.on_wait();
        inner_.pump();
    }
    void wait_until(double deadline, bool wake_on_key) override {
        recorder_.on_wait();
        inner_.wait_until(deadline, wake_on_key);
    }
    int sample_rate() const override { return inner_.sample_rate(); }

  private:
    Host& inner_;
    GoldenRecorder& recorder_;
};

// What a test does to a run before it starts: schedules a change with host.at_time, say.
using Tamper = std::function<void(Machine&, HeadlessHost&)>;
// The player of a run, made over its host; it hears every notice after the recorder.
using PlayerFactory = std::function<std::unique_ptr<GamePlayer>(HeadlessHost&)>;

// How a session is played: from a time of day, with scripted keys, a player, or both.
struct SessionPlay {
    HeadlessHost::Options options;
    std::vector<ScriptEvent> keys;
    PlayerFactory player;
};

// Plays the whole program over a headless host and returns what `recorder` wrote (a fresh
// GoldenRecorder's when none is given).
std::string record_session(const SessionPlay& play, const Tamper& tamper = {},
                           GoldenRecorder* recorder = nullptr);

// `diff -u` of two texts, labelled with the given names; empty when they are the same.
std::string golden_diff(std::string_view expected, std::string_view actual,
                        std::string_view expected_label, std::string_view actual_label);

// A whole file's contents; nullopt when it cannot be read.
std::optional<std::string> read_text_file(const std::string& path);
// Writes a whole file; throws when it cannot.
void write_text_file(const std::string& path, std::string_view text);

}  // namespace brax::test
