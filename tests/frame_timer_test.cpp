#include <gtest/gtest.h>

#include "platform/frame_timer.h"

TEST(FrameTimer, LateTickRunsAtOnceWithoutCatchUp) {
  platform::FrameTimer t;
  t.start(1000, 27);
  EXPECT_FALSE(t.take(1026));
  EXPECT_TRUE(t.take(1027));
  EXPECT_FALSE(t.take(1027));
  // 200 ms late: one tick now, the next one a full period later.
  EXPECT_TRUE(t.take(1254));
  EXPECT_FALSE(t.take(1254));
  EXPECT_EQ(t.remaining(1254), 27u);
  EXPECT_TRUE(t.take(1281));
  t.stop();
  EXPECT_FALSE(t.take(5000));
  // The clock wraps at 32 bits.
  t.start(0xFFFFFFF0u, 27);
  EXPECT_TRUE(t.take(0x0000000Bu));
}
