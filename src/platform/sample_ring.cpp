// The lock-free ring between the game's thread and the audio callback.
#include "platform/sample_ring.h"

#include <algorithm>
#include <bit>

namespace brax {

// Passes samples from one writer thread to one reader through a power-of-two array, whose slots
// are found by masking two running counters. push stores written_ after filling its slots and pop
// stores read_ after emptying them, so neither touches slots the other is using. prime is cut to
// the ring's size, since a fuller ring could never come.
SampleRing::SampleRing(std::size_t capacity, std::size_t prime)
    : slots_(std::bit_ceil(std::max<std::size_t>(capacity, 2))),
      mask_(slots_.size() - 1),
      prime_(std::min(prime, slots_.size())) {}

std::size_t SampleRing::fill() const {
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
}

std::size_t SampleRing::push(const std::int16_t* samples, std::size_t count) {
    const std::size_t w = written_.load(std::memory_order_relaxed);
    const std::size_t r = read_.load(std::memory_order_acquire);
    const std::size_t n = std::min(count, slots_.size() - (w - r));
    for (std::size_t i = 0; i < n; ++i) slots_[(w + i) & mask_] = samples[i];
    written_.store(w + n, std::memory_order_release);
    return n;
}

void SampleRing::mark_end() {
    end_.store(written_.load(std::memory_order_relaxed), std::memory_order_release);
}

std::size_t SampleRing::pop(std::int16_t* out, std::size_t count) {
    const std::size_t r = read_.load(std::memory_order_relaxed);
    const std::size_t w = written_.load(std::memory_order_acquire);
    const std::size_t end = end_.load(std::memory_order_acquire);
    const std::size_t available = w - r;
    if (!primed_) {
        // With prime_ at 1024, 300 waiting samples are held back unless the end mark stands at w.
        if (available < prime_ && (available == 0 || end != w)) {
            std::fill(out, out + count, std::int16_t{0});
            return 0;
        }
        primed_ = true;
    }
    const std::size_t n = std::min(count, available);
    for (std::size_t i = 0; i < n; ++i) out[i] = slots_[(r + i) & mask_];
    std::fill(out + n, out + count, std::int16_t{0});
    read_.store(r + n, std::memory_order_release);
    if (n == count) return 0;
    primed_ = false;
    // Asked for 1024 with 300 left, this returns 724, or 0 at the marked end.
    return r + n == end ? 0 : count - n;
}

}  // namespace brax
