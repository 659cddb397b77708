// Benchmarks of the note queue: synthesising and skipping one second of the opening's tune.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "services/melody.h"
#include "services/note_queue.h"

namespace {

constexpr int kRate = 48000;
constexpr std::size_t kBuffer = 1024;  // frames per audio callback

// A queue holding the opening's first tune, refilled whenever it runs dry.
void refill(brax::NoteQueue& queue) {
    if (!queue.idle()) return;
    brax::MelodyState state;
    for (const brax::ToneEntry& e : brax::parse_melody("MBO2T150ft230ct150cfgagfaf", state)) {
        queue.push(e);
    }
}

// One second of sound rendered in callback-sized buffers, as the audio device asks for it.
void BM_note_queue_render_second(benchmark::State& state) {
    brax::NoteQueue queue(kRate);
    std::vector<std::int16_t> out(kBuffer);
    for (auto _ : state) {
        for (std::size_t done = 0; done < kRate; done += kBuffer) {
            refill(queue);
            queue.render(out.data(), out.size());
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_note_queue_render_second)->Unit(benchmark::kMicrosecond);

// The headless clock moving one second on without recording: the queue only keeps time.
void BM_note_queue_skip_second(benchmark::State& state) {
    brax::NoteQueue queue(kRate);
    for (auto _ : state) {
        refill(queue);
        queue.skip(kRate);
        benchmark::DoNotOptimize(queue.size());
    }
}
BENCHMARK(BM_note_queue_skip_second);

}  // namespace
