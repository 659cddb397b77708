// Golden sessions: whole scripted runs written down as checkpoints and compared with the
// files in tests/golden, and the proof that one pixel, one palette level or one tone that
// differs fails the comparison.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "golden_session.h"
#include "platform/key_script.h"

namespace {

using brax::ScriptEvent;
using brax::test::golden_diff;
using brax::test::record_session;

const std::string kSource = BRAX_SOURCE_DIR;

struct Session {
    const char* name;
    const char* what;
    const char* keys;   // a key script under tests/cli, or the script itself
    const char* after;  // key lines counted in seconds from the script's last key
};

void PrintTo(const Session& session, std::ostream* os) {
    *os << session.name;
}

// The opening, the story screen and a game quit at once; then the four whole games.
const Session kSessions[] = {
    {"opening", "the opening, the story screen, a game quit at once, the closing notice",
     "12 Space\n16 q\n20 n\n21 Enter\n", ""},
    {"game_win", "a game won by rolling over the enemy", "game_win.keys", "8 n\n9 Enter\n"},
    {"game_rocket", "a game lost to the rocket", "game_rocket.keys", "8 n\n9 Enter\n"},
    {"game_bomb", "a game lost to the bomb", "game_bomb.keys", "8 n\n9 Enter\n"},
    {"game_timeout", "a game that runs out of time, then a second one quit at once",
     "game_timeout.keys", "6 y\n18 Space\n21 q\n24 n\n25 Enter\n"},
};

constexpr const char* kFormat =
    "how to read it: tests/golden_session.h; to write it afresh: HACKING.md";

struct Loaded {
    brax::HeadlessHost::Options options;
    std::vector<ScriptEvent> keys;
};

std::vector<ScriptEvent> parsed(const std::string& text, const std::string& where) {
    brax::KeyScript script = brax::parse_key_script(text);
    if (!script.error.empty()) {
        ADD_FAILURE() << where << ":" << script.error_line << ": " << script.error;
    }
    return script.events;
}

// The session's keys and start time (a script's "# start time HH:MM:SS.CC" line).
Loaded load(const Session& session) {
    Loaded out;
    out.options.until = 1200;
    std::string text = session.keys;
    if (text.ends_with(".keys")) {
        const std::string path = kSource + "/tests/cli/" + text;
        text = brax::test::read_text_file(path).value_or("");
        EXPECT_FALSE(text.empty()) << "cannot read " << path;
        const std::size_t at = text.find("# start time ");
        brax::TimeOfDay& t = out.options.start;
        if (at != std::string::npos) {
            EXPECT_EQ(std::sscanf(text.c_str() + at, "# start time %d:%d:%d.%d", &t.hours,
                                  &t.minutes, &t.seconds, &t.hundredths),
                      4);
        }
    }
    out.keys = parsed(text, session.keys);
    const double last = out.keys.empty() ? 0.0 : out.keys.back().time;
    for (ScriptEvent& e : parsed(session.after, "after")) {
        out.keys.push_back({last + e.time, std::move(e.key)});
    }
    return out;
}

std::string record(const Session& session, const brax::test::Tamper& tamper = {},
                   brax::test::GoldenRecorder* recorder = nullptr) {
    Loaded loaded = load(session);
    return "# " + std::string(session.what) + "\n# " + kFormat + "\n" +
           record_session(loaded.options, loaded.keys, tamper, recorder);
}

std::string golden_path(const Session& session) {
    return kSource + "/tests/golden/" + session.name + ".txt";
}

std::string head(const std::string& text, std::size_t lines) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < lines && at != std::string::npos; ++n) {
        at = text.find('\n', at + 1);
    }
    return at == std::string::npos ? text : text.substr(0, at) + "\n...";
}

class GoldenSessions : public ::testing::TestWithParam<Session> {};

TEST_P(GoldenSessions, MatchTheirFiles) {
    const Session& session = GetParam();
    const std::string actual = record(session);
    const std::string path = golden_path(session);
    const char* update = std::getenv("BRAX_UPDATE_GOLDEN");
    if (update && *update) {
        brax::test::write_text_file(path, actual);
        std::cout << "wrote " << path << "\n";
        return;
    }
    const std::optional<std::string> expected = brax::test::read_text_file(path);
    ASSERT_TRUE(expected.has_value()) << "no golden file " << path;
    const std::string diff = golden_diff(*expected, actual, path, "this run");
    EXPECT_TRUE(diff.empty()) << head(diff, 80)
                              << "\nIf the change is meant, regenerate the golden files "
                                 "(cmake --build BUILD --target update-golden) and review "
                                 "git diff tests/golden.";
}

INSTANTIATE_TEST_SUITE_P(All, GoldenSessions, ::testing::ValuesIn(kSessions),
                         [](const ::testing::TestParamInfo<Session>& p) {
                             return std::string(p.param.name);
                         });

