// The random generator: a 24-bit linear congruential state, seeded from the time of day.
#pragma once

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
int random_int(Random& random, int n);

}  // namespace brax
