// Item drops, pick-ups and item carriers in a real stage.
#include <gtest/gtest.h>

#include <vector>

#include "game/enemies/explosions.h"
#include "game/enemies/rockets.h"
#include "game/item_objects.h"
#include "game/items.h"
#include "tests/game_fixture.h"
#include "tests/support/teardown.h"

using game_test::StageTest;
using game_test::allIn;

namespace {


// Each test starts in a running stage with the fly-in over and one quiet frame played. Tests place
// sprites in the scene's lists by hand and advance with glide, which steps whole game frames, so
// pick-ups and releases go through the normal update.
class ItemsTest : public StageTest {
 protected:
  PlayerShip* ship = nullptr;
  // A stand-alone sprite that is in no list. It only gives drops their position, which is why a
  // dropped item is expected at x 100.
  Sprite source{100, 100, 0, 0, 0, 0};

  void SetUp() override {
    StageTest::SetUp();
    ship = enterStage();
    ASSERT_NE(ship, nullptr);
    finishFlyIn();
    glide(1);
  }
  void TearDown() override {
    StageTest::TearDown();
    // The loaded pictures, so that the leak check sees only what the game leaks.
    testing_support::releaseLoadedContent();
  }
  Sprite* effects() { return scene->layers.get(11); }
  // The words 3, 0 are what a frame without keys or stylus records, so the ship gets an idle
  // frame's input before each step.
  void glide(int frames) {
    for (int i = 0; i < frames; ++i) {
      put({3, 0});
      step();
    }
  }
  // An item right on the ship, picked up in the next frame.
  void touch(int32_t type, uint16_t frame) {
    // The item sits exactly on the ship, so the touch does not depend on the size of either
    // picture. The list takes it over and the pick-up removes it, so the pointer must not be used
    // after the glide.
    auto* item = new Item(ship->x, ship->y, 270, type);
    item->frame = frame;
    item->age = 2;  // past the frame switch of the first update
    effects()->addChildFront(item);
    // Voices are silenced first, so a later soundStarted can only report a sound of this pick-up.
    game_test::silenceVoices();
    glide(1);
  }
  Item* dropAt(uint16_t time, int type) {
    scene->time = time;
    return dropItem(type, &source);
  }
};

}  // namespace

TEST_F(ItemsTest, DropsAreRationedByTypeGapAndPhase) {
  // The rows depend on their order, because a drop sets the time from which later rows of the same
  // type are measured. Type 1 drops at 672, so 1183 is refused: only 511 frames have passed. Type
  // 3 drops at 306, is refused at 561 (255 later) and allowed at 562 (256 later). Types keep
  // separate times, so going back from 1440 to 305 does no harm.
  struct Case {
    uint16_t time;
    int type;
    bool drops;
  } cases[] = {
      {300, 1, false}, {671, 1, false}, {672, 1, true},   {700, 1, false},  // gap 512 from the last
      {1183, 1, false}, {1440, 2, true}, {305, 3, false}, {306, 3, true},   {561, 3, false},
      {562, 3, true},  {40000, 4, false}, {2057, 5, false}, {2058, 5, true}, {9000, 7, false},
  };
  resetItemDrops();
  for (const Case& c : cases) {
    Item* item = dropAt(c.time, c.type);
    EXPECT_EQ(item != nullptr, c.drops) << c.time << " type " << c.type;
    if (item) {
      EXPECT_EQ(item->x, 100);
      EXPECT_EQ(effects()->firstChild, item);
      EXPECT_EQ(itemDropTimes[c.type], c.time);
    }
  }
  // Type 0 lets the stage and the time choose.
  resetItemDrops();
  stageIndex = 0;
  Item* first = dropAt(672, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->type, ItemType::Weapon);
  stageIndex = 2;
  // 2048 + 31 + 320 = 2399 = 74 * 32 + 31.
  Item* extra = dropAt(2048 + 31 + 32 * 10, 0);  // t mod 32 = 31
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->type, ItemType::ExtraShip);
  // 2048 + 640 + 160 = 2848 = 89 * 32, so here the remainder is 0.
  EXPECT_EQ(dropAt(2048 + 32 * 20 + 160, 0), nullptr) << "a = 0 asks for a big shield, which never drops";
}

