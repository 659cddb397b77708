// The soak: whole runs of the program driven by random key streams, the game's invariants
// checked after every pass, every game ending, and the heap flat from one run to the next.
//   BRAX_SOAK_GAMES  games to play at least (default 20; CI plays 1000, thousands by hand)
//   BRAX_SOAK_SEED   seed of the key streams (default 1)
//   BRAX_SOAK_RUN    play only this run of the seed, to replay a failure
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "game/program.h"
#include "platform/headless_host.h"
#include "services/keyboard.h"
#include "services/machine.h"

namespace {

namespace keys = brax::keys;

constexpr std::string_view kReplayPrompt = "Do you want to play Brax Volto 3D again?";
constexpr std::string_view kTimeOut = "You ran out of time and the space station blew up...";
constexpr std::string_view kWall = "WALL!";
constexpr std::string_view kCaught = "Vareza: Got you! HA HA, Wasted!";
constexpr std::string_view kCheater = "CHEATER!";
constexpr std::string_view kClosingNotice =
    "           ***  BETA    ***  BETA    ***  BETA    ***  BETA    ***";

// How often the feeder looks whether the keys have run out, in virtual seconds.
constexpr double kFeedSeconds = 0.25;
// A game lasts at most 150 passes; even with every pass waiting out long idle stretches and
// wall pauses it stays far below this. A game still running then has hung.
constexpr double kGameVirtualLimit = 4.0 * 3600.0;

long env_or(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

struct Totals {
    long games = 0, passes = 0, keys = 0, talks = 0, cheats = 0, walls = 0, time_outs = 0, hits = 0,
         catches = 0;
    double virtual_seconds = 0;
};

// Random key streams: movement runs, talks with typed lines of any length, cheat words,
// capitals, keys without characters, key-repeat storms, idle stretches and, now and then,
// the quit key. Lower-case y and n are left to the driver, which answers the replay prompt.
class KeyStream {
  public:
    explicit KeyStream(std::uint32_t seed) : rng_(seed) {}

    // Appends one burst of keys, after a random idle stretch from `from`; returns its end.
    double burst(brax::HeadlessHost& host, double from, long& count) {
        host_ = &host;
        count_ = &count;
        t_ = from + pick_idle();
        switch (pick(kinds_)) {
            case 0:
                moves();
                break;
            case 1:
                talk();
                break;
            case 2:
                cheat();
                break;
            case 3:
                capitals();
                break;
            case 4:
                no_character();
                break;
            case 5:
                storm();
                break;
            case 6:
                press("q");
                break;
        }
        return t_;
    }
    double answer(brax::HeadlessHost& host, double from, std::string key, long& count) {
        host_ = &host;
        count_ = &count;
        t_ = from;
        press(std::move(key));
        return t_;
    }
    std::mt19937& rng() { return rng_; }

  private:
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    std::size_t pick(std::discrete_distribution<std::size_t>& d) { return d(rng_); }
    double pick_idle() {
        // Mostly quick play; sometimes a long stretch in which the enemy walks on its own.
        int r = uniform(0, 99);
        if (r < 80) return uniform(1, 100) / 1000.0;
        if (r < 95) return uniform(1, 30) / 10.0;
        return uniform(3, 40);
    }
    void press(std::string key, double gap = 0.01) {
        t_ += gap;
        host_->key_at(t_, std::move(key));
        ++*count_;
    }
    char any_character() {
        char c;
        do c = static_cast<char>(uniform(1, 255));
        while (c == 'y' || c == 'n' || c == '\r');
        return c;
    }
    void moves() {
        static constexpr char kMoves[] = {'a', 'd', 'w', 'x'};
        for (int i = uniform(1, 40); i > 0; --i)
            press(std::string(1, kMoves[uniform(0, 3)]), uniform(1, 120) / 1000.0);
    }
    // A line of any length, far past the 255-character limit at times, with editing keys.
    void talk() {
        press("t");
        int length = uniform(0, 9) < 8 ? uniform(0, 40) : uniform(200, 600);
        for (int i = 0; i < length; ++i) {
            int r = uniform(0, 49);
            if (r == 0)
                press(keys::insert, 0.002);
            else if (r == 1)
                press(keys::left, 0.002);
            else if (r == 2)
                press(keys::right, 0.002);
            else if (r == 3)
                press(keys::backspace, 0.002);
            else
                press(std::string(1, any_character()), 0.002);
        }
        press(keys::enter);
    }
    void cheat() {
        static constexpr std::string_view kWords[] = {"yslyzqb", "bvzelk", "BVZELK",
                                                      "ciutmi",  "Ciutmi", "ciutmi!"};
        press("t");
        for (char c : kWords[uniform(0, 5)]) press(std::string(1, c), 0.002);
        press(keys::enter);
    }
    void capitals() {
        static constexpr char kCaps[] = {'A', 'D', 'W', 'X', 'T', 'Q', 'Y', 'N'};
        for (int i = uniform(1, 10); i > 0; --i) press(std::string(1, kCaps[uniform(0, 7)]));
    }
    void no_character() {
        static const std::string kKeys[] = {
            keys::up,     keys::down, keys::left,   keys::right,   keys::insert,
            keys::del,    keys::home, keys::end,    keys::page_up, keys::page_down,
            keys::escape, keys::tab,  std::string()};
        for (int i = uniform(1, 10); i > 0; --i) {
            if (uniform(0, 3) == 0)
                press(keys::function_key(uniform(1, 12)));
            else
                press(kKeys[uniform(0, 12)]);
        }
    }
    // A key held down: repeats far faster than the game takes them, overflowing the buffer.
    void storm() {
        static constexpr char kHeld[] = {'a', 'd', 'w', 'x', 't', 'A', '\b'};
        std::string key(1, kHeld[uniform(0, 6)]);
        for (int i = uniform(30, 300); i > 0; --i) press(key, 0.001);
        if (key == "t") press(keys::enter);
    }

    std::mt19937 rng_;
    std::discrete_distribution<std::size_t> kinds_{40, 12, 4, 6, 6, 6, 3};
    brax::HeadlessHost* host_ = nullptr;
    long* count_ = nullptr;
    double t_ = 0;
};

// Watches one run: checks the invariants after every pass, counts what happened, and keeps
// the key script fed, answering the replay prompt and the closing notice itself.
class SoakRun : public brax::Observer, public brax::GameEvents {
  public:
    SoakRun(std::uint32_t seed, int games, Totals& totals)
        : stream_(seed), games_wanted_(games), totals_(totals) {}

    // Plays the run; returns the games played. A "y" or "n" typed into a dropped line (the
    // cheat word "yslyzqb" after the game has ended) may answer the prompt before the driver.
    int play() {
        brax::HeadlessHost::Options options;
        std::mt19937& rng = stream_.rng();
        options.start = {static_cast<int>(rng() % 24), static_cast<int>(rng() % 60),
                         static_cast<int>(rng() % 60), static_cast<int>(rng() % 100)};
        options.until = kGameVirtualLimit * games_wanted_;
        brax::HeadlessHost host(options);
        brax::Machine m(host, this);
        host_ = &host;
        m_ = &m;
        feed(0.0);
        try {
            brax::main(m, *this);
        } catch (const brax::QuitRequested&) {
            ADD_FAILURE() << "the run did not end by virtual second " << host.now() << ", game "
                          << games_ + 1 << ", pass " << last_pass_;
        }
        EXPECT_GE(games_, 1);
        EXPECT_TRUE(closed_) << "the closing notice never came";
        totals_.virtual_seconds += host.now();
        return games_;
    }

    void on_text(int row, int col, int colour, std::string_view text) override {
        if (text == kWall && row == 8 && col == 72 && colour == 14) {
            ++walls_this_pass_;
            ++totals_.walls;
        } else if (text == kCheater) {
            ++totals_.cheats;
        } else if (text == kTimeOut) {
            ++totals_.time_outs;
        } else if (text == kCaught) {
            ++totals_.catches;
        } else if (text.starts_with("Vareza: ")) {
            ++totals_.talks;
        } else if (text == kReplayPrompt) {
            game_ended();
        } else if (text == kClosingNotice) {
            closed_ = true;
            // Any key ends the program; one without a character must do too.
            key_now(stream_.rng()() % 2 ? std::string(1, 'z') : keys::function_key(5));
        }
    }

    void on_weapon(brax::Weapon, bool hit) override { totals_.hits += hit ? 1 : 0; }

    void on_pass(int n, const brax::GameState& p) override {
        SCOPED_TRACE(::testing::Message() << "game " << games_ + 1 << " pass " << n);
        if (n == 1) expected_time_ = 150;
        EXPECT_EQ(n, last_pass_ + 1);
        last_pass_ = n;
        EXPECT_LE(n, 150);
        EXPECT_TRUE(p.ball_x >= 15 && p.ball_x <= 548) << p.ball_x;
        EXPECT_TRUE(p.ball_y >= 15 && p.ball_y <= 435) << p.ball_y;
        EXPECT_TRUE(p.enemy_x >= 15 && p.enemy_x <= 535) << p.enemy_x;
        EXPECT_TRUE(p.enemy_y >= 15 && p.enemy_y <= 432) << p.enemy_y;
        expected_time_ -= 1.0f + 5.0f * static_cast<float>(walls_this_pass_);
        EXPECT_EQ(p.time_left, expected_time_);
        expected_time_ = p.time_left;
        EXPECT_TRUE(p.game_over == 0.0f || p.game_over == 1.0f) << p.game_over;
        EXPECT_EQ(m_->screen.text_color(), 15);
        EXPECT_EQ(m_->screen.mode(), 12);
        walls_this_pass_ = 0;
        last_game_over_ = p.game_over;
        ++totals_.passes;
    }

  private:
    // The feeder: whenever the script has run dry, the next burst follows.
    void feed(double now) {
        if (!closed_ && host_->pending_keys() == 0)
            last_key_ = stream_.burst(*host_, std::max(now, last_key_), totals_.keys);
        host_->at_time(now + kFeedSeconds, [this, next = now + kFeedSeconds] { feed(next); });
    }
    void key_now(std::string key) {
        last_key_ =
            stream_.answer(*host_, std::max(host_->now(), last_key_), std::move(key), totals_.keys);
    }
    void game_ended() {
        EXPECT_EQ(last_game_over_, 1.0f) << "the game ended without game_over";
        EXPECT_GT(last_pass_, 0);
        ++games_;
        ++totals_.games;
        last_pass_ = 0;
        last_game_over_ = 0;
        // The keys still waiting are read and dropped by the prompt; the answer comes after.
        key_now(games_ < games_wanted_ ? "y" : "n");
    }

    KeyStream stream_;
    int games_wanted_;
    Totals& totals_;
    brax::HeadlessHost* host_ = nullptr;
    brax::Machine* m_ = nullptr;
    double last_key_ = 0;
    int games_ = 0;
    int last_pass_ = 0;
    int walls_this_pass_ = 0;
    float expected_time_ = 150;
    float last_game_over_ = 0;
    bool closed_ = false;
};

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own books; LeakSanitizer checks the heap there.
std::size_t heap_in_use() {
    return 0;
}
#else
std::size_t heap_in_use() {
    return mallinfo2().uordblks;
}
#endif

TEST(Soak, RandomKeyStreamsPlayWholeGames) {
    const long games = env_or("BRAX_SOAK_GAMES", 20);
    const auto seed = static_cast<std::uint32_t>(env_or("BRAX_SOAK_SEED", 1));
    const long only_run = env_or("BRAX_SOAK_RUN", -1);
    // Runs of 1 to 8 games: replays inside a run, and fresh machines between runs.
    constexpr long kWarmUpRuns = 3;
    Totals totals;
    std::size_t heap_after_warm_up = 0;
    auto start = std::chrono::steady_clock::now();
    long run = 0;
    for (long played = 0; played < games && !::testing::Test::HasFailure(); ++run) {
        std::uint32_t run_seed = seed * 1'000'003u + static_cast<std::uint32_t>(run);
        int in_run = static_cast<int>(run_seed % 8 + 1);
        if (only_run >= 0 && run != only_run) continue;
        SCOPED_TRACE(::testing::Message() << "BRAX_SOAK_SEED=" << seed << " BRAX_SOAK_RUN=" << run);
        played += SoakRun(run_seed, in_run, totals).play();
        if (only_run >= 0) break;
        if (run + 1 == kWarmUpRuns) heap_after_warm_up = heap_in_use();
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (only_run < 0) {
        EXPECT_GE(totals.games, games);
    }
    if (heap_after_warm_up > 0) {
        long growth = static_cast<long>(heap_in_use()) - static_cast<long>(heap_after_warm_up);
        EXPECT_LT(growth, 64 * 1024) << "heap grew by " << growth << " bytes over the runs";
        std::printf("soak heap: %zu bytes in use after warm-up, %zu at the end\n",
                    heap_after_warm_up, heap_in_use());
    }
    std::printf(
        "soak: %ld games in %ld runs, %ld passes, %ld keys, %ld talks, %ld cheats, %ld walls, "
        "%ld weapon hits, %ld catches, %ld time-outs, %.1f virtual hours in %.1f s\n",
        totals.games, run, totals.passes, totals.keys, totals.talks, totals.cheats, totals.walls,
        totals.hits, totals.catches, totals.time_outs, totals.virtual_seconds / 3600.0, wall);
}

}  // namespace
