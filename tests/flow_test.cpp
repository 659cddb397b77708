// The program's flow: the side panel and greeting, the replay prompt and its keys, a replay
// from the very beginning, the closing notice and the end of the program on a key.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/program.h"
#include "game/room.h"
#include "platform/headless_host.h"
#include "services/clock.h"
#include "services/machine.h"

namespace {

constexpr std::string_view kPressAnyKey = "    Press any key to continue...";
constexpr std::string_view kPrompt = "Do you want to play Brax Volto 3D again?";
constexpr std::string_view kComingSoon = "         Coming soon:  Vorn Alpha v0.1";
constexpr std::string_view kLoading = "Loading...Please Wait...";

const std::vector<std::string> kGreetings{
    "Brax Volto: Come get some!",
    "Brax Volto: Lets Rock!",
    "Brax Volto: Ready for action!",
    "Brax: Gonna break 'em a new one.",
};

struct TextNotice {
    double time;
    int row, col, colour;
    std::string text;
};

// What the screen showed when a reaction ran.
struct Snapshot {
    double time = 0;
    std::vector<std::string> rows;  // rows 1 to 30
    std::size_t keys_waiting = 0;
};

using Trigger = std::function<bool(const TextNotice&)>;

Trigger text_is(std::string_view text) {
    return [t = std::string(text)](const TextNotice& n) { return n.text == t; };
}
Trigger written_at(int row, int col) {
    return [=](const TextNotice& n) { return n.row == row && n.col == col; };
}

// A player who answers what the screen shows: when a text matching the next reaction's
// trigger is written, each step of the reaction waits its delay (in the program's own
// waiting), takes a snapshot of the text grid and presses its keys.
struct Player : brax::Observer, brax::GameEvents {
    struct Step {
        double delay;
        std::vector<std::string> keys;
    };
    struct Reaction {
        Trigger trigger;
        std::vector<Step> steps;
    };

    brax::HeadlessHost& host;
    brax::Machine* m = nullptr;
    std::deque<Reaction> script;
    std::vector<TextNotice> texts;
    std::vector<std::string> keys_read;
    std::vector<Snapshot> snapshots;
    std::vector<std::array<brax::Obstacle, 10>> obstacle_sets;

    explicit Player(brax::HeadlessHost& h) : host(h) {}

    void on_text(int row, int col, int colour, std::string_view text) override {
        texts.push_back({host.now(), row, col, colour, std::string(text)});
        if (script.empty() || !script.front().trigger(texts.back())) return;
        for (Step& step : script.front().steps) {
            host.at_time(host.now() + step.delay, [this, keys = std::move(step.keys)] {
                snapshots.push_back(snapshot());
                for (const std::string& k : keys) host.key_at(host.now(), k);
            });
        }
        script.pop_front();
    }
    void on_key(std::string_view key) override { keys_read.emplace_back(key); }
    void on_obstacles(const brax::GameState& s) override { obstacle_sets.push_back(s.obstacles); }

    Snapshot snapshot() const {
        Snapshot s{host.now(), {}, m->keyboard.size()};
        for (int row = 1; row <= m->screen.rows(); ++row) {
            s.rows.emplace_back(m->screen.text_row(row));
        }
        return s;
    }
    int count(std::string_view text) const {
        int n = 0;
        for (const TextNotice& t : texts) n += t.text == text;
        return n;
    }
    // The notices from the last one equal to `text` on.
    std::vector<TextNotice> since_last(std::string_view text) const {
        for (std::size_t i = texts.size(); i-- > 0;) {
            if (texts[i].text == text) return {texts.begin() + static_cast<long>(i), texts.end()};
        }
        return {};
    }
};

std::string full_row(int col, std::string_view text) {
    std::string row(static_cast<std::size_t>(col - 1), ' ');
    row += text;
    row.resize(80, ' ');
    return row;
}

// A run of the program with a scripted player.
struct Session {
    brax::HeadlessHost host;
    Player player{host};
    brax::Machine m{host, &player};
    explicit Session(brax::HeadlessHost::Options options = {}) : host(options) { player.m = &m; }

