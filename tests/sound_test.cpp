// Melody strings, single tones and the note queue: entries, pitches, timing and the wave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless_host.h"
#include "platform/sample_ring.h"
#include "services/machine.h"
#include "services/melody.h"
#include "services/note_queue.h"

namespace {

using brax::ToneEntry;

constexpr std::string_view kFirstTune = "MBO2T150ft230ct150cfgagfaf";
constexpr std::string_view kSecondTune = "MBo1t230cct150fgagfaft255fecefecef";

std::vector<ToneEntry> parse(std::string_view text) {
    brax::MelodyState state;
    return brax::parse_melody(text, state);
}

bool same(const std::vector<ToneEntry>& a, const std::vector<ToneEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ToneEntry& x, const ToneEntry& y) {
                          return x.frequency == y.frequency && x.units == y.units;
                      });
}

struct ToneLog : brax::Observer {
    std::vector<ToneEntry> tones;
    void on_tone(int freq, int units) override { tones.push_back({freq, units}); }
};

// ---- Melodies ----

TEST(Melody, OpeningTunesQueueTheirEntries) {
    brax::MelodyState state;
    std::vector<ToneEntry> first = brax::parse_melody(kFirstTune, state);
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(state.mode, brax::SoundMode::background);
    EXPECT_EQ(state.octave, 2);
    EXPECT_EQ(state.tempo, 150);
    // f, then c at tempo 230, then the tempo-150 run c f g a g f a f.
    const int pitches[] = {349, 262, 262, 349, 392, 440, 392, 349, 440, 349};
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(first[2 * i].frequency, pitches[i]) << i;
        EXPECT_EQ(first[2 * i + 1].frequency, 0) << i;
        int units = i == 1 ? 104 : 160;
        EXPECT_EQ(first[2 * i].units, units * 7 / 8) << i;
        EXPECT_EQ(first[2 * i + 1].units, units / 8) << i;
    }

    std::vector<ToneEntry> second = brax::parse_melody(kSecondTune, state);
    ASSERT_EQ(second.size(), 36u);
    EXPECT_EQ(state.octave, 1);
    EXPECT_EQ(state.tempo, 255);
    EXPECT_EQ(second[0].frequency, 131);
    EXPECT_EQ(second[0].units, 91);
    EXPECT_EQ(second[1].units, 13);
    EXPECT_EQ(second[35].units, 94 / 8);
    EXPECT_EQ(second[34].frequency, 175);
    EXPECT_EQ(second[34].units, 82);
}

TEST(Melody, NoteFrequencies) {
    struct Case {
        int octave, semitone, hertz;
    };
    const Case cases[] = {
        {2, 0, 262},  {2, 5, 349}, {2, 7, 392}, {2, 9, 440},  {1, 0, 131},   {1, 4, 165},
        {1, 5, 175},  {1, 7, 196}, {1, 9, 220}, {6, 0, 4186}, {6, 11, 7902}, {6, 1, 4435},
        {5, 9, 3520}, {0, 0, 65},  {0, 9, 110}, {4, 9, 1760}, {3, 1, 554},   {0, 11, 123},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(brax::note_frequency(c.octave, c.semitone), c.hertz)
            << c.octave << " " << c.semitone;
    }
}

TEST(Melody, DurationsAndArticulation) {
    struct Case {
        std::string_view text;
        std::vector<ToneEntry> entries;
    };
    const Case cases[] = {
        {"T150C", {{1047, 140}, {0, 20}}},    // quarter at 150: 160 units
        {"T230C", {{1047, 91}, {0, 13}}},     // 104 units
        {"T255C", {{1047, 82}, {0, 11}}},     // 94 units
        {"C", {{1047, 175}, {0, 25}}},        // the start settings: octave 4, tempo 120
        {"MLT150C", {{1047, 160}}},           // legato: all of it sounds
        {"MST150C", {{1047, 120}, {0, 40}}},  // staccato: three quarters
        {"T150L8C", {{1047, 70}, {0, 10}}},   // eighth note
        {"T150C8D", {{1047, 70}, {0, 10}, {1175, 140}, {0, 20}}},  // own length, one note only
        {"T150C.", {{1047, 210}, {0, 30}}},                        // a dot adds half
        {"T150P4", {{0, 160}}},                                    // rest
        {"T150N0", {{0, 160}}},                                    // note number 0 rests too
        {"T150N58", {{1760, 140}, {0, 20}}},                       // note 58: A of octave 4
        {"T150C#", {{1109, 140}, {0, 20}}},
        {"T150D-", {{1109, 140}, {0, 20}}},
        {"T150O2>C<<C", {{523, 140}, {0, 20}, {131, 140}, {0, 20}}},
        {"T255L64C", {{1047, 4}, {0, 0}}},  // 5 units: 4 sound, the silent 0 is left out
        {"MLT255L64C", {{1047, 5}}},
    };
    for (const Case& c : cases) {
        std::vector<ToneEntry> expected;
        for (const ToneEntry& e : c.entries) {
            if (e.units > 0) expected.push_back(e);
        }
        std::vector<ToneEntry> got = parse(c.text);
        EXPECT_TRUE(same(got, expected)) << c.text << ": " << got.size() << " entries";
    }
}

