// Pause lengths in ticks, the time of day, how keys end a pause on the virtual clock, and
// the type-ahead buffer that keeps the keys typed meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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