    void react(Trigger trigger, std::vector<std::string> keys) {
        player.script.push_back({std::move(trigger), {{0, std::move(keys)}}});
    }
    void react(Trigger trigger, std::vector<Player::Step> steps) {
        player.script.push_back({std::move(trigger), std::move(steps)});
    }
    // One game as the player plays it: any key on the story screen, then Q to quit at the
    // greeting followed by `after` (keys typed ahead of the prompt).
    void one_game(std::vector<std::string> after = {}) {
        react(text_is(kPressAnyKey), {" "});
        std::vector<std::string> keys{"q"};
        keys.insert(keys.end(), after.begin(), after.end());
        react(written_at(28, 2), keys);
    }
    // Declines another game and leaves the closing notice with a key.
    void decline() {
        react(text_is(kPrompt), {"n"});
        react(text_is(kComingSoon), {"z"});
    }
    void run() {
        brax::main(m, player);
        EXPECT_TRUE(player.script.empty()) << player.script.size() << " reactions never ran";
    }
};

struct Flow : ::testing::Test, Session {};

TEST_F(Flow, GreetingAndSidePanelStandOnTheFreshRoom) {
    one_game();
    decline();
    run();
    const Snapshot& play = player.snapshots.at(1);  // during the greeting's pause
    EXPECT_EQ(play.rows[12], full_row(72, "Q - Quit"));
    EXPECT_EQ(play.rows[16], full_row(73, "Press"));
    EXPECT_EQ(play.rows[17], full_row(72, "T to talk"));
    EXPECT_EQ(play.rows[18], full_row(73, "to Brax!"));
    EXPECT_EQ(play.rows[9], std::string(80, ' '));  // no "Time:" before the first pass
    EXPECT_EQ(play.rows[10], std::string(80, ' '));
    const std::string greeting = play.rows[27].substr(1, play.rows[27].find_last_not_of(' '));
    EXPECT_NE(std::find(kGreetings.begin(), kGreetings.end(), greeting), kGreetings.end())
        << greeting;
    EXPECT_EQ(play.rows[27], full_row(2, greeting));
    for (const TextNotice& t : player.texts) {
        if (t.text == greeting) {
            EXPECT_EQ(t.colour, 15);
        }
    }
}

TEST_F(Flow, PromptIgnoresEverythingButLowerCaseYAndN) {
    one_game();
    react(text_is(kPrompt), std::vector<Player::Step>{
                                {0, {"Y", "N", "Q", "k", brax::keys::enter, brax::keys::left}},
                                {0.5, {"n"}},
                            });
    react(text_is(kComingSoon), {"z"});
    run();
    const Snapshot& before = player.snapshots.at(2);
    const Snapshot& ignored = player.snapshots.at(3);
    for (const Snapshot* s : {&before, &ignored}) {
        for (int row = 1; row <= 30; ++row) {
            EXPECT_EQ(s->rows[static_cast<std::size_t>(row - 1)],
                      row == 14 ? full_row(20, kPrompt) : std::string(80, ' '))
                << "row " << row << " at " << s->time;
        }
    }
    EXPECT_EQ(ignored.keys_waiting, 0u);  // the ignored keys were read and dropped
    const std::vector<std::string> tail(player.keys_read.end() - 8, player.keys_read.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Y", "N", "Q", "k", brax::keys::enter,
                                              brax::keys::left, "n", "z"}));
    // Nothing is written between the prompt and the closing notice.
    const std::vector<TextNotice> after = player.since_last(kPrompt);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[1].row, 1);
    EXPECT_GE(after[1].time, ignored.time);
}

