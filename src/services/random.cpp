// The random generator and its seeding from a single-precision value.
#include "services/random.h"

#include <cstring>

namespace brax {

void Random::seed_random(float value) {
    double wide = value;
    std::uint64_t bits;
    std::memcpy(&bits, &wide, sizeof bits);
    auto w2 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
    auto w3 = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
    // The old state's low byte survives, so equal values can seed different sequences.
    seed_ = (seed_ & 0xFF) | ((w2 ^ w3) << 8);
}

float Random::random_unit() {
    // Unsigned wrapping at 2^32 leaves the low 24 bits exact.
    seed_ = (seed_ * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFF;
    // A 24-bit state fits a float exactly, so the result stays below 1.
    return static_cast<float>(seed_) / 16777216.0f;
}

int random_int(Random& random, int n) {
    return static_cast<int>(random.random_unit() * static_cast<float>(n) + 1.0f);
}

}  // namespace brax
