// Pixel-exact collision between a mover and a scene tree.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/image_set.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprites/elevated.h"
#include "engine/surface.h"
#include "tests/support/harness.h"

namespace {

// The sets a test made, deleted when it ends.
std::vector<std::unique_ptr<ImageSet>> madeSets;

ImageSet* keep(ImageSet* set) {
  madeSets.emplace_back(set);
  return set;
}

// An image set of one picture drawn from rows of text ('#' opaque).
ImageSet* pictureSet(std::initializer_list<const char*> rows) {
  int h = static_cast<int>(rows.size());
  int w = static_cast<int>(std::strlen(*rows.begin()));
  Surface* s = newSurface(w, h);
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; x < w; ++x) s->pixels[y * w + x] = row[x] == '#' ? 0xFFFF : 0;
    ++y;
  }
  auto* set = new ImageSet(uint16_t{1});
  set->frames[0] = s;
  return keep(set);
}

// 8x8: an opaque left half, a clear right half.
ImageSet* leftHalf() {
  return pictureSet({"####....", "####....", "####....", "####....", "####....", "####....", "####....",
                     "####...."});
}
ImageSet* solid() {
  return pictureSet({"########", "########", "########", "########", "########", "########", "########",
                     "########"});
}

Sprite* make(ImageSet* set, int16_t x, int16_t y, int32_t layer, uint16_t hp = 1) {
  Sprite* s = new Sprite(x, y, 0, 0, 0, 0);
  s->setImageSet(set);
  s->collisionLayer = layer;
  s->hitPoints = hp;
  return s;
}

class BoxOnly : public Sprite {
 public:
  using Sprite::Sprite;
  int bounds(Rect& out, Sprite* other) override {
    Sprite::bounds(out, other);
    return 1;
  }
};

class Collision : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::freshMachine("collision");
    currentScene = &scene;
    savedTarget = renderTarget;
  }
  void TearDown() override {
    currentScene = nullptr;
    renderTarget = savedTarget;
    scene.reset();  // the sprites go before the sets they show
    madeSets.clear();
  }
  Scene scene;
  Surface* savedTarget = nullptr;
};

}  // namespace

TEST_F(Collision, OnlyNeighbouringLayersAndTheBlastPairs) {
  ImageSet* set = solid();
  for (int t = 0; t <= 7; ++t)
    for (int m = 0; m <= 7; ++m) {
      Scene local;
      Sprite* target = make(set, 50, 50, t);
      local.root->addChildBack(target);
      Sprite mover(50, 50, 0, 0, 0, 0);
      mover.setImageSet(set);
      mover.collisionLayer = m;
      bool expected = t == m + 1 || t + 1 == m || (m == 7 && (t == 2 || t == 4));
      EXPECT_EQ(local.root->collide(&mover), expected) << "tree " << t << " mover " << m;
    }
}

TEST_F(Collision, BoxesMustOverlapAndOpaquePixelsMustMeet) {
  ImageSet* half = leftHalf();
  Sprite* target = make(half, 100, 100, 4);  // box 96-104, opaque columns 96-99
  scene.root->addChildBack(target);
  Sprite mover(108, 100, 0, 0, 0, 0);  // box 104-112: touches only
  mover.setImageSet(half);
  mover.collisionLayer = 3;
  EXPECT_FALSE(scene.root->collide(&mover));
  // Boxes overlap by 4 columns, but the target's overlap columns are clear.
  mover.x = 104;
  EXPECT_FALSE(scene.root->collide(&mover));
  // One column further: the mover's first opaque column meets the target's last.
  mover.x = 103;
  EXPECT_TRUE(scene.root->collide(&mover));
}

TEST_F(Collision, BoxOnlyTreeHitsOnOverlapAndSolidMoverStillTestsTreePixels) {
  ImageSet* half = leftHalf();
  auto* boxy = new BoxOnly(100, 100, 0, 0, 0, 0);
  boxy->setImageSet(half);
  boxy->collisionLayer = 4;
  scene.root->addChildBack(boxy);
  Sprite mover(106, 100, 0, 0, 0, 0);
  mover.setImageSet(half);
  mover.collisionLayer = 3;
  EXPECT_TRUE(scene.root->collide(&mover));  // the tree's clear pixels do not matter

  Scene other;
  currentScene = &other;
  Sprite* target = make(half, 100, 100, 4);
  other.root->addChildBack(target);
  BoxOnly solidMover(106, 100, 0, 0, 0, 0);  // solid over its box...
  solidMover.setImageSet(half);
  solidMover.collisionLayer = 3;
  EXPECT_FALSE(other.root->collide(&solidMover));  // ...but the tree's pixels there are clear
  solidMover.x = 103;
  EXPECT_TRUE(other.root->collide(&solidMover));
}

