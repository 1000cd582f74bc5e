// Where and how a sprite's frame reaches the render target.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/sprite.h"
#include "engine/surface.h"
#include "tests/support/harness.h"

namespace {

// Sets made by filledSet: they outlive the sprites that show them and go at exit.
std::vector<std::unique_ptr<ImageSet>> madeSets;

ImageSet* filledSet(int w, int h, uint16_t colour, int frames = 1) {
  auto* set = new ImageSet(static_cast<uint16_t>(frames));
  for (int i = 0; i < frames; ++i) {
    set->frames[i] = newSurface(w, h);
    set->frames[i]->fill(colour);
  }
  madeSets.emplace_back(set);
  return set;
}

int countColour(const Surface& s, uint16_t c) {
  int n = 0;
  for (int i = 0; i < s.width * s.height; ++i) n += s.pixels[i] == c;
  return n;
}

}  // namespace

TEST(SpriteDraw, PlacementGrowthShadowAndBadFrames) {
  testing_support::freshMachine("sprite-draw");
  auto owned = std::make_unique<Surface>();
  Surface* target = owned.get();
  target->create(240, 320);
  Surface* saved = renderTarget;
  renderTarget = target;
  Sprite s(50, 60, 0, 0, 0, 0);
  s.setImageSet(filledSet(5, 3, 0x07E0, 2));
  s.draw();
  // An odd width puts the extra pixel right of the centre.
  EXPECT_EQ(target->pixel(48, 59), 0x07E0);
  EXPECT_EQ(target->pixel(52, 61), 0x07E0);
  EXPECT_EQ(target->pixel(47, 60), 0);
  EXPECT_EQ(target->pixel(53, 60), 0);
  EXPECT_EQ(countColour(*target, 0x07E0), 15);

  // A frame index at or past the count draws nothing.
  target->fill(0);
  s.frame = 2;
  s.draw();
  s.frame = 60000;
  s.draw();
  EXPECT_EQ(countColour(*target, 0x07E0), 0);

  // Grown: scaled into the grown box of (5+5) x (3+3) around the centre.
  target->fill(0);
  s.frame = 1;
  s.growW = 5;
  s.growH = 3;
  s.draw();
  EXPECT_EQ(countColour(*target, 0x07E0), 10 * 6);
  EXPECT_EQ(target->pixel(45, 57), 0x07E0);
  // Shrunk below nothing: an empty box is not drawn.
  target->fill(0);
  s.growW = -6;
  s.draw();
  EXPECT_EQ(countColour(*target, 0x07E0), 0);

  // Hidden sprites hide their children too.
  target->fill(0);
  s.growW = s.growH = 0;
  Sprite* child = new Sprite(100, 100, 0, 0, 0, 0);
  child->setImageSet(filledSet(2, 2, 0x001F));
  s.addChildBack(child);
  s.state = 4;
  s.draw();
  EXPECT_EQ(countColour(*target, 0x001F), 0);
  s.state = 0;
  s.draw();
  EXPECT_EQ(countColour(*target, 0x001F), 4);

  // The shadow: half size, darkened, moved an eighth toward the screen centre.
  target->fill(0xFFFF);
  Sprite far(0, 0, 0, 0, 0, 0);
  far.setImageSet(filledSet(16, 16, 0xF800));
  far.drawShadow();
  // Top-left at 0 + (120 >> 3) - 4 = 11, 0 + (160 >> 3) - 4 = 16, an 8x8 box.
  EXPECT_EQ(target->pixel(11, 16), 0x7BEF);
  EXPECT_EQ(target->pixel(18, 23), 0x7BEF);
  EXPECT_EQ(target->pixel(19, 23), 0xFFFF);
  EXPECT_EQ(target->pixel(10, 16), 0xFFFF);
  renderTarget = saved;
}
