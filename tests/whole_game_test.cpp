// Whole games played to their ends by a player that looks at where the ball and the enemy
// stand: won, lost to each weapon, run out of time. The same games through the command
// line: the key lines of their trace, as a key script, give the binary the same trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "game/program.h"
#include "game_player.h"
#include "golden_session.h"
#include "platform/key_script.h"
#include "platform/trace_writer.h"
#include "services/machine.h"
#include "tee_observer.h"

namespace brax::test {
// A test's name for its game, in gtest's messages.
void PrintTo(const WholeGame& game, std::ostream* os) {
    *os << game.name;
}
}  // namespace brax::test

namespace {

using brax::test::GamePlayer;
using brax::test::Goal;
using brax::test::WholeGame;

constexpr std::string_view kPrompt = "Do you want to play Brax Volto 3D again?";
constexpr std::string_view kComingSoon = "         Coming soon:  Vorn Alpha v0.1";
constexpr std::string_view kTimeOut = "You ran out of time and the space station blew up...";
constexpr std::string_view kMess = "Brax Volto: Haha...What a mess!";
constexpr std::string_view kPeice = "Brax Volto: Peice of cake!";
constexpr std::string_view kRulez = "Vareza: Yeah!!! Vareza Rulez.";

// One whole session in this process, with its trace as the command line writes it.
struct Played {
    std::string trace;
    std::vector<GamePlayer::Game> games;
    std::vector<GamePlayer::Text> texts;
    std::vector<std::pair<double, std::string>> presses;
    bool ended = false;  // by itself, not at the time limit
    std::size_t keys_left = 0;
};

Played play(const WholeGame& game) {
    brax::HeadlessHost::Options options;
    options.start = game.start;
    options.until = 1200;
    brax::HeadlessHost host(options);
    GamePlayer player(host, game.goals);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    brax::TraceWriter trace(file.get(), [&host] { return host.now(); });
    brax::test::Tee observers{&trace, &player};
    brax::test::TeeEvents events{&trace, &player};
    Played out;
    {
        brax::Machine m(host, &observers);
        try {
            brax::main(m, events);
            out.ended = true;
        } catch (const brax::QuitRequested&) {
        }
        out.keys_left = host.pending_keys() + m.keyboard.size();
    }
    trace.on_end();
    std::rewind(file.get());
    char buffer[8192];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) out.trace.append(buffer, n);
    out.games = player.games();
    out.texts = player.texts();
    out.presses = player.presses();
    return out;
}

// How a game ended, for a failure message.
std::string ending(const GamePlayer::Game& game) {
    std::string out = std::string(brax::test::goal_name(game.goal)) +
                      " game: " + std::to_string(game.passes.size()) + " passes";
    for (const auto& [kind, hit] : game.weapons) {
        if (hit) out += ", killed by the " + kind;
    }
    if (!game.passes.empty()) {
        const auto& last = game.passes.back();
        out += ", ball at " + std::to_string(last.ball_x) + "," + std::to_string(last.ball_y) +
               ", enemy at " + std::to_string(last.enemy_x) + "," + std::to_string(last.enemy_y);
    }
    return out;
}

// The index of the first text equal to `text` from `from` on, or -1.
long find_text(const Played& p, std::string_view text, long from = 0) {
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 0L)); i < p.texts.size(); ++i) {
        if (p.texts[i].text == text) return static_cast<long>(i);
    }
    return -1;
}

// Whether the texts show `order` one after another (others may come between).
bool in_order(const Played& p, std::initializer_list<std::string_view> order) {
    long at = 0;
    for (std::string_view text : order) {
        at = find_text(p, text, at);
        if (at < 0) return false;
        ++at;
    }
    return true;
}

std::vector<std::string> counts_shown(const Played& p) {
    std::vector<std::string> out;
    for (const auto& t : p.texts) {
        if (t.row == 11 && t.col == 72) out.push_back(t.text);
    }
    return out;
}