TEST(Melody, CaseAndBlanksDoNotMatter) {
    EXPECT_TRUE(same(parse("o1c"), parse("O1C")));
    EXPECT_TRUE(same(parse(kSecondTune), parse("MBO1T230CCT150FGAGFAFT255FECEFECEF")));
    EXPECT_TRUE(same(parse("mb o 1 t 230 c c"), parse("MBO1T230CC")));
    EXPECT_TRUE(same(parse("ms t150 c\td"), parse("MST150CD")));
}

TEST(Melody, SettingsPersistBetweenStrings) {
    brax::MelodyState state;
    brax::parse_melody("MBO1T230ML", state);
    std::vector<ToneEntry> e = brax::parse_melody("C", state);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].frequency, 131);
    EXPECT_EQ(e[0].units, 104);
    EXPECT_EQ(state.mode, brax::SoundMode::background);
    brax::parse_melody("MF", state);
    EXPECT_EQ(state.mode, brax::SoundMode::foreground);
}

TEST(Melody, OutOfRangeValuesAreClampedOrSkipped) {
    struct Case {
        std::string_view text, same_as;
    };
    const Case cases[] = {
        {"O9C", "O6C"},
        {"T10C", "T32C"},
        {"T999C", "T255C"},
        {"L0C", "L1C"},
        {"L100C", "L64C"},
        {"C99", "C64"},
        {"O99999999999999999999C", "O6C"},
        {"N85C", "C"},
        {"OC", "C"},
        {"TXC", "C"},
        {"<<<<<<<<C", "O0C"},
        {">>>>>>>>C", "O6C"},
        {"H!@$%^&*()C;", "C"},
        {"MQC", "C"},
        {"P", ""},
        {"#-+.", ""},
        {"C..........", "C........"},
        {"O0C-", "O0C-"},
        {"O6B#", "O6B#"},
    };
    for (const Case& c : cases) EXPECT_TRUE(same(parse(c.text), parse(c.same_as))) << c.text;
    // Past the ends of the table a sharp or flat still gives a sensible pitch.
    EXPECT_EQ(parse("O0C-")[0].frequency, 62);
    EXPECT_EQ(parse("O6B#")[0].frequency, 8372);
}

TEST(Melody, ArbitraryBytesNeverHang) {
    std::string text;
    std::srand(7);
    for (int round = 0; round < 200; ++round) {
        text.clear();
        for (int i = 0; i < 64; ++i) text.push_back(static_cast<char>(std::rand() % 256));
        brax::MelodyState state;
        for (const ToneEntry& e : brax::parse_melody(text, state)) {
            ASSERT_GT(e.units, 0);
            ASSERT_GE(e.frequency, 0);
        }
        ASSERT_GE(state.tempo, 32);
        ASSERT_LE(state.tempo, 255);
        ASSERT_GE(state.octave, 0);
        ASSERT_LE(state.octave, 6);
    }
}

// ---- Tones and queueing on the virtual clock ----

class Sound : public ::testing::Test {
  protected:
    brax::HeadlessHost host;
    ToneLog log;
    brax::Machine m{host, &log};

    double seconds_of(const std::vector<ToneEntry>& entries, std::size_t count) const {
        std::int64_t samples = 0;
        for (std::size_t i = 0; i < count; ++i)
            samples += m.speaker.queue().samples_for(entries[i].units);
        return static_cast<double>(samples) / host.sample_rate();
    }
};

