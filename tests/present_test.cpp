// Presentation of the back buffer in the three display modes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "engine/surface.h"
#include "platform/headless/headless.h"
#include "tests/support/harness.h"

namespace {

std::unique_ptr<Surface> displayFor(int w, int h) {
  testing_support::freshMachine("present");
  platform::headless::setFrameBufferSize(w, h);
  return std::unique_ptr<Surface>(Surface::createDisplay());
}

}  // namespace

TEST(Present, NativeModeCopiesFromTheClipTopDown) {
  const auto display = displayFor(240, 320);
  Surface* back = display.get();
  EXPECT_EQ(displayMode, 0);
  back->fill(0x1234);
  back->clip.top = 296;
  presentDisplay(back);
  auto& fb = platform::headless::frameBuffer();
  EXPECT_EQ(fb[295 * 240 + 10], 0);
  EXPECT_EQ(fb[296 * 240 + 0], 0x1234);
  EXPECT_EQ(fb[319 * 240 + 239], 0x1234);
  back->clip.top = 0;
  presentDisplay(back);
  EXPECT_EQ(fb[0], 0x1234);
}

TEST(Present, WithoutARawFrameBufferItDrawsThroughBeginAndEnd) {
  const auto display = displayFor(0, 0);
  Surface* back = display.get();
  EXPECT_EQ(displayMode, 0);
  EXPECT_TRUE(frameBufferFromDrawApi);
  back->fill(0xF800);
  int begins = platform::headless::beginDrawCount();
  presentDisplay(back);
  EXPECT_EQ(platform::headless::beginDrawCount(), begins + 1);
  EXPECT_EQ(platform::headless::endDrawCount(), 1);
  EXPECT_EQ(platform::headless::drawBuffer()[1000], 0xF800);
}

TEST(Present, DoubledModeAveragesNeighbours) {
  const auto display = displayFor(480, 640);
  Surface* back = display.get();
  EXPECT_EQ(displayMode, 1);
  back->fill(0);
  back->putPixel(10, 10, 0xFFFF);
  back->putPixel(239, 100, 0xFFFF);
  back->putPixel(50, 319, 0xFFFF);
  back->putPixel(239, 319, 0xF800);
  presentDisplay(back);
  auto px = [](int x, int y) { return platform::headless::frameBuffer()[y * 480 + x]; };
  EXPECT_EQ(px(20, 20), 0xFFFF);
  EXPECT_EQ(px(21, 20), 0x7BEF);
  EXPECT_EQ(px(20, 21), 0x7BEF);
  EXPECT_EQ(px(21, 21), 0x39E7);
  EXPECT_EQ(px(19, 20), 0x7BEF);  // the left neighbour averages toward it too
  // Last column: out(479, 2y) = avg(a, avg(a, c)).
  EXPECT_EQ(px(478, 200), 0xFFFF);
  EXPECT_EQ(px(479, 200), ((0xFFFF & 0xF7DE) + (0x7BEF & 0xF7DE)) >> 1);
  EXPECT_EQ(px(478, 201), 0x7BEF);
  // Last row repeats itself; the last pixel fills its four outputs.
  EXPECT_EQ(px(100, 638), 0xFFFF);
  EXPECT_EQ(px(101, 639), 0x7BEF);
  EXPECT_EQ(px(478, 638), 0xF800);
  EXPECT_EQ(px(479, 639), 0xF800);
}

TEST(Present, ShrunkModeAveragesExactlyIntoTheCentreColumns) {
  const auto display = displayFor(240, 240);
  Surface* back = display.get();
  EXPECT_EQ(displayMode, 2);
  back->fill(0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) back->putPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 0xFFFF);
  platform::headless::frameBuffer()[0] = 0x5555;  // the borders are never written again
  presentDisplay(back);
  auto px = [](int x, int y) { return platform::headless::frameBuffer()[y * 240 + x]; };
  EXPECT_EQ(px(30, 0), 0xFFFF);
  EXPECT_EQ(px(31, 0), 0x7BEF);
  EXPECT_EQ(px(30, 1), 0x7BEF);
  EXPECT_EQ(px(0, 0), 0x5555);
  // The exact average keeps the low bits that the fast one drops.
  back->fill(0x0821);
  presentDisplay(back);
  EXPECT_EQ(px(100, 100), 0x0821);
  EXPECT_EQ(px(209, 239), 0x0821);
  EXPECT_EQ(px(210, 239), 0);
}

TEST(SurfaceOps, LineOutsideFadeAndClone) {
  Surface s;
  s.create(8, 4);
  EXPECT_TRUE(s.isOutside(-1, 0));
  EXPECT_TRUE(s.isOutside(8, 0));
  EXPECT_FALSE(s.isOutside(0, 0));
  s.drawLine(0, 0, 3, 1, 0xFFFF);
  int set = 0;
  for (int i = 0; i < 32; ++i) set += s.pixels[i] != 0;
  EXPECT_EQ(set, 4);
  EXPECT_EQ(s.pixel(0, 0), 0xFFFF);
  EXPECT_EQ(s.pixel(1, 0), 0xFFFF);
  EXPECT_EQ(s.pixel(2, 1), 0xFFFF);
  EXPECT_EQ(s.pixel(3, 1), 0xFFFF);
  s.drawLine(-5, -5, 20, 20, 0x1111);  // clipped pixel by pixel, never outside
  s.clip = Rect::make(1, 1, 2, 2);
  Surface* c = s.clone();
  EXPECT_EQ(c->clip.right, 8);
  EXPECT_EQ(c->pixel(3, 1), 0xFFFF);
  s.fadeTo(0x1234, 0);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(s.pixels[i], 0x1234);
  c->freePixels();
  delete c;
  s.freePixels();
}

// The leak checker and AddressSanitizer watch these: a block freed twice, a
// view's store freed, or pixels a surface let go of without freeing fail here.
TEST(SurfaceOps, ASurfaceFreesWhatItAllocatedAndNothingElse) {
  {
    Surface s;
    s.create(4, 4);
    s.create(6, 2);  // the first block goes
    EXPECT_EQ(s.width, 6);
    s.fill(0x0F0F);
    Surface moved(std::move(s));
    EXPECT_EQ(s.pixels, nullptr);
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(moved.pixel(5, 1), 0x0F0F);
    Surface assigned;
    assigned.create(1, 1);
    assigned = std::move(moved);  // frees its own 1 x 1 block, takes the 6 x 2 one
    EXPECT_EQ(assigned.width, 6);
    EXPECT_EQ(assigned.pixel(0, 0), 0x0F0F);
    EXPECT_EQ(moved.pixels, nullptr);
  }
  {
    std::vector<uint16_t> store(12, 0x1111);
    Surface view;
    view.pixels = store.data();  // someone else's pixels
    view.width = 4;
    view.height = 3;
    view.fill(0x2222);
    view.freePixels();
    EXPECT_EQ(view.pixels, nullptr);
    EXPECT_EQ(store[11], 0x2222);
  }
  {
    auto* block = static_cast<uint16_t*>(std::malloc(3 * 2 * sizeof(uint16_t)));
    Surface adopted;
    adopted.adoptPixels(block, 3, 2);
    EXPECT_EQ(adopted.pixels, block);
    EXPECT_EQ(adopted.clip.right, 3);
    EXPECT_EQ(adopted.clip.bottom, 2);
    adopted.fill(7);
  }
  delete newSurface(240, 320);  // a surface made and dropped takes its pixels along
}
