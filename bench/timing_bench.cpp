// Timing held to the game's own clock: a one-second pause and an idle player's extra enemy
// turns, on the real host in wall time beside the headless host's virtual time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/player.h"
#include "platform/headless_host.h"
#include "services/clock.h"
#include "services/machine.h"
#include "wall_host.h"

namespace {

double wall_seconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// Watches an idle player's turn from inside the host: the poll that brings an extra turn
// goes through pump(), and a change of the random generator's state between two looks is an
// enemy turn, the only thing in player_turn that draws random numbers. (The idle polls in
// between are slept through and counted, not pumped: the unit tests hold each turn to its
// 101st poll.)
class TurnWatch : public brax::Host {
  public:
    TurnWatch(brax::Host& inner, int wanted) : inner_(inner), wanted_(wanted) {}

    void watch(brax::Machine& m) {
        m_ = &m;
        last_state_ = m.random.state();
    }

    void attach(brax::Screen& s, brax::Keyboard& k, brax::NoteQueue& q) override {
        inner_.attach(s, k, q);
    }
    void detach() override { inner_.detach(); }
    double now() override { return inner_.now(); }
    brax::TimeOfDay time_of_day() override { return inner_.time_of_day(); }
    void wait_until(double deadline, bool wake_on_key) override {
        inner_.wait_until(deadline, wake_on_key);
    }
    int sample_rate() const override { return inner_.sample_rate(); }

    void pump() override {
        inner_.pump();
        if (!m_ || m_->random.state() == last_state_) return;
        last_state_ = m_->random.state();
        turns.push_back({inner_.now(), wall_seconds()});
        // Enough turns seen: Q ends the player's turn at this very poll.
        if (static_cast<int>(turns.size()) == wanted_) m_->keyboard.key_down("q");
    }

    struct Turn {
        double time;  // host seconds at the first poll after the turn
        double wall;  // the wall clock then
    };
    std::vector<Turn> turns;

  private:
    brax::Host& inner_;
    brax::Machine* m_ = nullptr;
    int wanted_;
    std::uint32_t last_state_ = 0;
};

// One idle player_turn, ball and enemy in opposite corners so no weapon can reach the ball,
// ended by Q after `turns` extra enemy turns. Returns the turns as seen.
std::vector<TurnWatch::Turn> idle_turns(brax::Host& host, int turns) {
    TurnWatch watch(host, turns);
    brax::Machine m(watch);
    watch.watch(m);
    m.screen.set_mode(12);
    m.random.seed_random(1234.5f);
    float ball_x = 548, ball_y = 15, enemy_y = 432, enemy_x = 15, game_over = 0;
    brax::player_turn(m, brax::no_game_events(), ball_x, ball_y, enemy_y, enemy_x, game_over);
    return watch.turns;
}

constexpr int kIdleTurns = 9;

// The cadence of extra turns, on the headless host (virtual time, the cadence as chosen)
// and on the real host (wall time). The counters give whether the real host's turns came at
// the same moments of the run as headless (its clock is the run's own) and how far each
// interval strays in wall time from the same interval played headless.
void BM_idle_extra_turns(benchmark::State& state) {
    brax::HeadlessHost reference;
    std::vector<TurnWatch::Turn> chosen = idle_turns(reference, kIdleTurns);
    for (auto _ : state) {
        std::vector<TurnWatch::Turn> seen;
        double spent = 0;
        if (state.range(0) == 0) {
            brax::HeadlessHost host;
            double start = wall_seconds();
            seen = idle_turns(host, kIdleTurns);
            spent = wall_seconds() - start;
        } else {
            std::unique_ptr<brax::Host> host = bench::make_wall_host();
            double start = wall_seconds();
            seen = idle_turns(*host, kIdleTurns);
            spent = wall_seconds() - start;
        }
        state.SetIterationTime(spent);
        double worst = 0, total = 0;
        bool same_moments = seen.size() == chosen.size();
        // The first turn comes after the polls of a fresh call; from then on, one cycle each.
        for (std::size_t i = 1; i < seen.size() && i < chosen.size(); ++i) {
            same_moments = same_moments && seen[i].time == chosen[i].time;
            double real = state.range(0) == 0 ? seen[i].time - seen[i - 1].time
                                              : seen[i].wall - seen[i - 1].wall;
            double virt = chosen[i].time - chosen[i - 1].time;
            worst = std::max(worst, std::abs(real - virt));
            total += real;
        }
        state.counters["same_moments"] = same_moments ? 1 : 0;
        state.counters["interval_s"] = total / static_cast<double>(seen.size() - 1);
        state.counters["worst_stray_ms"] = worst * 1e3;
    }
}
BENCHMARK(BM_idle_extra_turns)
    ->ArgName("wall")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A one-second pause_seconds with no key: 18 ticks of the 18.2 Hz clock, 0.989 s.
void BM_pause_one_second(benchmark::State& state) {
    std::unique_ptr<brax::Host> host = bench::make_wall_host();
    brax::Machine m(*host);
    const double expected = brax::pause_ticks(1) / brax::kTicksPerSecond;
    double worst = 0;
    for (auto _ : state) {
        double start = wall_seconds();
        m.clock.pause_seconds(1);
        double spent = wall_seconds() - start;
        state.SetIterationTime(spent);
        worst = std::max(worst, std::abs(spent - expected));
    }
    state.counters["ticks"] = brax::pause_ticks(1);
    state.counters["expected_s"] = expected;
    state.counters["worst_error_ms"] = worst * 1e3;
}
BENCHMARK(BM_pause_one_second)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The sound device fed from the game's thread while the game does what it does with sound:
// the opening's two tunes (the second waiting for room in the queue behind the first), then
// a player's steps, each with its short tone. The counters give the device's underruns in
// the middle of a sound and the most it ever held waiting, which is how far ahead the
// game's thread keeps it.
void BM_window_sound(benchmark::State& state) {
    std::unique_ptr<brax::SdlHost> host = bench::make_wall_host(true);
    brax::Machine m(*host);
    for (auto _ : state) {
        double start = wall_seconds();
        m.speaker.play_tune("MBO2T150ft230ct150cfgagfaf");
        m.screen.set_mode(12);
        m.speaker.play_tune("MBo1t230cct150fgagfaft255fecefecef");
        for (int step = 0; step < 20; ++step) {
            m.clock.pace(0.1 + 0.02 * (step % 5));  // an enemy's turn and the player's polls
            m.speaker.play_tone(70, 0.5f);
        }
        while (!m.speaker.queue().idle()) m.clock.pace(0.05);
        m.clock.pace(0.2);  // the last fade-out reaches the device
        state.SetIterationTime(wall_seconds() - start);
    }
    brax::SdlAudio::Stats stats = host->audio_stats();
    state.counters["callbacks"] = static_cast<double>(stats.callbacks);
    state.counters["underruns"] = static_cast<double>(stats.underruns);
    state.counters["most_waiting_ms"] =
        1e3 * static_cast<double>(stats.most_waiting) / brax::SdlAudio::kSampleRate;
}
BENCHMARK(BM_window_sound)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
