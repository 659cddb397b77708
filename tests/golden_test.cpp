// Golden sessions: whole scripted runs written down as checkpoints and compared with the
// files in tests/golden, and the proof that one pixel, one palette level or one tone that
// differs fails the comparison.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game_player.h"
#include "golden_session.h"
#include "platform/key_script.h"

namespace {

using brax::test::golden_diff;
using brax::test::record_session;

const std::string kSource = BRAX_SOURCE_DIR;

constexpr const char* kFormat =
    "how to read it: tests/golden_session.h; to write it afresh: HACKING.md";

struct Session {
    std::string name;
    std::string what;
    std::string keys;  // a key script, for the opening
    const brax::test::WholeGame* game = nullptr;
};

void PrintTo(const Session& session, std::ostream* os) {
    *os << session.name;
}

// The opening, the story screen, a game quit at once and the closing notice, by a script
// with time to spare at every step: the story screen is up by 10.1 s, Q goes down during
// the greeting's pause of almost a second from 12 s, so the game ends in its first pass
// with no idle turns of the enemy, whose number would follow the pace of the polls. Then
// the whole games, by the player.
std::vector<Session> sessions() {
    std::vector<Session> out{
        {"opening", "the opening, the story screen, a game quit at once, the closing notice",
         "12 Space\n12.5 q\n20 n\n21 Enter\n"},
    };
    for (const brax::test::WholeGame& game : brax::test::whole_games()) {
        if (game.golden) out.push_back({game.name, game.what, "", &game});
    }
    return out;
}

brax::test::SessionPlay play_of(const Session& session) {
    brax::test::SessionPlay play;
    play.options.until = 1200;
    brax::KeyScript script = brax::parse_key_script(session.keys);
    EXPECT_EQ(script.error, "") << session.name << ":" << script.error_line;
    play.keys = std::move(script.events);
    if (const brax::test::WholeGame* game = session.game) {
        play.options.start = game->start;
        play.player = [game](brax::HeadlessHost& host) {
            return std::make_unique<brax::test::GamePlayer>(host, game->goals);
        };
    }
    return play;
}

std::string record(const Session& session, const brax::test::Tamper& tamper = {},
                   brax::test::GoldenRecorder* recorder = nullptr) {
    return "# " + session.what + "\n# " + kFormat + "\n" +
           record_session(play_of(session), tamper, recorder);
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

INSTANTIATE_TEST_SUITE_P(All, GoldenSessions, ::testing::ValuesIn(sessions()),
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
    const std::string plain = record(sessions()[0]);
    ASSERT_EQ(golden_diff(plain, record(sessions()[0]), "first", "second"), "")
        << "the same session twice must give the same text";
    for (const Change& change : kChanges) {
        OneToneOff recorder(change.tone);
        const std::string changed = record(sessions()[0], change.tamper, &recorder);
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
