// The loader thread over the real resources, and a contact sheet of all the art.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/blitter.h"
#include "engine/color.h"
#include "engine/font.h"
#include "engine/image_set.h"
#include "engine/load_progress.h"
#include "engine/registry.h"
#include "engine/sound.h"
#include "engine/surface.h"
#include "game/content/loader.h"
#include "platform/headless/headless.h"
#include "tests/support/harness.h"

namespace {

struct Size {
  int w, h;
};

struct Expected {
  uint16_t id;
  uint32_t kind;  // 0 strip, 1 rotated, 2 frames
  int frames;
  std::vector<Size> sizes;  // one size for all frames, or one per frame
};

// The frame layout the game's code relies on, by image set.
const std::vector<Expected>& expectedSets() {
  static const std::vector<Expected> t = {
      {1, 0, 1, {{240, 320}}},  {2, 0, 4, {{32, 32}}},   {3, 1, 10, {{15, 15}}},  {4, 1, 10, {{21, 21}}},
      {5, 0, 4, {{25, 25}}},    {6, 2, 1, {{240, 95}}},
      {7, 2, 11, {{66, 128}, {32, 32}, {65, 65}, {50, 6}, {64, 64}, {32, 64}, {25, 6}, {32, 72}, {65, 65},
                  {64, 64}, {32, 64}}},
      {8, 0, 1, {{272, 172}}},  {9, 2, 5, {{32, 32}, {32, 32}, {32, 32}, {4, 7}, {4, 7}}},
      {10, 1, 10, {{32, 32}}},  {11, 1, 10, {{32, 32}}}, {12, 2, 1, {{240, 320}}}, {13, 2, 1, {{240, 320}}},
      {14, 1, 10, {{15, 15}}},  {15, 2, 1, {{16, 15}}},  {16, 2, 1, {{57, 57}}},   {17, 2, 1, {{64, 64}}},
      {18, 0, 5, {{5, 5}}},     {19, 0, 3, {{35, 35}}},  {20, 1, 10, {{35, 35}}},  {21, 1, 10, {{30, 30}}},
      {22, 0, 9, {{19, 20}}},   {23, 0, 5, {{24, 24}}},  {24, 0, 3, {{60, 60}}},   {25, 2, 1, {{14, 14}}},
      {26, 1, 10, {{20, 20}}},  {27, 1, 10, {{32, 32}}}, {28, 1, 10, {{32, 32}}},  {29, 0, 1, {{32, 32}}},
      {30, 0, 2, {{33, 33}}},   {31, 1, 1, {{46, 46}}},  {32, 0, 1, {{136, 89}}},  {33, 0, 1, {{211, 55}}},
      {34, 0, 28, {{30, 30}}},  {35, 0, 6, {{22, 22}}},  {36, 0, 1, {{66, 128}}},  {37, 0, 4, {{7, 7}}},
      {38, 0, 3, {{32, 32}}},   {39, 1, 1, {{63, 63}}},  {40, 2, 1, {{62, 102}}},  {41, 2, 1, {{31, 24}}},
      {42, 2, 1, {{112, 93}}},  {43, 1, 1, {{65, 65}}},  {44, 1, 10, {{72, 72}}},  {45, 1, 10, {{60, 60}}},
      {46, 2, 18, {{48, 48}}},  {47, 2, 18, {{48, 48}}}, {48, 2, 18, {{48, 48}}},  {49, 0, 3, {{32, 32}}},
      {50, 0, 1, {{60, 30}}},   {51, 1, 10, {{32, 32}}}, {52, 0, 3, {{90, 90}}},   {53, 2, 1, {{24, 24}}},
      {54, 2, 2, {{50, 180}, {24, 24}}},                 {55, 0, 1, {{5, 16}}},    {56, 1, 10, {{45, 45}}},
      {57, 1, 10, {{45, 45}}},  {58, 1, 2, {{21, 21}}},  {59, 2, 1, {{38, 124}}},  {60, 1, 10, {{20, 20}}},
      {61, 0, 1, {{15, 44}}},   {62, 0, 1, {{48, 22}}},  {63, 2, 1, {{256, 640}}}, {64, 2, 1, {{151, 121}}},
      {65, 0, 2, {{13, 22}}},   {66, 0, 2, {{8, 14}}},   {67, 0, 1, {{180, 130}}}, {68, 2, 1, {{146, 165}}},
      {69, 2, 1, {{130, 160}}}, {70, 2, 1, {{200, 109}}}, {71, 0, 1, {{70, 81}}},  {72, 2, 1, {{449, 662}}},
      {73, 2, 1, {{10, 35}}},   {74, 2, 1, {{13, 53}}},  {75, 2, 2, {{20, 20}, {15, 17}}},
      {76, 1, 10, {{50, 50}}},  {77, 2, 1, {{42, 55}}},  {78, 2, 2, {{81, 79}, {96, 79}}},
      {79, 1, 10, {{80, 80}}},  {80, 2, 1, {{240, 320}}}, {81, 1, 10, {{34, 34}}}, {82, 2, 1, {{64, 64}}},
      {83, 2, 1, {{138, 87}}},  {84, 2, 5, {{32, 32}, {64, 56}, {70, 64}, {64, 56}, {92, 42}}},
      {85, 2, 1, {{222, 109}}}, {86, 2, 1, {{16, 16}}},  {87, 2, 1, {{232, 134}}}, {88, 2, 1, {{260, 320}}},
      {89, 1, 10, {{42, 42}}},  {90, 2, 1, {{80, 80}}},  {91, 2, 1, {{56, 56}}},   {92, 2, 7, {{240, 144}}},
      {93, 1, 10, {{17, 17}}},  {94, 2, 1, {{15, 15}}},
  };
  return t;
}

class Loader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing_support::freshMachine("loader");
    reserveImageSets();
    loadProgress.store(0);
    startLoader();
    joinLoader();
  }
};

}  // namespace

