// Single precision as the game computes it: every multiply and every add rounded on its own,
// never fused into one multiply-add, so the blocks and the draws are the same on every
// compiler and CPU. The expected values come from exact arithmetic, rounded once per operation.
#include <gtest/gtest.h>

#include <array>

#include "game/room.h"
#include "play_fixture.h"
#include "services/clock.h"

namespace brax {
namespace {

using test::Play;

// x * y + z, each read at run time so that nothing is folded at compile time. A fused
// multiply-add rounds only once and gives `fused`, which differs in the last bit.
struct MultiplyAdd {
    const char* what;
    float x, y, z;
    float rounded_twice;
    float fused;
};

constexpr float kScale = 16777216.0f;  // 2^24

const MultiplyAdd kMultiplyAdds[] = {
    {"(1 + 2^-12)^2 - 1", 0x1.001p+0f, 0x1.001p+0f, -1.0f, 0x1p-11f, 0x1.0008p-11f},
    {"block x from the draw 0x0D4FC3", 0x0D4FC3 / kScale, 565.0f, 5.0f, 0x1.13084cp+5f,
     0x1.13084ap+5f},
    {"block y from the draw 0x09CC89", 0x09CC89 / kScale, 415.0f, 5.0f, 0x1.4e292p+4f,
     0x1.4e2922p+4f},
};

TEST(SinglePrecision, MultiplyAndAddRoundEachOnItsOwn) {
    for (const MultiplyAdd& c : kMultiplyAdds) {
        ASSERT_NE(c.rounded_twice, c.fused) << c.what;  // the case tells the two apart
        volatile float x = c.x, y = c.y, z = c.z;
        float sum = x * y + z;
        EXPECT_EQ(sum, c.rounded_twice) << c.what << ": contraction is on";
    }
    // The distance's sum of squares, as the catch and the bomb write it.
    volatile float dx = 0x1.001p+0f, dy = 0x1.0018p+0f;
    float squares = dx * dx + dy * dy;
    EXPECT_EQ(squares, 0x1.0028p+1f) << "contraction is on (fused: 0x1.002802p+1)";
}

// The ten blocks of a game started at noon: the seed 0x58E500 and the model's corners.
TEST(SinglePrecision, NoonBlocksAreTheModelsBitForBit) {
    constexpr std::array<std::array<float, 2>, 10> kNoon{{
        {0x1.3c0d2ap+8f, 0x1.b4b216p+7f},
        {0x1.c1b3fcp+5f, 0x1.535b92p+7f},
        {0x1.2f90bep+5f, 0x1.d6519ap+6f},
        {0x1.0b1dp+7f, 0x1.2f6c28p+3f},
        {0x1.c56576p+7f, 0x1.a04122p+8f},
        {0x1.6d077ep+6f, 0x1.964d82p+6f},
        {0x1.18addcp+9f, 0x1.23497cp+8f},
        {0x1.f56262p+8f, 0x1.6091e2p+8f},
        {0x1.71679p+5f, 0x1.968a6ep+8f},
        {0x1.7ecf0cp+8f, 0x1.649bc4p+8f},
    }};
    Play p;  // the virtual clock starts at 12:00:00.00
    p.m.random.seed_random(p.m.clock.seconds_since_midnight());
    ASSERT_EQ(p.m.random.state(), 0x58E500u);
    place_obstacles(p.m.screen, p.m.random, p.s.obstacles);
    for (std::size_t k = 0; k < kNoon.size(); ++k) {
        EXPECT_EQ(p.s.obstacles[k].x, kNoon[k][0]) << "block " << k + 1;
        EXPECT_EQ(p.s.obstacles[k].y, kNoon[k][1]) << "block " << k + 1;
    }
}

// States whose first block a fused multiply-add would move by one bit: 0x58C500 is the seed
// of a game started at 12:00:01.00 (its x), 0x3E8B57 moves both corners.
TEST(SinglePrecision, BlocksAFusedMultiplyAddWouldMove) {
    Random one_past_noon;
    one_past_noon.seed_random(seconds_since_midnight({12, 0, 1, 0}));
    ASSERT_EQ(one_past_noon.state(), 0x58C500u);
    struct Case {
        std::uint32_t state;
        float x, y;
    };
    for (Case c : {Case{0x58C500, 0x1.13084cp+5f, 0x1.b10c56p+7f},
                   Case{0x3E8B57, 0x1.2749b4p+4f, 0x1.4e292p+4f}}) {
        Play p;
        p.m.random.set_state(c.state);
        place_obstacles(p.m.screen, p.m.random, p.s.obstacles);
        EXPECT_EQ(p.s.obstacles[0].x, c.x) << std::hex << c.state;
        EXPECT_EQ(p.s.obstacles[0].y, c.y) << std::hex << c.state;
    }
}

}  // namespace
}  // namespace brax
