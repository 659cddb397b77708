// The room's blocks: where a seed puts them and what is drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "game/room.h"
#include "play_fixture.h"

namespace brax {
namespace {

using test::Play;

TEST(PlaceObstacles, NoonSeedGivesTheCornersOfTheGenerator) {
    Play p;
    p.m.random.seed_random(
        p.m.clock.seconds_since_midnight());  // the virtual clock starts at 12:00:00.00
    ASSERT_EQ(p.m.random.state(), 0x58E500u);
    place_obstacles(p.m.screen, p.m.random, p.s.obstacles);

    Random r;
    r.set_state(0x58E500);
    for (int k = 0; k < 10; ++k) {
        float x = r.random_unit() * 565.0f + 5.0f;
        float y = r.random_unit() * 415.0f + 5.0f;
        EXPECT_EQ(p.s.obstacles[k].x, x) << "block " << k + 1;
        EXPECT_EQ(p.s.obstacles[k].y, y) << "block " << k + 1;
    }
    // The first draw after this seed is 0.5505335: block 1 starts near x = 316.05.
    EXPECT_NEAR(p.s.obstacles[0].x, 316.05f, 0.01f);
    // Exactly twenty draws, x before y.
    EXPECT_EQ(p.m.random.state(), r.state());
}

TEST(PlaceObstacles, EachBlockIsRedFromItsRoundedCornerToSixByThirteen) {
    Play p;
    p.m.random.set_state(0x123456);
    place_obstacles(p.m.screen, p.m.random, p.s.obstacles);
    for (const Obstacle& o : p.s.obstacles) {
        int x = static_cast<int>(std::nearbyint(o.x));
        int y = static_cast<int>(std::nearbyint(o.y));
        if (x + 5 >= 640) continue;
        EXPECT_EQ(p.m.screen.pixel(x, y), 4);
        EXPECT_EQ(p.m.screen.pixel(x + 5, y + 12), 4);
        EXPECT_GE(o.x, 5.0f);
        EXPECT_LT(o.x, 570.0f);
        EXPECT_GE(o.y, 5.0f);
        EXPECT_LT(o.y, 420.0f);
    }
}

}  // namespace
}  // namespace brax