// The lines of a unified diff that take out or put in a line, headers aside.
std::vector<std::string> changed_lines(const std::string& diff) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < diff.size()) {
        std::size_t end = diff.find('\n', at);
        if (end == std::string::npos) end = diff.size();
        std::string line = diff.substr(at, end - at);
        if ((line.starts_with("+") && !line.starts_with("+++")) ||
            (line.starts_with("-") && !line.starts_with("---"))) {
            lines.push_back(std::move(line));
        }
        at = end + 1;
    }
    return lines;
}

// A recorder that hears one tone, the `which`-th, one hertz higher than it was queued.
struct OneToneOff : brax::test::GoldenRecorder {
    explicit OneToneOff(int n) : which(n) {}
    void on_tone(int freq, int units) override {
        GoldenRecorder::on_tone(seen++ == which ? freq + 1 : freq, units);
    }
    int which, seen = 0;
};

struct Change {
    const char* what;
    brax::test::Tamper tamper;
    int tone = -1;  // which tone to move, or none
};

// The story screen is up from about 10.1 s until the key at 12 s; nothing draws meanwhile.
const Change kChanges[] = {
    {"one pixel of the story screen",
     [](brax::Machine& m, brax::HeadlessHost& host) {
         host.at_time(11.0, [&m] { m.screen.plot(600, 470, m.screen.pixel(600, 470) ^ 1); });
     }},
    {"one palette level of the story screen",
     [](brax::Machine& m, brax::HeadlessHost& host) {
         host.at_time(11.0, [&m] { m.screen.set_palette_entry(15, 63 + 256 * 63 + 65536 * 62); });
     }},
    {"one pixel of the closing notice, just before the key that ends the program",
     [](brax::Machine& m, brax::HeadlessHost& host) {
         host.at_time(20.9, [&m] { m.screen.plot(0, 0, m.screen.pixel(0, 0) ^ 8); });
     }},
    {"the tenth tone of the first tune", {}, 9},
    {"the last tone of the second tune, the last of the run", {}, 56},
};

TEST(GoldenComparer, FailsOnOnePixelOnePaletteLevelOrOneTone) {
    const std::string plain = record(kSessions[0]);
    ASSERT_EQ(golden_diff(plain, record(kSessions[0]), "first", "second"), "")
        << "the same session twice must give the same text";
    for (const Change& change : kChanges) {
        OneToneOff recorder(change.tone);
        const std::string changed = record(kSessions[0], change.tamper, &recorder);
        const std::string diff = golden_diff(plain, changed, "plain", "changed");
        EXPECT_FALSE(diff.empty()) << change.what << " passes";
        EXPECT_TRUE(diff.starts_with("--- plain\n+++ changed\n@@ ")) << head(diff, 5);
        // The change shows as pictures, screens and tones, never as text that moved.
        const std::vector<std::string> lines = changed_lines(diff);
        EXPECT_FALSE(lines.empty()) << change.what;
        for (const std::string& line : lines) {
            const std::string_view body = std::string_view(line).substr(1);
            EXPECT_TRUE(body.starts_with("pictures ") || body.starts_with("  screen ") ||
                        body.starts_with("tone "))
                << change.what << ": " << line;
        }
    }
}

TEST(GoldenComparer, DiffShowsTheLinesThatDiffer) {
    const std::string diff = golden_diff("a\nb\nc\n", "a\nB\nc\n", "old", "new");
    EXPECT_EQ(diff, "--- old\n+++ new\n@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n");
    EXPECT_EQ(golden_diff("same\n", "same\n", "old", "new"), "");
    EXPECT_FALSE(golden_diff("no line end", "no line end\n", "old", "new").empty());
}

// The hash sees every pixel and every palette entry, and the mode.
TEST(PictureHash, ChangesWithAnyPixelOrPaletteEntry) {
    brax::Screen screen;
    screen.set_mode(12);
    const std::uint64_t blank = brax::test::picture_hash(screen);
    struct Case {
        const char* what;
        void (*change)(brax::Screen&);
    };
    const Case cases[] = {
        {"first pixel", [](brax::Screen& s) { s.plot(0, 0, 1); }},
        {"last pixel", [](brax::Screen& s) { s.plot(639, 479, 1); }},
        {"a pixel in the middle", [](brax::Screen& s) { s.plot(321, 240, 15); }},
        {"first palette entry", [](brax::Screen& s) { s.set_palette_entry(0, 1); }},
        {"blue of the last entry used", [](brax::Screen& s) { s.set_palette_entry(15, 0); }},
    };
    for (const Case& c : cases) {
        brax::Screen changed;
        changed.set_mode(12);
        c.change(changed);
        EXPECT_NE(brax::test::picture_hash(changed), blank) << c.what;
    }
    brax::Screen same;
    same.set_mode(12);
    EXPECT_EQ(brax::test::picture_hash(same), blank);
    brax::Screen other_mode;
    other_mode.set_mode(13);
    EXPECT_NE(brax::test::picture_hash(other_mode), blank);
}

}  // namespace
