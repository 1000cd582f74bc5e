// The loader thread over the real resources, and a contact sheet of all the art.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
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
  // Built once, on the first call. The ids run from 1 to 94 without a gap. A single size stands
  // for every frame: set 2 has four frames of 32 by 32. Otherwise the list needs one size per
  // frame in frame order, as set 9 has five sizes for its five frames.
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

// The loader runs once for the whole suite and the tests share what it loaded. A test must
// therefore leave the registered sets and sound slots as it found them, or the result would depend
// on the order of the tests.
class Loader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing_support::freshMachine("loader");
    reserveImageSets();
    // Progress is cleared before the thread starts, so the 10 checked later was reached by this
    // run.
    loadProgress.store(0);
    startLoader();
    // The tests read the sets without any locking, which is only sound once the loader thread has
    // ended.
    joinLoader();
  }
};

}  // namespace

TEST_F(Loader, EveryImageSetHasItsKindFramesAndSizes) {
  EXPECT_EQ(loadProgress.load(), 10);
  EXPECT_EQ(getImageSet(0), nullptr);
  // Catches a row lost from or added to the table. The loop below visits only the sets that have a
  // row.
  ASSERT_EQ(expectedSets().size(), 94u);
  for (const Expected& e : expectedSets()) {
    SCOPED_TRACE("image set " + std::to_string(e.id));
    ImageSet* set = getImageSet(e.id);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->kind, e.kind);
    // This stops the test, unlike the check of the kind, because the loop below asks for e.frames
    // frames and must not go past the set's own count.
    ASSERT_EQ(set->count, e.frames);
    for (int f = 0; f < e.frames; ++f) {
      // With more than one size, the list must be as long as the frame count, or the index runs
      // past its end.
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
  // Frames of these sets are 48 by 48 with two bytes a pixel, so 4608 bytes are compared.
  EXPECT_NE(0, std::memcmp(a->pixels, b->pixels, 48 * 48 * 2));
}

TEST_F(Loader, EverySoundSlotIsFilledButTheStageMusicSlots) {
  // 18 and 19 are the stage's copies, which a stage start fills.
  for (int slot = 0; slot <= 26; ++slot) {
    if (slot == 18 || slot == 19) continue;
    SCOPED_TRACE("slot " + std::to_string(slot));
    // A filled slot needs a start and an end beyond it: a sound of zero length counts as not
    // loaded.
    EXPECT_TRUE(soundSlots[slot].start != nullptr && soundSlots[slot].end > soundSlots[slot].start);
  }
}

TEST_F(Loader, AMissingPictureLeavesAnEmptyFrame) {
  ImageSet set(uint16_t{104}, uint16_t{1});  // no resource has this id
  // The frame object exists even when its picture does not. Code that draws or measures a frame
  // has to look at the pixels or the width, not just at the pointer.
  ASSERT_NE(set.frame(0), nullptr);
  EXPECT_EQ(set.frame(0)->width, 0);
  EXPECT_EQ(set.frame(0)->pixels, nullptr);
}

// FNV-1a over a set's kind, frame count, and every frame's size and pixels.
uint64_t hashSet(const ImageSet& set, uint64_t h) {
  // Feeds the low bytes of v into the hash, lowest first, whatever the byte order of the machine:
  // a width of 240 goes in as F0, then 00. The multiplication wraps at 64 bits, which is well
  // defined for an unsigned type.
  auto mix = [&h](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 0x100000001B3ull;
    }
  };
  mix(set.kind, 4);
  mix(set.count, 2);
  for (uint16_t f = 0; f < set.count; ++f) {
    const Surface* s = set.frame(f);
    // 0xFFFF marks a missing frame, so it hashes differently from an empty one, whose width is 0.
    // Sizes go in before the pixels, so the same pixels in another shape give another hash.
    mix(s ? s->width : 0xFFFF, 2);
    mix(s ? s->height : 0xFFFF, 2);
    // An empty frame adds only its sizes.
    if (s && s->pixels)
      for (int i = 0; i < s->width * s->height; ++i) mix(s->pixels[i], 2);
  }
  return h;
}