TEST_F(Sound, PlayToneRoundsTicksToUnits) {
    struct Case {
        float ticks;
        int units;  // 0: nothing queued
    };
    const Case cases[] = {{0.5f, 11},   {1.0f, 22},   {0.1f, 2},  {0.02f, 0},
                          {0.0227f, 0}, {0.0228f, 1}, {2.25f, 50}};
    m.speaker.play_tune("MB");
    for (const Case& c : cases) {
        log.tones.clear();
        m.speaker.play_tone(70, c.ticks);
        if (c.units == 0) {
            EXPECT_TRUE(log.tones.empty()) << c.ticks;
        } else {
            ASSERT_EQ(log.tones.size(), 1u) << c.ticks;
            EXPECT_EQ(log.tones[0].units, c.units) << c.ticks;
            EXPECT_EQ(log.tones[0].frequency, 70);
        }
    }
    EXPECT_EQ(host.now(), 0.0);  // background: nothing waited
}

TEST_F(Sound, DurationZeroStopsEverything) {
    m.speaker.play_tune(kFirstTune);
    ASSERT_EQ(m.speaker.queue().size(), 20u);
    m.speaker.play_tone(70, 0.0f);
    EXPECT_TRUE(m.speaker.queue().idle());
    EXPECT_EQ(m.speaker.queue().size(), 0u);
}

TEST_F(Sound, TinyDurationQueuesNothing) {
    m.speaker.play_tune("MB");
    m.speaker.play_tone(70, 0.01f);
    EXPECT_TRUE(m.speaker.queue().idle());
    EXPECT_TRUE(log.tones.empty());
}

TEST_F(Sound, ForegroundToneWaitsForEarlierSoundOnly) {
    ASSERT_EQ(m.speaker.melody().mode, brax::SoundMode::foreground);
    m.speaker.queue().push({440, 100});
    m.speaker.play_tone(70, 0.5f);
    double earlier = static_cast<double>(m.speaker.queue().samples_for(100)) / host.sample_rate();
    EXPECT_NEAR(host.now(), earlier, 5e-5);
    EXPECT_EQ(m.speaker.queue().size(), 1u);  // its own tone is left playing
    // Nothing queued: a foreground tone returns at once.
    m.speaker.play_tone(70, 0.0f);
    double before = host.now();
    m.speaker.play_tone(70, 0.5f);
    EXPECT_EQ(host.now(), before);
}

TEST_F(Sound, ForegroundTuneWaitsUntilPlayedOut) {
    std::vector<ToneEntry> entries = parse("T150CDE");
    m.speaker.play_tune("T150CDE");
    EXPECT_NEAR(host.now(), seconds_of(entries, entries.size()), 5e-5);
    EXPECT_TRUE(m.speaker.queue().idle());
}

TEST_F(Sound, FirstOpeningTuneReturnsAtOnce) {
    m.speaker.play_tune(kFirstTune);
    EXPECT_EQ(host.now(), 0.0);
    EXPECT_EQ(m.speaker.queue().size(), 20u);
    EXPECT_EQ(log.tones.size(), 20u);
}

TEST_F(Sound, SecondOpeningTuneWaitsForRoom) {
    brax::MelodyState copy;
    std::vector<ToneEntry> first = brax::parse_melody(kFirstTune, copy);
    m.speaker.play_tune(kFirstTune);
    m.speaker.play_tune(kSecondTune);
    // 18 of the second tune's entries fit at once; each of the other 18 waits until the
    // sounding entry of the first tune ends, so the call returns as the 18th one ends.
    double expected = seconds_of(first, 18);
    EXPECT_NEAR(host.now(), expected, 5e-5);
    EXPECT_GT(host.now(), 3.5);
    EXPECT_LT(host.now(), 3.6);
    EXPECT_EQ(m.speaker.queue().size(), 38u);
    EXPECT_EQ(log.tones.size(), 56u);
}

TEST_F(Sound, ToneAfterAMelodySoundsAfterIt) {
    m.speaker.play_tune(kFirstTune);
    m.speaker.play_tone(70, 0.5f);
    EXPECT_EQ(host.now(), 0.0);
    ASSERT_EQ(m.speaker.queue().size(), 21u);
    // The tone starts only when the melody has played out, and the queue empties after it.
    brax::MelodyState copy;
    double melody = seconds_of(brax::parse_melody(kFirstTune, copy), 20);
    double tone = static_cast<double>(m.speaker.queue().samples_for(11)) / host.sample_rate();
    EXPECT_NEAR(m.speaker.queue().seconds_until_idle(), melody + tone, 1e-4);
    host.wait_until(melody + 1e-4, false);
    EXPECT_EQ(m.speaker.queue().size(), 1u);
    host.wait_until(melody + tone + 1e-4, false);
    EXPECT_TRUE(m.speaker.queue().idle());
}