// A "y" typed ahead answers the prompt at once, and the next game starts from the seeding:
// the console, the animations and the story screen come again.
TEST_F(Flow, WaitingYReplaysTheWholeOpening) {
    one_game({"y"});
    react(text_is(kLoading), std::vector<std::string>{});  // a look at the second console
    one_game();
    decline();
    run();
    EXPECT_EQ(player.count("Using: 'BRAX3D.GRP'."), 2);
    EXPECT_EQ(player.count(kPressAnyKey), 2);
    EXPECT_EQ(player.count(kPrompt), 2);
    ASSERT_EQ(player.obstacle_sets.size(), 2u);
    EXPECT_NE(player.obstacle_sets[0], player.obstacle_sets[1]);  // a new room
    const Snapshot& console = player.snapshots.at(2);
    EXPECT_EQ(console.rows[1], full_row(26, "Brax Volto 3D Registered BETA #2"));
    EXPECT_EQ(console.rows[13], full_row(1, "Code Size:35680 bytes (1203 labels)."));
    EXPECT_EQ(console.rows[19], full_row(1, std::string(kLoading)));
    EXPECT_EQ(m.screen.mode(), 12);
    // The "y" was waiting: the second opening begins at the moment the prompt is shown.
    double prompt_time = -1, second_title = -1;
    for (const TextNotice& t : player.texts) {
        if (t.text == kPrompt && prompt_time < 0) prompt_time = t.time;
        if (t.text == "Brax Volto 3D Registered BETA #2" && prompt_time >= 0) second_title = t.time;
    }
    EXPECT_DOUBLE_EQ(second_title, prompt_time);
}

struct NoticeRow {
    int row, colour;
    std::string_view text;
    std::size_t length;
};

const NoticeRow kClosingNotice[] = {
    {1, 4, "           ***  BETA    ***  BETA    ***  BETA    ***  BETA    ***", 66},
    {2, 15, "", 0},
    {5, 15, "", 0},
    {6, 15, "         By now you have figured out that this is not a Brax Volto", 66},
    {7, 15, "         3D Registered Beta.  I do not have a real beta, so this  ", 66},
    {8, 15, "         is an attemt to make my own.  I am just a Pellux beta tester", 69},
    {9, 15, "         wannabe.  If you want to find out more about Pellux and", 64},
    {10, 15, "         Gravmill games, go to my Pellux Games Page:", 52},
    {11, 14, "                 http://www.example.com/~vareza/pellux/beta/", 60},
    {12, 15, "", 0},
    {13, 15, "", 0},
    {14, 15, "         Pellux, if you are looking for any more beta testers,", 62},
    {15, 15, "         i will be there for you!", 33},
    {16, 15, "", 0},
    {17, 15, "         For chat about Brax3D and other Pellux/Gravmill games, on", 66},
    {18, 15, "         IRC, go to The Chatgrid's #Brax3D Channel!", 51},
    {19, 15, "", 0},
    {21, 15, "", 0},
    {22, 15, kComingSoon, 38},
};

// The colours the pixels of a text row show, besides the black background.
std::set<int> inks_of_row(const brax::Screen& screen, int row) {
    std::set<int> inks;
    for (int y = (row - 1) * 16; y < row * 16; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (screen.pixel(x, y) != 0) inks.insert(screen.pixel(x, y));
        }
    }
    return inks;
}

TEST_F(Flow, ClosingNoticeShowsItsRowsInTheirColoursAndAnyKeyEndsTheProgram) {
    one_game();
    react(text_is(kPrompt), {"n"});
    react(text_is(kComingSoon), std::vector<Player::Step>{{0.3, {"z"}}});
    run();
    const Snapshot& notice = player.snapshots.at(3);
    const double closing_time = player.since_last(kComingSoon).at(0).time;
    std::size_t row_of_table = 0;
    for (int row = 1; row <= 30; ++row) {
        const std::string& shown = notice.rows[static_cast<std::size_t>(row - 1)];
        const NoticeRow* expected = nullptr;
        for (const NoticeRow& r : kClosingNotice) {
            if (r.row == row) expected = &r;
        }
        if (expected == nullptr) {
            EXPECT_EQ(shown, std::string(80, ' ')) << "row " << row;
            continue;
        }
        ++row_of_table;
        EXPECT_EQ(expected->text.size(), expected->length) << "row " << row;
        EXPECT_EQ(shown, full_row(1, expected->text)) << "row " << row;
    }
    EXPECT_EQ(row_of_table, std::size(kClosingNotice));
    // The colour each row was written in, empty rows included.
    const std::vector<TextNotice> written = player.since_last(kClosingNotice[0].text);
    ASSERT_EQ(written.size(), 22u);
    for (const TextNotice& t : written) {
        const int colour = t.row == 1 ? 4 : t.row == 11 ? 14 : 15;
        EXPECT_EQ(t.colour, colour) << "row " << t.row;
        EXPECT_EQ(t.col, 1) << "row " << t.row;
    }
    const std::string& address = notice.rows[10];
    EXPECT_EQ(address.find_first_not_of(' '), 17u);
    EXPECT_NE(address.find("example.com"), std::string::npos);
    // On the picture: the stars in red, the address in yellow, the rest in white.
    EXPECT_EQ(inks_of_row(m.screen, 1), std::set<int>{4});
    EXPECT_EQ(inks_of_row(m.screen, 11), std::set<int>{14});
    EXPECT_EQ(inks_of_row(m.screen, 22), std::set<int>{15});
    // The program ends on the key, at once.
    EXPECT_NEAR(host.now(), closing_time + 0.3, 0.05);
    EXPECT_EQ(player.keys_read.back(), "z");
    EXPECT_EQ(host.pending_keys(), 0u);
    EXPECT_TRUE(m.keyboard.empty());
}