// Collision reads these pictures, so replays need them bit for bit the same on
// every machine: a machine whose arithmetic differs fails here. The explosion
// sets are seeded from the clock and are hashed as built from fixed seeds.
// Regenerated art changes its sets' hashes: look at the contact sheet, then
// take the new values from the failure message.
TEST_F(Loader, EveryImageSetIsBitForBitTheSame) {
  // Pairs of set id and hash. A changed order or width of the values fed in by hashSet changes
  // every entry, even if no picture changed.
  static const std::vector<std::pair<int, uint64_t>> expected = {
      {1, 0xf5f5ed1edc9609d9ull}, {2, 0x51383bc7435077b7ull}, {3, 0xd2fbc439e45c00aaull}, {4, 0x4a4f06215f150b20ull},
      {5, 0x0d713b5b75a68ab7ull}, {6, 0xfdf2cf35acc42f90ull}, {7, 0x49d883aab9975bbbull}, {8, 0x9ada0b1aa1edaf5bull},
      {9, 0x07be4bc1d6ae047aull}, {10, 0x0f1a01c3e3149ac2ull}, {11, 0x64ec92b5c2e896a9ull},
      {12, 0x8fcd73769de3d1bcull}, {13, 0x7bfdb7dca2638792ull}, {14, 0x6c95c4248531fccaull},
      {15, 0x0f15f21b712c51a5ull}, {16, 0x3e22131876742be1ull}, {17, 0x4a1c5af8167c7b42ull},
      {18, 0xbd32074dc2e6ec39ull}, {19, 0x7b11985895ed83b3ull}, {20, 0xf51eb227ad53909bull},
      {21, 0x9e3a66fff00bae9eull}, {22, 0xed2abe8faff4d991ull}, {23, 0xf4ed2f917303ed13ull},
      {24, 0xe71767621e0f1ef3ull}, {25, 0xda10eb31af80c2e0ull}, {26, 0x428e1fa9f716242dull},
      {27, 0x84d682d9c24f0513ull}, {28, 0xc87592a1eae846c8ull}, {29, 0x89822f413a3a3f73ull},
      {30, 0x2ada97a01d0559deull}, {31, 0x5d4715af76135600ull}, {32, 0x112d5707a369f989ull},
      {33, 0xde21fc9c8471260aull}, {34, 0x414309996d066908ull}, {35, 0xb9c798bc0fb29189ull},
      {36, 0x439579f293f8420eull}, {37, 0x6cd804aa864707f9ull}, {38, 0x0e59e7625cae66ffull},
      {39, 0x60b4fe60f6867f66ull}, {40, 0xd02c1c013143d9f2ull}, {41, 0x8e7800e38d21920cull},
      {42, 0xf9ddc5ba265f6bccull}, {43, 0xe2fdffbc028b6132ull}, {44, 0x806e114cf511a39dull},
      {45, 0x55c597e5d8ab10a2ull}, {46, 0x66e35e9549981043ull}, {47, 0xc14832a48706acb7ull},
      {48, 0xee9d9051f873c5b8ull}, {49, 0xe11810cdd6e550b3ull}, {50, 0x79e5b0830cec4b3bull},
      {51, 0x2cec9935890b7f8bull}, {52, 0x4ec896892f373f46ull}, {53, 0x9c6d240175445130ull},
      {54, 0xa8dff268c181557bull}, {55, 0xb2b07b361da57a59ull}, {56, 0xd5f90282d61b6941ull},
      {57, 0x9d3def21236d7695ull}, {58, 0x3a4793349c29403eull}, {59, 0x69ff9389859296b5ull},
      {60, 0xe42e666f77e2e8c8ull}, {61, 0xfec24e95df690b6full}, {62, 0x56336f6a45981cceull},
      {63, 0xbe98e9651a696c04ull}, {64, 0xdd1a67beb404a0b2ull}, {65, 0xbf9db0226c95a74cull},
      {66, 0xef51646a32d7f807ull}, {67, 0x87bbfd5acd7c9394ull}, {68, 0x95c0a3d74a3d0241ull},
      {69, 0xb13613e883a50a31ull}, {70, 0xd5b21b02f8c53a7cull}, {71, 0x890d86e74db333cfull},
      {72, 0x31a3078e4c38a1dbull}, {73, 0x380d8da264438775ull}, {74, 0x4c988c260cc616c4ull},
      {75, 0x4620890121189012ull}, {76, 0xe38b715ccd9eefc7ull}, {77, 0x7d7347aa54c75c2aull},
      {78, 0x4c9af4470a97e0aaull}, {79, 0x61ba16fba6859298ull}, {80, 0x53bec14ee524f33aull},
      {81, 0x50a36b77d0438a59ull}, {82, 0x0e5cbb6184c43c33ull}, {83, 0x52586886283a8f06ull},
      {84, 0xfc445f7b57299d3dull}, {85, 0x36fb5de63ab58c7aull}, {86, 0x1a15f376f1c6c0e0ull},
      {87, 0xf1e6395f87421a0bull}, {88, 0x78eda08b771133e0ull}, {89, 0xc0e9a12dd4a286f7ull},
      {90, 0x663c249e8c3421c1ull}, {91, 0xd88b1deaf1d3cc96ull}, {92, 0xf59e30bbf04e61afull},
      {93, 0xa730eafdee9b46e2ull}, {94, 0x1e7ea619b2f1eafdull},
  };
  ASSERT_EQ(expected.size(), expectedSets().size());
  // Differences are collected instead of failing at the first one, so a single run lists every
  // changed set with its new hash.
  std::string differ;
  int explosions = 0;
  for (const auto& [id, hash] : expected) {
    ImageSet* set = getImageSet(static_cast<uint16_t>(id));
    ASSERT_NE(set, nullptr) << id;
    uint64_t h;
    if (auto* x = dynamic_cast<ExplosionImageSet*>(set)) {
      // A second set of the same width and frame count is built from the seed 2210 + id, so set 46
      // uses 2256. The hash therefore covers the generator, not the pixels that the loader made
      // for this run.
      ExplosionImageSet fixed(x->width(), x->count, 2210u + static_cast<uint32_t>(id));
      h = hashSet(fixed, 0xCBF29CE484222325ull);
      ++explosions;
    } else {
      h = hashSet(*set, 0xCBF29CE484222325ull);
    }
    if (h != hash) {
      // Even the longest int takes 11 characters; with the colon, 16 hex digits, the space and the
      // ending zero that makes 30.
      char line[48];
      std::snprintf(line, sizeof line, "%d:%016llx ", id, static_cast<unsigned long long>(h));
      differ += line;
    }
  }
  // If an explosion set were no longer recognised by the cast, its clock-seeded pixels would be
  // hashed and differ from run to run. This count points to that cause.
  EXPECT_EQ(explosions, 3);
  EXPECT_EQ(differ, "") << "image sets that differ here, with their hashes";
}