// ---- The queue and the wave ----

TEST(NoteQueue, CapacityAndClear) {
    brax::NoteQueue q(48000);
    for (std::size_t i = 0; i < brax::NoteQueue::kCapacity; ++i) ASSERT_TRUE(q.push({440, 10}));
    EXPECT_TRUE(q.full());
    EXPECT_FALSE(q.push({440, 10}));
    EXPECT_EQ(q.size(), 38u);
    q.clear();
    EXPECT_TRUE(q.idle());
    EXPECT_FALSE(q.full());
    EXPECT_EQ(q.seconds_until_idle(), 0.0);
    EXPECT_EQ(q.seconds_until_room(), 0.0);
}

TEST(NoteQueue, SamplesForRoundsToTheNearestSample) {
    brax::NoteQueue q(44100);
    EXPECT_EQ(q.samples_for(0), 0);
    EXPECT_EQ(q.samples_for(1), 114);      // 113.54
    EXPECT_EQ(q.samples_for(11), 1249);    // 1248.97
    EXPECT_EQ(q.samples_for(160), 18167);  // 18166.84
    EXPECT_EQ(q.samples_for(3884), 441000);
    brax::NoteQueue r(48000);
    EXPECT_EQ(r.samples_for(160), 19773);  // 19773.43
}

TEST(NoteQueue, EntryLastsItsExactSampleCount) {
    for (bool rendering : {true, false}) {
        brax::NoteQueue q(44100);
        q.push({440, 11});
        q.push({0, 7});
        q.push({880, 3});
        std::vector<std::int16_t> buf(100000);
        auto advance = [&](std::size_t n) {
            if (rendering) {
                q.render(buf.data(), n);
            } else {
                q.skip(n);
            }
        };
        std::int64_t ends[] = {q.samples_for(11), q.samples_for(11) + q.samples_for(7),
                               q.samples_for(11) + q.samples_for(7) + q.samples_for(3)};
        std::int64_t at = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            advance(static_cast<std::size_t>(ends[i] - 1 - at));
            EXPECT_EQ(q.size(), 3 - i) << rendering << " " << i;
            EXPECT_NEAR(q.seconds_until_room(), 1.5 / 44100, 1e-9);
            advance(1);
            EXPECT_EQ(q.size(), 2 - i) << rendering << " " << i;
            at = ends[i];
        }
        EXPECT_TRUE(q.idle());
    }
}

TEST(NoteQueue, SquareWaveOfTheRightPeriodAndLevel) {
    // 441 Hz at 44100 Hz: one period is 100 samples, half of it positive.
    brax::NoteQueue q(44100);
    q.push({441, 388});  // one second, less 0.4 units
    std::vector<std::int16_t> buf(44100);
    q.render(buf.data(), buf.size());
    std::vector<std::size_t> rises;
    int peak = 0;
    long long sum = 0;
    for (std::size_t i = 1000; i < 40000; ++i) {
        if (buf[i - 1] < 0 && buf[i] >= 0) rises.push_back(i);
        peak = std::max(peak, std::abs(static_cast<int>(buf[i])));
        sum += buf[i];
    }
    ASSERT_GT(rises.size(), 300u);
    for (std::size_t i = 1; i < rises.size(); ++i) ASSERT_EQ(rises[i] - rises[i - 1], 100u);
    // A quarter of full scale, and no more even at the edges.
    EXPECT_GE(peak, 8000);
    EXPECT_LE(peak, 8192);
    // Flat tops between the edges: a square wave, not a sine.
    EXPECT_GE(std::abs(buf[rises[0] + 25]), 8000);
    EXPECT_NEAR(static_cast<double>(sum) / 39000.0, 0.0, 100.0);
}