// What each game's end shows, beyond the goal the player reached.
void check_ending(const WholeGame& game, const Played& p) {
    const GamePlayer::Game& first = p.games.at(0);
    switch (game.goals.at(0)) {
        case Goal::win:
            EXPECT_TRUE(in_order(p, {"Vareza: Got you! HA HA, Wasted!",
                                     "Vareza: Brax Volto = ______ ", kRulez, kPrompt}));
            EXPECT_EQ(find_text(p, kTimeOut), -1);
            EXPECT_EQ(find_text(p, kMess), -1);
            break;
        case Goal::rocket:
        case Goal::bomb:
            EXPECT_TRUE(in_order(p, {kMess, kPeice, kPrompt}));
            EXPECT_EQ(find_text(p, kRulez), -1);
            break;
        case Goal::timeout: {
            std::vector<std::string> expected;
            for (int n = 150; n >= 1; --n) expected.push_back(" " + std::to_string(n) + " ");
            std::vector<std::string> shown = counts_shown(p);
            // A second game shows one count more, 150 or less if its room put a block
            // where the ball starts.
            ASSERT_EQ(shown.size(), 150 + p.games.size() - 1);
            shown.resize(150);
            EXPECT_EQ(shown, expected);
            for (std::size_t i = 0; i < first.passes.size(); ++i) {
                EXPECT_EQ(first.passes[i].n, static_cast<int>(i + 1));
                EXPECT_EQ(first.passes[i].time_left, static_cast<float>(149 - i));
            }
            EXPECT_TRUE(in_order(p, {" 1 ", kTimeOut, kPrompt}));
            if (p.games.size() == 2) {
                // "y" plays again from the very beginning, in a room of its own.
                EXPECT_TRUE(in_order(p, {kTimeOut, kPrompt, "Brax Volto 3D Registered BETA #2",
                                         "    Press any key to continue...", kPrompt}));
                EXPECT_NE(p.games[0].obstacles, p.games[1].obstacles) << "the same blocks again";
            }
            break;
        }
        case Goal::quit:
            break;
    }
}

// When the game's draws change, a game may no longer reach its goal from its time of day:
// the next hundredths after it that do, for the failure message.
std::string start_that_works(const WholeGame& game) {
    WholeGame other = game;
    for (int cs = 1; cs <= 300; ++cs) {
        const int total = game.start.hundredths + cs;
        other.start.hundredths = total % 100;
        other.start.seconds = game.start.seconds + total / 100;
        const Played p = play(other);
        bool all = p.games.size() == game.goals.size();
        for (const GamePlayer::Game& g : p.games) all = all && brax::test::reached(g);
        if (all) {
            char text[64];
            std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d would reach it",
                          other.start.hours, other.start.minutes, other.start.seconds,
                          other.start.hundredths);
            return text;
        }
    }
    return "no start time in the next 3 seconds reaches it";
}

class WholeGames : public ::testing::TestWithParam<WholeGame> {};

TEST_P(WholeGames, EndAsThePlayerMeantAndTheProgramEndsByItself) {
    const WholeGame& game = GetParam();
    const Played p = play(game);
    ASSERT_EQ(p.games.size(), game.goals.size());
    for (const GamePlayer::Game& g : p.games) {
        EXPECT_TRUE(brax::test::reached(g)) << ending(g) << "; " << start_that_works(game);
    }
    check_ending(game, p);
    EXPECT_TRUE(in_order(p, {kPrompt, kComingSoon}));
    EXPECT_TRUE(p.ended) << "the program did not end by itself";
    EXPECT_EQ(p.keys_left, 0u);
}

// The key lines of a trace as a key script: each key's time stamp and its name.
std::string key_script(const std::string& trace) {
    std::string out = "# the keys of a whole game, from its trace\n";
    std::size_t at = 0;
    while (at < trace.size()) {
        std::size_t end = trace.find('\n', at);
        if (end == std::string::npos) end = trace.size();
        const std::string line = trace.substr(at, end - at);
        at = end + 1;
        if (line.find("\"ev\":\"key\"") == std::string::npos) continue;
        const std::string time = line.substr(5, line.find(',') - 5);  // {"t":TIME,
        std::string name;
        const std::size_t key = line.find("\"key\":\"") + 7;
        for (std::size_t i = key; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\') ++i;  // \" and \\, the only escapes of a key's name
            name += line[i];
        }
        out += time + " " + name + "\n";
    }
    return out;
}

