// Pause lengths in ticks, the time of day, and how keys end a pause on the virtual clock.
#include <gtest/gtest.h>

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

}  // namespace
