/*
 * Checks the engine's integer lookup tables and the helpers that read them: the angle of a vector,
 * a step along a heading whose phase is carried from call to call, and a plain offset along a
 * heading. The suite builds the tables once before its first test, and the tests then just read
 * them. Small worked cases come first; the last test pins whole tables by checksum, so a changed
 * entry shows even if no case touches it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/math_tables.h"

namespace {

uint32_t checksum(const void* p, size_t n) {
  // FNV-1a: one number that changes when any table entry does.
  const auto* b = static_cast<const uint8_t*>(p);
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
  return h;
}

class MathTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initMathTables(); }
};

}  // namespace

TEST_F(MathTables, AngleOfVectors) {
  struct {
    int16_t dx, dy;
    uint16_t angle;
  } cases[] = {{10, 0, 0},     {0, 10, 90},      {-10, 0, 180},   {0, -10, 270},    {10, 10, 45},
               {-10, 10, 135}, {10, -10, 315},   {300, 150, 26},  {0, 0, 0},        {127, -1, 360},
               {-32768, 0, 180}, {32767, 32767, 45}};
  // An angle just short of a full turn comes out as 360, not 0, as {127, -1} shows, so code that
  // indexes by the result must allow for 360.
  for (auto& c : cases) EXPECT_EQ(angleOf(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
}

TEST_F(MathTables, PolarStepsCarryTheirPhase) {
  int16_t phase = 0, dx, dy;
  int moves[6];
  for (int& m : moves) {
    polarStep(phase, 0, 1, dx, dy);
    m = dx;
    EXPECT_EQ(dy, 0);
  }
  EXPECT_EQ(moves[0], 1);
  EXPECT_EQ(moves[1], 0);
  EXPECT_EQ(moves[2], 1);
  EXPECT_EQ(moves[3], 0);
  phase = 0;
  for (int i = 0; i < 5; ++i) {
    polarStep(phase, 90, 2, dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 1);
  }
  phase = 0;
  polarStep(phase, 180, 10, dx, dy);
  EXPECT_LT(dx, 0);
  phase = 0;
  polarStep(phase, 181, 20, dx, dy);
  EXPECT_LT(dx, 0);
  EXPECT_LE(dy, 0);
  phase = 62;
  // 62 + 4 = 66 runs past the last entry, 63: the step is the rest of the row plus its first 3
  // entries, and 66 - 63 = 3 is the phase carried on.
  polarStep(phase, 0, 4, dx, dy);
  EXPECT_EQ(dx, polarStepTable[0][63][0] + polarStepTable[0][3][0] - polarStepTable[0][62][0]);
  EXPECT_EQ(phase, 3);
  polarOffset(45, 20, dx, dy);
  EXPECT_EQ(dx, 7);
  EXPECT_EQ(dy, 7);
  polarOffset(0, 100, dx, dy);
  EXPECT_EQ(dx, polarStepTable[0][63][0] + polarStepTable[0][37][0]);
}

TEST_F(MathTables, OutOfRangeOperandsStayInsideTheTable) {
  int16_t phase = 500, dx, dy;
  polarStep(phase, 720 + 90, 500, dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_GT(dy, 0);
  EXPECT_GE(phase, 0);
  EXPECT_LE(phase, 63);
  polarStep(phase, -90, 2, dx, dy);
  EXPECT_LT(dy, 0);
}

TEST_F(MathTables, TablesMatchTheirFormulas) {
  EXPECT_EQ(atanTable[0], 0);
  EXPECT_EQ(atanTable[1 * 128 + 0], 90);
  EXPECT_EQ(distanceTable[127 * 128 + 127], 180);
  EXPECT_EQ(distanceTable[3 * 128 + 4], 5);
  EXPECT_EQ(polarStepTable[0][63][0], 32);
  EXPECT_EQ(polarStepTable[45][20][0], 7);
  // Pinned values: any change to the build of a table shows here.
  EXPECT_EQ(checksum(atanTable, 128 * 128), 1099212644u);
  EXPECT_EQ(checksum(distanceTable, 128 * 128), 4074756759u);
  EXPECT_EQ(checksum(polarStepTable, sizeof polarStepTable), 3470140438u);
}