TEST_F(Loader, EveryImageSetHasItsKindFramesAndSizes) {
  EXPECT_EQ(loadProgress.load(), 10);
  EXPECT_EQ(getImageSet(0), nullptr);
  ASSERT_EQ(expectedSets().size(), 94u);
  for (const Expected& e : expectedSets()) {
    SCOPED_TRACE("image set " + std::to_string(e.id));
    ImageSet* set = getImageSet(e.id);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->kind, e.kind);
    ASSERT_EQ(set->count, e.frames);
    for (int f = 0; f < e.frames; ++f) {
      const Size& s = e.sizes.size() == 1 ? e.sizes[0] : e.sizes[f];
      Surface* frame = set->frame(static_cast<uint16_t>(f));
      ASSERT_NE(frame, nullptr) << "frame " << f;
      EXPECT_EQ(frame->width, s.w) << "frame " << f;
      EXPECT_EQ(frame->height, s.h) << "frame " << f;
      EXPECT_NE(frame->pixels, nullptr);
    }
  }
  // The three explosion sets are generated independently.
  Surface* a = getImageSet(46)->frame(4);
  Surface* b = getImageSet(47)->frame(4);
  EXPECT_NE(0, std::memcmp(a->pixels, b->pixels, 48 * 48 * 2));
}

TEST_F(Loader, EverySoundSlotIsFilledButTheStageMusicSlots) {
  // 18 and 19 are the stage's copies, which a stage start fills.
  for (int slot = 0; slot <= 26; ++slot) {
    if (slot == 18 || slot == 19) continue;
    SCOPED_TRACE("slot " + std::to_string(slot));
    EXPECT_TRUE(soundSlots[slot].start != nullptr && soundSlots[slot].end > soundSlots[slot].start);
  }
}

TEST_F(Loader, AMissingPictureLeavesAnEmptyFrame) {
  ImageSet set(uint16_t{104}, uint16_t{1});  // no resource has this id
  ASSERT_NE(set.frame(0), nullptr);
  EXPECT_EQ(set.frame(0)->width, 0);
  EXPECT_EQ(set.frame(0)->pixels, nullptr);
}

// Writes every image set, frame by frame, into one picture for a person to review.
TEST_F(Loader, ContactSheet) {
  constexpr int W = 1200, pad = 4;
  // Lay out first to learn the height.
  struct Place {
    Surface* frame;
    uint8_t flags;
    int x, y;
  };
  std::vector<Place> places;
  std::vector<std::pair<int, int>> labels;  // set id, y
  int y = pad;
  for (const Expected& e : expectedSets()) {
    ImageSet* set = getImageSet(e.id);
    int x = 40, rowH = 16;
    labels.emplace_back(e.id, y);
    for (uint16_t f = 0; f < set->count; ++f) {
      Surface* s = set->frame(f);
      if (!s || !s->pixels) continue;
      if (x + s->width > W - pad) {
        x = 40;
        y += rowH + pad;
        rowH = 16;
      }
      places.push_back({s, 0, x, y});
      x += s->width + pad;
      if (s->height > rowH) rowH = s->height;
    }
    y += rowH + 2 * pad;
  }
  Surface sheet;
  sheet.createFilled(W, y, rgb565(40, 44, 52));  // the transparent key shows as slate
  for (const Place& p : places)
    blit(sheet, *p.frame, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), nullptr, BlitMode::KeyedCopy, 0, 0);
  FontDescriptor* font = &engineFonts()[0];
  for (auto& [id, ly] : labels) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", id);
    sheet.drawText(4, static_cast<int16_t>(ly), text, *font);
  }
  auto path = testing_support::outputDir() / "contact-sheet.png";
  ASSERT_TRUE(platform::headless::savePng(path, sheet.pixels, sheet.width, sheet.height));
  sheet.freePixels();
}
