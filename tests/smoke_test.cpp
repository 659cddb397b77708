// The build links and a machine runs on the headless host.
#include <gtest/gtest.h>

#include "platform/headless_host.h"
#include "services/machine.h"

TEST(Smoke, PauseAdvancesVirtualTime) {
    brax::HeadlessHost host;
    brax::Machine m(host);
    m.clock.pause_seconds(1);
    EXPECT_NEAR(host.now(), 18 / 18.2, 1e-6);
}
