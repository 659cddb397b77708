// The random generator's published sequence, its seeding and the 1-to-n helper.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string_view>

#include "services/random.h"

namespace {

constexpr float kScale = 16777216.0f;  // 2^24

TEST(Random, FirstValuesFromTheStartState) {
    brax::Random r;
    EXPECT_EQ(r.state(), 327680u);
    EXPECT_EQ(r.random_unit(), 11837123.0f / kScale);
    EXPECT_EQ(r.random_unit(), 8949370.0f / kScale);
    EXPECT_EQ(r.random_unit(), 9722709.0f / kScale);
    EXPECT_EQ(r.state(), 9722709u);
}

TEST(Random, SeedingWithNoonFromTheStartState) {
    brax::Random r;
    r.seed_random(43200.0f);
    EXPECT_EQ(r.state(), 0x58E500u);
    EXPECT_NEAR(r.random_unit(), 0.5505335f, 1e-7f);
}

TEST(Random, StateZeroGivesTheIncrement) {
    brax::Random r;
    r.set_state(0);
    EXPECT_EQ(r.random_unit(), 12820163.0f / kScale);
}

TEST(Random, ValuesStayBelowOne) {
    brax::Random r;
    for (std::uint32_t s : {0xFFFFFFu, 0xABCDEFu, 0x000001u}) {
        r.set_state(s);
        for (int i = 0; i < 1000; ++i) {
            float v = r.random_unit();
            ASSERT_GE(v, 0.0f);
            ASSERT_LT(v, 1.0f);
            ASSERT_EQ(v * kScale, static_cast<float>(r.state()));
        }
    }
}

TEST(Random, SeedKeepsTheLowEightBits) {
    brax::Random r;
    r.set_state(0x1234AB);
    r.seed_random(43200.0f);
    EXPECT_EQ(r.state(), 0x58E5ABu);
    // Seeding twice with the same value gives the same state.
    r.seed_random(43200.0f);
    EXPECT_EQ(r.state(), 0x58E5ABu);
    // A time of day with hundredths reaches the lower words of the double as well.
    r.seed_random(45296.78f);
    EXPECT_EQ(r.state() & 0xFF, 0xABu);
    EXPECT_NE(r.state(), 0x58E5ABu);
}

TEST(Random, SeedOfZeroClearsTheUpperBits) {
    brax::Random r;
    r.set_state(0xFFFFFF);
    r.seed_random(0.0f);
    EXPECT_EQ(r.state(), 0xFFu);
}

TEST(Random, RandomIntCoversOneToN) {
    brax::Random r;
    for (int n : {1, 2, 5, 10, 100}) {
        std::vector<int> seen(static_cast<std::size_t>(n) + 1, 0);
        for (int i = 0; i < 20000; ++i) {
            int v = brax::random_int(r, n);
            ASSERT_GE(v, 1);
            ASSERT_LE(v, n);
            ++seen[static_cast<std::size_t>(v)];
        }
        for (int v = 1; v <= n; ++v)
            EXPECT_GT(seen[static_cast<std::size_t>(v)], 0) << n << " " << v;
    }
}

// The state whose successor is 2^24 - 1 gives the largest value, 1 - 2^-24. Times n plus 1
// in single precision, it rounds up to n + 1 when n is a power of two (ties go to the even
// neighbour), so the draw gives n + 1 there: the greeting's and the enemy's n = 4 among them.
TEST(Random, RandomIntOfTheLargestValue) {
    std::uint32_t pred = 0;
    while (((pred * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFF) != 0xFFFFFF) ++pred;
    struct Case {
        int n, drawn;
    };
    for (Case c : {Case{1, 2}, {2, 3}, {3, 3}, {4, 5}, {5, 5}, {8, 9}, {9, 9}, {565, 565}}) {
        brax::Random r;
        r.set_state(pred);
        EXPECT_EQ(brax::random_int(r, c.n), c.drawn) << "n = " << c.n;
        EXPECT_EQ(r.state(), 0xFFFFFFu);
    }
}

TEST(Random, DrawnEntryIsNoneOutsideTheTable) {
    constexpr std::array<std::string_view, 4> table{"one", "two", "three", "four"};
    struct Case {
        float number;
        const char* entry;  // nullptr: none
    };
    for (Case c : {Case{1, "one"},
                   {2, "two"},
                   {4, "four"},
                   {5, nullptr},
                   {0, nullptr},
                   {-1, nullptr},
                   {1e9f, nullptr},
                   {std::nanf(""), nullptr}}) {
        const std::string_view* entry = brax::drawn_entry(table, c.number);
        if (c.entry) {
            ASSERT_NE(entry, nullptr) << c.number;
            EXPECT_EQ(*entry, c.entry);
        } else {
            EXPECT_EQ(entry, nullptr) << c.number;
        }
    }
}

}  // namespace
