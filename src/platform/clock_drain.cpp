// The note queue drained by the clock, a chunk of samples at a time.
#include "platform/clock_drain.h"

#include <algorithm>

namespace brax {

void ClockDrain::drain_to(NoteQueue& queue, std::int64_t target) {
    if (target <= done_) return;
    const auto count = static_cast<std::size_t>(target - done_);
    done_ = target;
    if (!sink_) {
        queue.skip(count);
        return;
    }
    constexpr std::size_t kChunk = 8192;
    scratch_.resize(std::min(kChunk, count));
    for (std::size_t done = 0; done < count; done += kChunk) {
        const std::size_t n = std::min(kChunk, count - done);
        queue.render(scratch_.data(), n);
        sink_(scratch_.data(), n);
    }
}

}  // namespace brax
