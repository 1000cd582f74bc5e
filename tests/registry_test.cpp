/*
 * Checks registered message texts, and that lookups and spawns with unusable ids return null, with
 * the motion script table keeping its size.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/registry.h"

TEST(Registry, MessagesAndLookupsThatNeverGrow) {
  registerEngineMessages();
  EXPECT_EQ(getMessageText(4), nullptr);
  EXPECT_STREQ(getMessageText(6), "WARNING");
  EXPECT_STREQ(getMessageText(1), "STAGE %d");
  EXPECT_STREQ(getMessageText(0), "");
  EXPECT_EQ(getMotionScript(0), nullptr);
  std::size_t scripts = motionScriptTable.count();
  EXPECT_EQ(getMotionScript(60000), nullptr);
  EXPECT_EQ(motionScriptTable.count(), scripts);
  EXPECT_EQ(getImageSet(65535), nullptr);
  EXPECT_EQ(getFont(65535), nullptr);
  EXPECT_EQ(spawnObject(250, 0, 0, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(spawnObject(-1, 0, 0, 0, 0, 0, 0, 0), nullptr);
  // Too big for 16 bits, where it would turn into 34464 and could name another entry.
  EXPECT_EQ(spawnObject(100000, 0, 0, 0, 0, 0, 0, 0), nullptr);
}