// The volume scales the wave and nothing else: the default is the level above sample for
// sample, and every level keeps the wave's shape and timing.
TEST(NoteQueue, VolumeScalesTheLevel) {
    auto render = [](std::optional<int> volume) {
        brax::NoteQueue q(44100);
        if (volume) q.set_volume(*volume);
        q.push({441, 100});
        q.push({0, 10});
        q.push({1000, 50});
        std::vector<std::int16_t> buf(20000);
        q.render(buf.data(), buf.size());
        return buf;
    };
    const std::vector<std::int16_t> plain = render(std::nullopt);
    EXPECT_EQ(render(brax::kDefaultVolume), plain);
    EXPECT_EQ(render(0), std::vector<std::int16_t>(plain.size(), 0));
    struct Case {
        int volume;
        int peak_min, peak_max;
    };
    const Case cases[] = {{1, 320, 328}, {25, 8000, 8192}, {50, 16000, 16384}, {100, 32000, 32767}};
    for (const Case& c : cases) {
        std::vector<std::int16_t> buf = render(c.volume);
        int peak = 0;
        for (std::size_t i = 0; i < buf.size(); ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(buf[i])));
            // The same sign wherever the wave is clear of zero: a louder wave is the same wave.
            if (std::abs(plain[i]) < 400) continue;
            ASSERT_EQ(buf[i] > 0, plain[i] > 0) << c.volume << " at " << i;
        }
        EXPECT_GE(peak, c.peak_min) << c.volume;
        EXPECT_LE(peak, c.peak_max) << c.volume;
    }
}

TEST(NoteQueue, EdgesRampAndRestsAreSilent) {
    brax::NoteQueue q(48000);
    q.push({500, 39});  // about 0.1 s
    q.push({0, 39});
    std::vector<std::int16_t> buf(static_cast<std::size_t>(q.samples_for(39) * 2 + 480));
    q.render(buf.data(), buf.size());
    // The first sample is near zero: the tone fades in over about 1.5 ms.
    EXPECT_LT(std::abs(buf[0]), 200);
    EXPECT_GE(std::abs(buf[120]), 7900);  // mid-way through the second period
    std::int64_t end = q.samples_for(39);
    // Fades out within 2 ms of the rest starting, then stays exactly at zero.
    std::int64_t after = end + 96;
    for (std::int64_t i = after; i < static_cast<std::int64_t>(buf.size()); ++i) {
        ASSERT_EQ(buf[static_cast<std::size_t>(i)], 0) << i;
    }
    // No jump between neighbouring samples bigger than one full edge of the wave.
    for (std::size_t i = 1; i < buf.size(); ++i) {
        ASSERT_LE(std::abs(buf[i] - buf[i - 1]), 2 * 8192 + 1) << i;
    }
}

TEST(NoteQueue, SkipKeepsTheSameTimingAsRender) {
    brax::MelodyState state;
    std::vector<ToneEntry> entries = brax::parse_melody(kFirstTune, state);
    brax::NoteQueue rendered(44100), skipped(44100);
    for (const ToneEntry& e : entries) {
        rendered.push(e);
        skipped.push(e);
    }
    std::vector<std::int16_t> buf(997);
    for (int step = 0; step < 400; ++step) {
        rendered.render(buf.data(), buf.size());
        skipped.skip(buf.size());
        ASSERT_EQ(rendered.size(), skipped.size()) << step;
        ASSERT_EQ(rendered.seconds_until_idle(), skipped.seconds_until_idle()) << step;
    }
    EXPECT_TRUE(skipped.idle());
}

// The window plays the queue twice: for the run, on its clock, and for the sound device, a
// copy rendered ahead. Rendered in any chunks, a copy made at any moment gives exactly the
// samples the queue gives from there; and the copy falls silent when the queue does, its
// last tone faded out.
TEST(NoteQueue, ACopyPlaysOnAsTheQueueDoesInAnyChunks) {
    brax::MelodyState state;
    brax::NoteQueue queue(44100);
    queue.set_volume(60);
    for (const ToneEntry& e : brax::parse_melody("MBT200O3CDPEFL16GA", state)) queue.push(e);
    const std::size_t chunks[] = {1, 997, 64, 4096, 3, 1500};
    std::vector<std::int16_t> a(4096), b(4096);
    int copies = 0;
    for (std::size_t round = 0; !queue.idle() || round < 3; ++round) {
        brax::NoteQueue copy;
        copy.assign(queue);
        ++copies;
        EXPECT_EQ(copy.version(), queue.version());
        EXPECT_EQ(copy.samples_until_silent(), queue.samples_until_silent());
        const std::size_t n = chunks[round % std::size(chunks)];
        queue.render(a.data(), n);
        for (std::size_t done = 0; done < n; done += 7) {
            copy.render(b.data() + done, std::min<std::size_t>(7, n - done));
        }
        ASSERT_TRUE(std::equal(a.begin(), a.begin() + static_cast<long>(n), b.begin())) << round;
    }
    EXPECT_GT(copies, 20);
    // Idle, the fade-out of the last tone is all that is left to sound, and then nothing.
    std::int64_t left = queue.samples_until_silent();
    EXPECT_LT(left, 100);
    std::vector<std::int16_t> tail(static_cast<std::size_t>(left) + 500);
    queue.render(tail.data(), tail.size());
    for (std::size_t i = static_cast<std::size_t>(left); i < tail.size(); ++i)
        ASSERT_EQ(tail[i], 0);
    EXPECT_EQ(queue.samples_until_silent(), 0);
    const std::uint64_t before = queue.version();
    queue.push({440, 10});
    queue.clear();
    queue.set_volume(10);
    EXPECT_EQ(queue.version(), before + 3);
}

