// The random generator: a 24-bit linear congruential state, seeded from the time of day.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace brax {

class Random {
  public:
    static constexpr std::uint32_t kStartSeed = 0x050000;

    void seed_random(float value);
    float random_unit();
    std::uint32_t state() const { return seed_; }
    void set_state(std::uint32_t state) { seed_ = state & 0xFFFFFF; }

  private:
    std::uint32_t seed_ = kStartSeed;
};

// A whole number from 1 to n: the integer part of random_unit * n + 1, in single precision.
// For n = 2 and n = 4 the largest value, 1 - 2^-24, rounds up to exactly n + 1, and the
// draw gives n + 1: one state in 2^24 gives a number outside 1 to n, and the game keeps it.
int random_int(Random& random, int n);

// The entry numbered `number` (from 1) of a table looked up by a drawn number, or nullptr
// when the number lies outside the table (see random_int).
template <typename T, std::size_t N>
const T* drawn_entry(const std::array<T, N>& table, float number) {
    if (!(number >= 1.0f && number <= static_cast<float>(N))) return nullptr;
    return &table[static_cast<std::size_t>(number) - 1];
}

}  // namespace brax