TEST_F(ItemsTest, PickUpsRaisePowerSwitchWeaponsAndFillShieldAndShips) {
  ship->weaponKind = 0;
  ship->power = 1;
  // For a weapon item the frame is the weapon kind it gives. Frame 0 matches the ship's kind 0, so
  // the power rises from 1 to 2.
  touch(ItemType::Weapon, 0);
  EXPECT_EQ(ship->power, 2);
  EXPECT_EQ(ship->weaponKind, 0);
  EXPECT_TRUE(allIn<Item>(effects()).empty());

  touch(ItemType::Weapon, 1);
  EXPECT_EQ(ship->power, 2) << "another kind switches without raising the power";
  EXPECT_EQ(ship->weaponKind, 1);
  EXPECT_TRUE(game_test::soundStarted(6));

  // The small shield adds 12, from 20 to 32. The big one then stops at the full 40.
  ship->hitPoints = 20;
  touch(ItemType::SmallShield, 4);
  EXPECT_EQ(ship->hitPoints, 32);
  EXPECT_TRUE(game_test::soundStarted(9));
  touch(ItemType::BigShield, 4);
  EXPECT_EQ(ship->hitPoints, 40) << "never above a full shield";

  ship->lives = 9;
  touch(ItemType::ExtraShip, 5);
  EXPECT_EQ(ship->lives, 10);
  EXPECT_TRUE(game_test::soundStarted(7));

  touch(ItemType::ScoutWeapon, 3);
  ASSERT_NE(ship->leftScout, nullptr);
  EXPECT_TRUE(game_test::soundStarted(13));
}

TEST_F(ItemsTest, AnItemRisesThenZigzagsAndBlinksBeforeSwitching) {
  auto* item = new Item(60, 100, 270, ItemType::Weapon);
  effects()->addChildFront(item);
  glide(1);
  EXPECT_EQ(item->frame, 1) << "the first update switches A to B";
  EXPECT_EQ(item->speed, 5);
  glide(3);
  EXPECT_EQ(item->brake, 2);
  EXPECT_NE(item->script, nullptr);
  const int16_t y0 = item->y;
  glide(60);
  // y grows downward, so a larger y is a lower place on the screen.
  EXPECT_GT(item->y, y0) << "the drift sinks";
  glide(1);
  // The glides add up to 1 + 3 + 60 + 1 = 65 updates, one step of age each.
  EXPECT_EQ(item->age, 65);
  EXPECT_EQ(item->frame, 0);
}

TEST_F(ItemsTest, CarriersReleaseTheirItemOrGemsEveryTime) {
  Sprite* carrier = new ItemCarrier(80, 80, 3, 1);
  ASSERT_NE(carrier, nullptr);
  Rect box;
  EXPECT_EQ(carrier->bounds(box, nullptr), 1);
  EXPECT_EQ(box.right - box.left, 2);
  scene->layers.get(10)->addChildFront(carrier);
  // Damage is set directly, as a hit would leave it, and the carrier reacts to it in its next
  // update.
  carrier->damage = 5;
  glide(1);
  auto items = allIn<Item>(effects());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->type, ItemType::SmallShield);
  // The carrier may stay in its list for the frame in which it releases the item. It is only
  // required to be gone one frame later.
  glide(1);
  EXPECT_TRUE(allIn<ItemCarrier>(scene->layers.get(10)).empty());

  Sprite* gems = new ItemCarrier(80, 80, 0, 3);
  scene->layers.get(10)->addChildFront(gems);
  // Item type 0 makes the carrier give gems, three for each hit. The earlier gems are still alive,
  // so the count goes 3, 6, 9.
  for (int round = 1; round <= 3; ++round) {
    gems->damage = 10;
    glide(1);
    EXPECT_EQ(allIn<ScoreGem>(effects()).size(), 3u * round);
    ASSERT_EQ(allIn<ItemCarrier>(scene->layers.get(10)).size(), 1u) << "a gem carrier stays";
  }

  // An enemy's drop lands in the same list.
  resetItemDrops();
  // 672 is the earliest time at which type 1 drops after a reset. The second item in the count is
  // the small shield released above.
  scene->time = 672;
  dropItem(1, &source);
  EXPECT_EQ(allIn<Item>(effects()).size(), 2u);
}