// The key lines of a trace as the key script kept beside the game's golden file, for runs
// of the program outside this process (tests/web/same_runs.sh plays them on every build).
std::string kept_key_script(const WholeGame& game, const std::string& trace) {
    char start[64];
    std::snprintf(start, sizeof start, "# start time %02d:%02d:%02d.%02d\n", game.start.hours,
                  game.start.minutes, game.start.seconds, game.start.hundredths);
    return "# " + std::string(game.what) + ": the player's keys, from the trace of its game\n" +
           start + "# written afresh with the golden files (HACKING.md)\n" +
           key_script(trace).substr(key_script("").size());
}

std::string key_script_path(const WholeGame& game) {
    return std::string(BRAX_SOURCE_DIR) + "/tests/golden/" + game.name + ".keys";
}

// The kept key scripts are the player's keys as the game now plays: a change of the game
// or of the player that moves a key leaves a stale script, and this fails until it is
// written afresh.
class KeptKeyScripts : public ::testing::TestWithParam<WholeGame> {};

TEST_P(KeptKeyScripts, AreThePlayersKeys) {
    const WholeGame& game = GetParam();
    const std::string actual = kept_key_script(game, play(game).trace);
    const std::string path = key_script_path(game);
    const char* update = std::getenv("BRAX_UPDATE_GOLDEN");
    if (update && *update) {
        brax::test::write_text_file(path, actual);
        std::cout << "wrote " << path << "\n";
        return;
    }
    const std::optional<std::string> expected = brax::test::read_text_file(path);
    ASSERT_TRUE(expected.has_value()) << "no key script " << path;
    EXPECT_EQ(brax::test::golden_diff(*expected, actual, path, "the player's keys now"), "")
        << "write the golden files afresh: cmake --build BUILD --target update-golden";
}

// The key lines of a game's trace are a key script: given it, the binary plays the same
// session and writes the same trace, byte for byte.
TEST_P(WholeGames, TheCommandLineReplaysThemFromTheKeysOfTheirTrace) {
    const WholeGame& game = GetParam();
    const Played p = play(game);
    char dir_template[] = "/tmp/brax-whole-game-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    ASSERT_NE(dir, nullptr);
    const std::string keys = std::string(dir) + "/game.keys";
    const std::string trace = std::string(dir) + "/trace.jsonl";
    const std::string errors = std::string(dir) + "/stderr";
    const std::string script = key_script(p.trace);
    brax::test::write_text_file(keys, script);
    char start[16];
    std::snprintf(start, sizeof start, "%02d:%02d:%02d.%02d", game.start.hours, game.start.minutes,
                  game.start.seconds, game.start.hundredths);
    const std::string command = std::string("'") + BRAX_BINARY + "' --headless --keys '" + keys +
                                "' --start-time " + start + " --until 1200 --trace '" + trace +
                                "' >/dev/null 2>'" + errors + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << brax::test::read_text_file(errors).value_or("");
    const std::string from_binary = brax::test::read_text_file(trace).value_or("");
    std::size_t passes = 0, lines = 0;
    for (const GamePlayer::Game& g : p.games) passes += g.passes.size();
    for (std::size_t at = 0; (at = from_binary.find("\"ev\":\"pass\"", at)) != std::string::npos;
         ++at) {
        ++lines;
    }
    EXPECT_EQ(lines, passes) << "the binary's trace shows another game";
    std::size_t key_lines = 0;
    for (char c : script) key_lines += c == '\n';
    EXPECT_EQ(key_lines - 1, p.presses.size()) << "every key the player pressed was read";
    EXPECT_EQ(brax::test::golden_diff(p.trace, from_binary, "in this process", "brax3d"), "");
    for (const std::string& file : {keys, trace, errors}) std::remove(file.c_str());
    rmdir(dir);
}

INSTANTIATE_TEST_SUITE_P(Goals, WholeGames, ::testing::ValuesIn(brax::test::whole_games()),
                         [](const ::testing::TestParamInfo<WholeGame>& p) {
                             return std::string(p.param.name);
                         });

// The games with golden files keep their key scripts beside them.
std::vector<WholeGame> kept_games() {
    std::vector<WholeGame> out;
    for (const WholeGame& game : brax::test::whole_games()) {
        if (game.golden) out.push_back(game);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Golden, KeptKeyScripts, ::testing::ValuesIn(kept_games()),
                         [](const ::testing::TestParamInfo<WholeGame>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
