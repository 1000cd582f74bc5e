/*
 * Exercises PtrArray, Rect and the 16-bit colour mixing functions with hand-worked values. The
 * array tests pin when storage grows and that skipped slots read as null. The rectangle and colour
 * tests pin edge rules, wrap-around and rounding.
 */
#include <gtest/gtest.h>

#include "engine/color.h"
#include "engine/ptr_array.h"
#include "engine/rect.h"

TEST(PtrArray, GrowsOnAccessWithTheDoublingRule) {
  PtrArray<int> a;
  EXPECT_EQ(a.at(0), nullptr);
  EXPECT_EQ(a.count(), 1u);
  EXPECT_EQ(a.capacity(), 2u);

  PtrArray<int> b;
  int v[4];
  for (int& x : v) b.append(&x);
  EXPECT_EQ(b.capacity(), 4u);
  b.append(&v[0]);
  EXPECT_EQ(b.capacity(), 8u);
  EXPECT_EQ(b.count(), 5u);

  PtrArray<int> c;
  c.append(&v[0]);
  c.append(&v[1]);
  c.append(&v[2]);
  // Leaves capacity at 4 with three entries held, so at(9) needs more than one doubling: 8 slots
  // would still not hold index 9.
  c.reserve(4);
  ASSERT_EQ(c.capacity(), 4u);
  EXPECT_EQ(c.at(9), nullptr);
  EXPECT_GE(c.capacity(), 10u);
  EXPECT_EQ(c.count(), 10u);
  for (int i = 3; i < 10; ++i) EXPECT_EQ(c.get(i), nullptr);
  EXPECT_EQ(c.get(1), &v[1]);
}

TEST(PtrArray, HoldsMoreThanSixteenBitsOfEntries) {
  // The 16-bit counters of the original overflowed here and wrote past the storage.
  PtrArray<int> a;
  int x = 0;
  for (int i = 0; i < 70000; ++i) a.append(&x);
  EXPECT_EQ(a.count(), 70000u);
  a.at(65535) = nullptr;
  EXPECT_EQ(a.get(65535), nullptr);
  EXPECT_EQ(a.get(65536), &x);
  EXPECT_EQ(a.get(70000), nullptr);  // get never grows
  EXPECT_EQ(a.count(), 70000u);
  a.clear();
  EXPECT_EQ(a.count(), 0u);
  EXPECT_EQ(a.get(0), nullptr);
}

TEST(Rect, IntersectContainsAndOffset) {
  Rect out;
  // True means nothing is left: the right edge is exclusive, so rectangles that only share x = 10
  // do not overlap.
  EXPECT_TRUE(Rect::intersect(Rect::make(0, 0, 10, 10), Rect::make(10, 0, 20, 10), out));
  EXPECT_FALSE(Rect::intersect(Rect::make(0, 0, 10, 10), Rect::make(5, 5, 20, 20), out));
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.top, 5);
  EXPECT_EQ(out.right, 10);
  EXPECT_EQ(out.bottom, 10);
  Rect r = Rect::make(0, 0, 10, 10);
  EXPECT_FALSE(r.contains(10, 5));
  EXPECT_TRUE(r.contains(0, 0));
  r.offset(32767, 0);  // 16-bit wrap: right wraps below left
  EXPECT_EQ(r.left, 32767);
  EXPECT_EQ(r.right, -32759);
  EXPECT_TRUE(r.clip(Rect::make(-32768, 0, 32767, 10)));
}

TEST(Color, BlendAndLerpValues) {
  EXPECT_EQ(blendColor(0x0000, 0xFFFF, 128), 0x7BEF);
  // Rounding goes down: red and blue reach 31 * 255 / 256 = 30 and green 62, so weight 255 stops
  // short of white, while the way down to black arrives exactly.
  EXPECT_EQ(blendColor(0x0000, 0xFFFF, 255), 0xF7DE);
  EXPECT_EQ(blendColor(0xFFFF, 0x0000, 255), 0x0000);
  EXPECT_EQ(blendColor(0x1234, 0xABCD, 0), 0x1234);
  EXPECT_EQ(blendColor(0x1234, 0xABCD, 0x100), 0x1234);  // only the low byte counts
  // Blue moving down borrows through green; the green result replaces those bits.
  EXPECT_EQ(blendColor(0x001F, 0x0000, 255), 0x0000);
  EXPECT_EQ(lerpColor(0x0000, 0xFFFF, 1, 2), 0x7BEF);
  EXPECT_EQ(lerpColor(0xF800, 0x001F, 0, 7), 0xF800);
  EXPECT_EQ(lerpColor(0xF800, 0x001F, 7, 7), 0x001F);
  // Red and blue are 31 * 2 / 3 = 20.67, kept as 20; green is exactly 42.
  EXPECT_EQ(lerpColor(0xFFFF, 0x0000, 1, 3), (20 << 11) | (42 << 5) | 20);
}