// The ring between the game's thread and the audio callback: after running dry it waits to
// be primed, or for the end of a sound; running dry at a sound's end is no underrun, in its
// middle it is; a full ring takes no more.
TEST(SampleRing, PrimesPlaysAndCountsUnderruns) {
    struct Step {
        const char* what;
        std::size_t push;      // samples pushed (numbered on from the last)
        bool end;              // then marked as the end of a sound
        std::size_t pop;       // then asked for
        std::size_t taken;     // pushed samples the pop returned
        std::size_t underrun;  // what pop reports
    };
    const Step steps[] = {
        {"too little to start on", 100, false, 64, 0, 0},
        {"primed at 128", 100, false, 64, 64, 0},
        {"plays on below the prime", 0, false, 64, 64, 0},
        {"runs short in a sound: an underrun", 0, false, 100, 72, 28},
        {"waits to be primed again", 50, false, 64, 0, 0},
        {"a sound's end starts it at once", 10, true, 64, 60, 0},
        {"dry at the end: no underrun", 0, false, 64, 0, 0},
        {"fills to capacity and no further", 600, false, 0, 0, 0},
        {"plays what it holds", 0, false, 512, 512, 0},
    };
    brax::SampleRing ring(500, 128);  // 512 slots
    EXPECT_EQ(ring.capacity(), 512u);
    std::int16_t next_in = 1, next_out = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        std::vector<std::int16_t> in(s.push);
        for (std::int16_t& v : in) v = next_in++;
        const std::size_t before = ring.fill();
        const std::size_t pushed = ring.push(in.data(), in.size());
        EXPECT_EQ(pushed, std::min(s.push, ring.capacity() - before));
        next_in = static_cast<std::int16_t>(next_in - (s.push - pushed));
        if (s.end) ring.mark_end();
        std::vector<std::int16_t> out(s.pop, -1);
        EXPECT_EQ(ring.pop(out.data(), out.size()), s.underrun);
        for (std::size_t i = 0; i < s.pop; ++i) {
            ASSERT_EQ(out[i], i < s.taken ? next_out++ : 0) << i;
        }
    }
    EXPECT_EQ(ring.fill(), 0u);
}

TEST(NoteQueue, ZeroLengthEntryDoesNotHang) {
    brax::NoteQueue q(44100);
    EXPECT_TRUE(q.push({440, 0}));
    EXPECT_TRUE(q.idle());
    q.push({440, -5});
    q.push({440, 1});
    std::int16_t buf[200];
    q.render(buf, 200);
    EXPECT_TRUE(q.idle());
}

TEST(NoteQueue, ToneAboveHalfTheRateIsSilent) {
    brax::NoteQueue q(44100);
    q.push({32767, 10});
    std::vector<std::int16_t> buf(1000);
    q.render(buf.data(), buf.size());
    for (std::int16_t s : buf) ASSERT_EQ(s, 0);
}

TEST(NoteQueue, HeadlessHostRecordsTheWave) {
    brax::HeadlessHost::Options options;
    options.record_audio = true;
    brax::HeadlessHost host(options);
    brax::Machine m(host);
    m.speaker.play_tune("MBT150O2A");
    m.clock.pace(1.0);
    const std::vector<std::int16_t>& audio = host.audio();
    ASSERT_EQ(audio.size(), 44100u);
    std::int64_t end = m.speaker.queue().samples_for(140);
    // 440 Hz sounds until the tone ends: about 100.2 samples a period.
    int rises = 0;
    for (std::int64_t i = 1; i < end; ++i) {
        if (audio[static_cast<std::size_t>(i - 1)] < 0 && audio[static_cast<std::size_t>(i)] >= 0)
            ++rises;
    }
    EXPECT_NEAR(rises, 440.0 * static_cast<double>(end) / 44100.0, 1.0);
    EXPECT_EQ(audio[static_cast<std::size_t>(end + 200)], 0);
}

}  // namespace
