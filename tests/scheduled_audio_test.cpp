// The note queue played through an output that schedules chunks on its own clock: the
// chunks meet end to end and sound exactly what the queue renders, stay a little ahead of
// the clock, pick up after a stall, and stop when the queue falls silent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/scheduled_audio.h"
#include "services/note_queue.h"

namespace {

using brax::NoteQueue;
using brax::ScheduledAudio;

struct Chunk {
    double when;
    std::vector<float> samples;
};

struct Output {
    std::vector<Chunk> chunks;
    ScheduledAudio audio{[this](const float* s, std::size_t n, double when) {
        chunks.push_back({when, std::vector<float>(s, s + n)});
    }};
};

void queue_tones(NoteQueue& queue) {
    for (brax::ToneEntry tone : {brax::ToneEntry{440, 40}, {0, 10}, {523, 30}, {880, 25}}) {
        queue.push(tone);
    }
}

TEST(ScheduledAudio, ChunksMeetEndToEndAndSoundWhatTheQueueRenders) {
    NoteQueue queue, twin;
    queue_tones(queue);
    queue_tones(twin);
    Output out;
    // Looks at uneven moments, as waits end: some often, some nearly a lead apart.
    const double steps[] = {0.003, 0.017, 0.049, 0.001, 0.031, 0.005};
    double t = 5.0;
    for (int i = 0; i < 200; ++i) {
        out.audio.feed(queue, t);
        if (out.audio.playing()) {
            // Never more than the lead ahead, and never less than half of it after a look.
            const Chunk& last = out.chunks.back();
            const double end = last.when + static_cast<double>(last.samples.size()) / 44100;
            EXPECT_LE(end - t, ScheduledAudio::kLead + 1.0 / 44100) << "at " << t;
            EXPECT_GE(end - t, ScheduledAudio::kLead / 2) << "at " << t;
            EXPECT_LE(t + out.audio.next_feed(t), end - ScheduledAudio::kLead / 2 + 1e-9);
        }
        t += steps[i % 6];
    }
    ASSERT_FALSE(out.chunks.empty());
    EXPECT_FALSE(out.audio.playing()) << "the sound never stopped";
    EXPECT_DOUBLE_EQ(out.chunks.front().when, 5.0 + ScheduledAudio::kStartDelay);
    std::vector<float> played;
    for (std::size_t i = 0; i < out.chunks.size(); ++i) {
        const Chunk& c = out.chunks[i];
        if (i > 0) {
            const Chunk& before = out.chunks[i - 1];
            EXPECT_NEAR(before.when + static_cast<double>(before.samples.size()) / 44100, c.when,
                        1e-9)
                << "chunk " << i;
        }
        played.insert(played.end(), c.samples.begin(), c.samples.end());
    }
    std::vector<std::int16_t> expected(played.size());
    twin.render(expected.data(), expected.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(played[i], static_cast<float>(expected[i]) / 32768.0f) << "sample " << i;
    }
    // Every tone sounded and faded out before the output stopped.
    EXPECT_GE(played.size(), static_cast<std::size_t>(queue.samples_for(105)));
    EXPECT_EQ(played.back(), 0.0f);
    EXPECT_TRUE(queue.idle());
}

TEST(ScheduledAudio, AnIdleQueueSchedulesNothing) {
    NoteQueue queue;
    Output out;
    for (double t = 0; t < 2; t += 0.01) out.audio.feed(queue, t);
    EXPECT_TRUE(out.chunks.empty());
    EXPECT_GE(out.audio.next_feed(2.0), 3600.0);
}

TEST(ScheduledAudio, AfterAStallTheSoundGoesOnFromNow) {
    NoteQueue queue;
    queue.push({440, 2000});  // about five seconds
    Output out;
    out.audio.feed(queue, 1.0);
    out.audio.feed(queue, 1.06);
    const std::size_t before = out.chunks.size();
    out.audio.feed(queue, 3.0);  // two seconds without a look
    ASSERT_GT(out.chunks.size(), before);
    EXPECT_DOUBLE_EQ(out.chunks.back().when, 3.0 + ScheduledAudio::kStartDelay);
    // Stopped (the output went away), it starts afresh when fed again.
    out.audio.stop();
    EXPECT_FALSE(out.audio.playing());
    out.audio.feed(queue, 4.0);
    EXPECT_DOUBLE_EQ(out.chunks.back().when, 4.0 + ScheduledAudio::kStartDelay);
}

}  // namespace