// For a given time of day the seed fixes the greeting; whatever the seed, it is one of the
// four lines, at (28, 2).
TEST(Greeting, FollowsTheSeedTakenFromTheTimeOfDay) {
    const brax::TimeOfDay starts[] = {
        {12, 0, 0, 0},   {0, 0, 0, 0}, {8, 15, 42, 37}, {23, 59, 59, 99},
        {17, 30, 0, 50}, {6, 1, 2, 3}, {21, 12, 9, 88}, {3, 33, 33, 33},
    };
    std::set<std::string> seen;
    for (const brax::TimeOfDay& start : starts) {
        brax::HeadlessHost::Options options;
        options.start = start;
        Session session(options);
        session.one_game();
        session.decline();
        session.run();
        std::string greeting;
        for (const TextNotice& t : session.player.texts) {
            if (t.row == 28 && t.col == 2) {
                greeting = t.text;
                break;
            }
        }
        // The same draws on a machine of its own: the seed, the obstacles, the greeting.
        brax::HeadlessHost other_host;
        brax::Machine other(other_host);
        other.random.seed_random(brax::seconds_since_midnight(start));
        std::array<brax::Obstacle, 10> obstacles{};
        brax::place_obstacles(other.screen, other.random, obstacles);
        const int expected = brax::random_int(other.random, 4);
        EXPECT_EQ(greeting, kGreetings[static_cast<std::size_t>(expected - 1)])
            << start.hours << ":" << start.minutes << ":" << start.seconds << "."
            << start.hundredths;
        seen.insert(greeting);
    }
    EXPECT_GE(seen.size(), 2u);
}

// One state in 2^24 draws a greeting of 5, past the four lines: at 00:14:17.94, after a
// first game of 216 draws from the start state has left the low eight bits at 0x18. No line
// is shown, the one-second pause still comes, and the game plays on.
TEST(Greeting, FiveShowsNoLineAndKeepsItsPause) {
    const brax::TimeOfDay start{0, 14, 17, 94};
    constexpr std::uint32_t kLowBits = 0x18;
    {
        brax::HeadlessHost other_host;
        brax::Machine other(other_host);
        other.random.set_state(kLowBits);
        other.random.seed_random(brax::seconds_since_midnight(start));
        std::array<brax::Obstacle, 10> obstacles{};
        brax::place_obstacles(other.screen, other.random, obstacles);
        ASSERT_EQ(brax::random_int(other.random, 4), 5);
        ASSERT_EQ(other.random.state(), 0xFFFFFFu);
    }
    brax::HeadlessHost::Options options;
    options.start = start;
    Session session(options);
    session.m.random.set_state(kLowBits);
    session.one_game();
    session.decline();
    session.run();
    const std::vector<TextNotice> set_up = session.player.since_last("Q - Quit");
    ASSERT_GE(set_up.size(), 2u);
    // The next text after the side panel is the first pass's blank of the greeting row.
    const TextNotice& blank = set_up[1];
    EXPECT_EQ(blank.row, 28);
    EXPECT_EQ(blank.col, 2);
    EXPECT_EQ(blank.text, std::string(33, ' '));
    EXPECT_NEAR(blank.time - set_up[0].time, 18 / 18.2, 0.01);
    for (const std::string& greeting : kGreetings) EXPECT_EQ(session.player.count(greeting), 0);
    EXPECT_EQ(session.player.count(std::string(kPrompt)), 1);
}

}  // namespace