// Writes every image set, frame by frame, into one picture for a person to review.
TEST_F(Loader, ContactSheet) {
  constexpr int W = 1200, pad = 4;
  // Lay out first to learn the height.
  struct Place {
    // Borrowed from the image set, which must outlive the sheet's drawing. It is not freed here.
    Surface* frame;
    uint8_t flags;
    int x, y;
  };
  std::vector<Place> places;
  std::vector<std::pair<int, int>> labels;  // set id, y
  int y = pad;
  for (const Expected& e : expectedSets()) {
    ImageSet* set = getImageSet(e.id);
    // Frames start at x 40, which keeps the left column free for the set's number. A row is at
    // least 16 high, even for a set whose frames are all skipped.
    int x = 40, rowH = 16;
    labels.emplace_back(e.id, y);
    for (uint16_t f = 0; f < set->count; ++f) {
      Surface* s = set->frame(f);
      // Skipped frames leave no gap, so a frame's place in the row is its index only if the frames
      // before it have pixels.
      if (!s || !s->pixels) continue;
      // Starts a new row when the frame would cross the right margin at 1196. Frames 240 wide are
      // 244 apart: the fourth ends at 40 + 732 + 240 = 1012, the fifth would end at 1256 and
      // wraps. Four therefore fit in a row.
      if (x + s->width > W - pad) {
        x = 40;
        y += rowH + pad;
        rowH = 16;
      }
      places.push_back({s, 0, x, y});
      x += s->width + pad;
      // The tallest frame so far sets the row height, so the next row cannot overlap this one.
      if (s->height > rowH) rowH = s->height;
    }
    // Sets are 8 pixels apart, wrapped rows of one set only 4. After the last set, y is the height
    // of the whole sheet.
    y += rowH + 2 * pad;
  }
  Surface sheet;
  sheet.createFilled(W, y, rgb565(40, 44, 52));  // the transparent key shows as slate
  for (const Place& p : places)
    blit(sheet, *p.frame, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), nullptr, BlitMode::KeyedCopy, 0, 0);
  FontDescriptor* font = &engineFonts()[0];
  // Each number is drawn at the top of its set's first row, the y noted before any wrapping.
  for (auto& [id, ly] : labels) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", id);
    sheet.drawText(4, static_cast<int16_t>(ly), text, *font);
  }
  auto path = testing_support::outputDir() / "contact-sheet.png";
  ASSERT_TRUE(platform::headless::savePng(path, sheet.pixels, sheet.width, sheet.height));
  // The pixels are released only after savePng has read them.
  sheet.freePixels();
}
