// Pause lengths in ticks, the time of day, how keys end a pause on the virtual clock, and
// the type-ahead buffer that keeps the keys typed meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/headless_host.h"
#include "services/clock.h"
#include "services/machine.h"

namespace {

TEST(Clock, PauseTicks) {
    struct Case {
        int seconds, ticks;
    };
    const Case cases[] = {{1, 18},  {2, 36},  {3, 55},  {4, 73},   {5, 91},   {6, 109},
                          {7, 127}, {8, 146}, {9, 164}, {10, 182}, {13, 237}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(brax::pause_ticks(c.seconds), c.ticks) << c.seconds;
}

TEST(Clock, SecondsSinceMidnight) {
    struct Case {
        brax::TimeOfDay time;
        float expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0.0f},          {{12, 0, 0, 0}, 43200.0f}, {{12, 34, 56, 78}, 45296.78f},
        {{23, 59, 59, 99}, 86399.99f}, {{0, 0, 0, 5}, 0.05f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(brax::seconds_since_midnight(c.time), c.expected) << c.expected;
    }
}

TEST(Clock, MachineReadsTheHostsTimeOfDay) {
    brax::HeadlessHost::Options options;
    options.start = {8, 30, 15, 25};
    brax::HeadlessHost host(options);
    brax::Machine m(host);
    EXPECT_EQ(m.clock.seconds_since_midnight(), 30615.25f);
    m.clock.pause_seconds(2);  // 36 ticks: 1.978 s, so 1.97 s of hundredths have passed
    EXPECT_EQ(m.clock.seconds_since_midnight(), 30617.22f);
}

class Pause : public ::testing::Test {
  protected:
    brax::HeadlessHost host;
    brax::Machine m{host};
};

TEST_F(Pause, RunsItsTicksWithoutKeys) {
    m.clock.pause_seconds(1);
    EXPECT_NEAR(host.now(), 18 / 18.2, 1e-6);
    m.clock.pause_seconds(2);
    EXPECT_NEAR(host.now(), 54 / 18.2, 1e-6);
}

TEST_F(Pause, KeyGoingDownEndsItAndStaysInTheBuffer) {
    host.key_at(0.4, "a");
    m.clock.pause_seconds(1);
    EXPECT_NEAR(host.now(), 0.4, 1e-6);
    EXPECT_EQ(m.keyboard.poll_key(), "a");
    EXPECT_EQ(m.keyboard.poll_key(), "");
}

TEST_F(Pause, KeyTypedBeforeDoesNotShortenIt) {
    // Typed at the instant the pause begins, before anything has read the keyboard.
    host.key_at(0.0, "q");
    m.clock.pause_seconds(1);
    EXPECT_NEAR(host.now(), 18 / 18.2, 1e-6);
    EXPECT_EQ(m.keyboard.poll_key(), "q");
}

TEST_F(Pause, OnlyTheFirstNewKeyCounts) {
    host.key_at(0.0, "q");
    host.key_at(0.5, "w");
    host.key_at(0.6, "e");
    m.clock.pause_seconds(2);
    EXPECT_NEAR(host.now(), 0.5, 1e-6);
    EXPECT_EQ(m.keyboard.poll_key(), "q");
    EXPECT_EQ(m.keyboard.poll_key(), "w");
    EXPECT_EQ(m.keyboard.poll_key(), "");  // "e" has not gone down yet
}

TEST_F(Pause, ModifierEndsItWithoutTypingAnything) {
    host.key_at(0.25, "");
    m.clock.pause_seconds(2);
    EXPECT_NEAR(host.now(), 0.25, 1e-6);
    EXPECT_EQ(m.keyboard.poll_key(), "");
}

TEST_F(Pause, KeyAfterTheEndWaitsForTheNextPause) {
    host.key_at(1.5, "d");
    m.clock.pause_seconds(1);
    EXPECT_NEAR(host.now(), 18 / 18.2, 1e-6);
    EXPECT_EQ(m.keyboard.poll_key(), "");
    m.clock.pause_seconds(1);
    EXPECT_NEAR(host.now(), 1.5, 1e-6);
    EXPECT_EQ(m.keyboard.poll_key(), "d");
}

// Keys typed during a pause wait in the buffer up to its capacity; the ones beyond it are
// lost, counted, and still end the pause.
TEST_F(Pause, TypeAheadKeepsTheFirstKeysUpToTheCapacity) {
    const std::size_t capacity = brax::Keyboard::kCapacity;
    struct Case {
        const char* what;
        std::size_t typed;
    };
    const Case cases[] = {
        {"one short of full", capacity - 1},
        {"exactly full", capacity},
        {"one too many", capacity + 1},
        {"many too many", capacity + 40},
    };
    for (const Case& c : cases) {
        brax::HeadlessHost h;
        brax::Machine machine(h);
        // Distinct printable keys, so no key is taken for a repeat of the one before.
        for (std::size_t i = 0; i < c.typed; ++i) {
            h.key_at(0.1 + 0.001 * static_cast<double>(i),
                     std::string(1, static_cast<char>('!' + i % 94)));
        }
        machine.clock.pause_seconds(1);
        EXPECT_NEAR(h.now(), 0.1, 1e-6) << c.what;  // the first key ended the pause
        h.wait_until(1.0, false);                   // every key has gone down
        const std::size_t kept = std::min(c.typed, capacity);
        EXPECT_EQ(machine.keyboard.size(), kept) << c.what;
        EXPECT_EQ(machine.keyboard.dropped(), c.typed - kept) << c.what;
        EXPECT_EQ(machine.keyboard.key_downs(), c.typed) << c.what;
        for (std::size_t i = 0; i < kept; ++i) {
            ASSERT_EQ(machine.keyboard.poll_key(), std::string(1, static_cast<char>('!' + i % 94)))
                << c.what << ", key " << i;
        }
        EXPECT_EQ(machine.keyboard.poll_key(), "") << c.what;
        // Emptied, the buffer takes keys again.
        h.key_at(1.5, "z");
        h.wait_until(2.0, false);
        EXPECT_EQ(machine.keyboard.poll_key(), "z") << c.what;
    }
}

}  // namespace

// pace_until_key sleeps through a run of paces at once. It must end exactly where the paces
// one by one would have noticed the key: after the first step at whose end a key has gone
// down, on the same deadline, with the same keys in the buffer and the schedule continuing
// from there.
struct PaceRunCase {
    const char* what;
    bool continuing;  // a pace just before sets up a schedule to continue
    double behind;    // seconds the clock has moved on since that pace (a late start)
    int key_step;     // the key goes down around the end of this step (0: no key)
    int offset_us;    // ... this many microseconds from that end
    const char* key;  // "" for a modifier
    int want_steps;   // where it ends
};

void PrintTo(const PaceRunCase& c, std::ostream* os) {
    *os << c.what;
}

class PaceUntilKey : public ::testing::TestWithParam<PaceRunCase> {};

constexpr double kStep = 0.005;
constexpr int kSteps = 40;

struct PaceRun {
    int steps;
    double end;        // host time after the call
    double next_end;   // host time after one more pace: the schedule carried on
    std::string keys;  // what the buffer holds then
    std::uint64_t downs;
};

// Runs the case's set-up, then `run` on a machine of its own, with the key where asked.
template <typename Run>
PaceRun pace_run(const PaceRunCase& c, const std::vector<double>& ends, Run run) {
    brax::HeadlessHost host;
    brax::Machine m(host);
    if (c.key_step > 0) {
        const double at = ends[static_cast<std::size_t>(c.key_step - 1)] + c.offset_us * 1e-6;
        host.key_at(at, c.key);
        host.key_at(at + 0.0123, "later");  // a second key, long after, never reached here
    }
    if (c.continuing) m.clock.pace(kStep);
    if (c.behind > 0) host.wait_until(host.now() + c.behind, false);
    PaceRun r;
    r.steps = run(m);
    r.end = host.now();
    m.clock.pace(kStep);
    r.next_end = host.now();
    for (std::string k = m.keyboard.poll_key(); !k.empty(); k = m.keyboard.poll_key()) r.keys += k;
    r.downs = m.keyboard.key_downs();
    return r;
}

// The paces one by one, looking for a key after each.
int paces_one_by_one(brax::Machine& m) {
    const std::uint64_t downs = m.keyboard.key_downs();
    int taken = 0;
    do {
        m.clock.pace(kStep);
        ++taken;
    } while (taken < kSteps && m.keyboard.key_downs() == downs);
    return taken;
}

TEST_P(PaceUntilKey, EndsOnTheStepThatPacesOneByOneEndOn) {
    const PaceRunCase& c = GetParam();
    // Where each step ends without keys, as the one-by-one paces reach them.
    std::vector<double> ends;
    {
        brax::HeadlessHost host;
        brax::Machine m(host);
        if (c.continuing) m.clock.pace(kStep);
        if (c.behind > 0) host.wait_until(host.now() + c.behind, false);
        for (int i = 0; i < kSteps; ++i) {
            m.clock.pace(kStep);
            ends.push_back(host.now());
        }
    }
    const PaceRun want = pace_run(c, ends, paces_one_by_one);
    const PaceRun got =
        pace_run(c, ends, [](brax::Machine& m) { return m.clock.pace_until_key(kStep, kSteps); });
    EXPECT_EQ(got.steps, want.steps);
    EXPECT_EQ(got.end, want.end);
    EXPECT_EQ(got.next_end, want.next_end);
    EXPECT_EQ(got.keys, want.keys);
    EXPECT_EQ(got.downs, want.downs);
    EXPECT_EQ(got.steps, c.want_steps);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PaceUntilKey,
    testing::Values(PaceRunCase{"no key: every step", true, 0, 0, 0, "a", kSteps},
                    PaceRunCase{"key on the microsecond a step ends", true, 0, 7, 0, "a", 7},
                    PaceRunCase{"key a microsecond before a step ends", true, 0, 7, -1, "a", 7},
                    PaceRunCase{"key a microsecond after a step ends", true, 0, 7, 1, "a", 8},
                    PaceRunCase{"key in the middle of a step", true, 0, 12, -2500, "a", 12},
                    PaceRunCase{"key during the first step", true, 0, 1, -10, "a", 1},
                    PaceRunCase{"key as the last step ends", true, 0, kSteps, 0, "a", kSteps},
                    PaceRunCase{"key just after the last step", true, 0, kSteps, 1, "a", kSteps},
                    PaceRunCase{"a modifier wakes it too", true, 0, 20, -1, "", 20},
                    PaceRunCase{"a fresh schedule from now", false, 0, 9, 0, "a", 9},
                    PaceRunCase{"a fresh schedule after a long wait", true, 0.2, 9, 1, "a", 10},
                    // 30 ms late: the first six steps' deadlines have passed, and they end at once.
                    PaceRunCase{"late: the first steps lie in the past", true, 0.03, 8, 0, "a", 8},
                    PaceRunCase{"late, key just after the late start", true, 0.03, 1, 1, "a", 7}));