TEST_F(Collision, ChildIsHitFirstAndDamageIsExchanged) {
  ImageSet* set = solid();
  Sprite* enemy = make(set, 100, 100, 4, 5);
  Sprite* turret = make(set, 100, 100, 4, 5);
  enemy->addChildBack(turret);
  scene.root->addChildBack(enemy);
  Sprite shot(100, 100, 0, 0, 0, 0);
  shot.setImageSet(set);
  shot.collisionLayer = 3;
  shot.hitPoints = 1;
  EXPECT_TRUE(scene.root->collide(&shot));
  EXPECT_EQ(turret->damage, 1);
  EXPECT_EQ(enemy->damage, 0);
  EXPECT_EQ(shot.damage, 5);
  EXPECT_EQ(turret->hitFlash, 1);
  EXPECT_EQ(shot.hitFlash, 1);
  // The hit flashes white when drawn: blit parameter 0xFFFF tints toward white.
  Surface target;
  target.create(240, 320);
  renderTarget = &target;
  Sprite red(20, 20, 0, 0, 0, 0);
  auto* redSet = pictureSet({"##", "##"});
  redSet->frames[0]->fill(0xF800);
  red.setImageSet(redSet);
  red.hitFlash = 1;
  red.draw();
  EXPECT_EQ(target.pixel(19, 19), 0xF3EF);
  renderTarget = savedTarget;
}

TEST_F(Collision, RotatedSpritesCollideByDirectionNotSpin) {
  // A 10-frame rotated set of a horizontal bar: heading 90 turns it upright.
  Surface* bar = newSurface(9, 9);
  for (int x = 0; x < 9; ++x) bar->pixels[4 * 9 + x] = 0xFFFF;
  auto* rotated = keep(new RotatedImageSet(bar, 10));
  Sprite* target = new Sprite(100, 100, 0, 90, 0, 0);
  target->setImageSet(rotated);
  target->collisionLayer = 4;
  target->spinFlag = 1;
  target->spinAngle = 0;  // shown flat, but tested upright
  scene.root->addChildBack(target);
  Sprite mover(100, 97, 0, 0, 0, 0);
  mover.setImageSet(pictureSet({"##", "##"}));  // a one-pixel box would be empty
  mover.collisionLayer = 3;
  EXPECT_TRUE(scene.root->collide(&mover));
  mover.x = 97;
  mover.y = 100;
  EXPECT_FALSE(scene.root->collide(&mover));
}

namespace {

// A mover that acts through its bounds as a shock wave does: each time it
// meets the last child of `into` it adds a sprite at the front of `into`, the
// list being walked. It adds at most 20, so that a walk that laps the list
// still ends and the test can count the laps.
class FrontAdder : public Sprite {
 public:
  explicit FrontAdder(Sprite* into) : Sprite(0, 0, 0, 0, 0, 0), into_(into) { collisionLayer = CollisionLayer::Blast; }
  int bounds(Rect& out, Sprite* other) override {
    out = Rect{};
    ++other->word1;  // visits
    if (other == into_->firstChild->prev && added < 20) {
      ++added;
      into_->addChildFront(new Sprite(0, 0, 0, 0, 0, 0));
    }
    return 0;
  }
  int added = 0;

 private:
  Sprite* into_;
};

}  // namespace

// The walk over a list's children, in a plain list and on a roof, ends after
// the children it started with, whatever the mover adds to that list.
TEST_F(Collision, AWalkEndsWhateverTheMoverAddsToTheListItWalks) {
  for (bool roof : {false, true}) {
    SCOPED_TRACE(roof ? "roof group" : "plain list");
    ElevatedNode node(120, 160, 0, 64);
    auto* face = new ElevatedFace(0, 0, 10, 10, 0, FaceMode::RoofGroup, &node);
    node.addChildFront(face);
    Sprite plain(0, 0, 0, 0, 0, 0);
    Sprite& list = roof ? static_cast<Sprite&>(*face) : plain;
    std::vector<Sprite*> bullets;
    for (int i = 0; i < 3; ++i) {
      Sprite* b = new Sprite(0, 0, 0, 0, 0, 0);
      b->collisionLayer = CollisionLayer::EnemyShot;
      list.addChildFront(b);
      bullets.push_back(b);
    }
    FrontAdder wave(&list);
    Sprite& top = roof ? static_cast<Sprite&>(node) : plain;
    EXPECT_FALSE(top.collide(&wave));
    EXPECT_EQ(wave.added, 1);
    for (Sprite* b : bullets) EXPECT_EQ(b->word1, 1) << "visits";
  }
}
