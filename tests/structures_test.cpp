// Ground structures, the stage 5 column field, pylons, the bridge and tiled
// strips, on a small game-like scene with the real pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/sprites/elevated.h"
#include "engine/sprites/tile_block.h"
#include "game/bosses/stage1_boss.h"
#include "game/bosses/stage6_boss.h"
#include "game/enemies/turrets.h"
#include "game/item_objects.h"
#include "game/structures/bridge.h"
#include "game/structures/columns.h"
#include "game/structures/elevated_structure.h"
#include "game/structures/pylon.h"
#include "game/structures/structure_kinds.h"
#include "game/structures/structure_recipes.h"
#include "game/structures/tiled_strip.h"
#include "platform/headless/headless.h"
#include "tests/enemies_fixture.h"

using namespace enemies_test;

namespace {

// A plain copy of what an ItemCarrier held. The recipe test deletes each structure before it
// checks the carriers, so it keeps these values rather than pointers into the tree.
struct CarrierMade {
  int32_t itemType;
  uint16_t hitPoints;
};

class Structures : public EnemyTest {
 protected:
  // Hands the loaded pictures back, so a later suite's fresh machine leaks nothing.
  void SetUp() override {
    EnemyTest::SetUp();
  }
  void clearScreen(uint16_t c = 0) { screen.fill(c); }
  // Counts pixels whose value is not 0. Colour 0 is therefore the same as "not drawn", and the
  // count measures a drawing exactly only after clearScreen() with its default of 0.
  int litPixels() const {
    int n = 0;
    for (int i = 0; i < 240 * 320; ++i) n += screen.pixels[i] != 0;
    return n;
  }
};

// Depth-first walk that visits the sprite itself before its children. The children are read after
// f(s) returns, so f must not delete the sprite it is given.
void walk(Sprite* s, const std::function<void(Sprite*)>& f) {
  f(s);
  for (Sprite* c : children(s)) walk(c, f);
}

// The parts of a built structure, by class.
struct Parts {
  // The field order matters: the table in EveryKindBuildsItsParts fills this struct by position,
  // so a new or moved counter means reordering its rows too.
  int walls = 0, caps = 0, roofs = 0, storeys = 0, guns = 0, lasers = 0, roofGuns = 0, octagons = 0, boss1 = 0,
      boss6 = 0, carriers = 0;
  bool operator==(const Parts&) const = default;
};

// Each sprite adds to one counter at most, because the chain stops at the first class that fits. A
// class derived from another must be tested before its base, or it is counted as the base. The
// root is left out of the storeys, so that number means structures standing on the one that was
// built.
Parts partsOf(Sprite* root) {
  Parts p;
  walk(root, [&](Sprite* s) {
    if (auto* f = dynamic_cast<ElevatedFace*>(s))
      ++(f->mode == FaceMode::RoofGroup ? p.caps : p.walls);
    else if (dynamic_cast<ElevatedTileBlock*>(s))
      ++p.roofs;
    else if (dynamic_cast<ElevatedNode*>(s) && s != root)
      ++p.storeys;
    else if (dynamic_cast<LaserTurret*>(s))
      ++p.lasers;
    else if (dynamic_cast<GunTurret*>(s))
      ++p.guns;
    else if (dynamic_cast<RoofTurret*>(s))
      ++p.roofGuns;
    else if (dynamic_cast<PulseOctagon*>(s))
      ++p.octagons;
    else if (dynamic_cast<Stage1BossA*>(s))
      ++p.boss1;
    else if (dynamic_cast<Stage6BossA*>(s))
      ++p.boss6;
    else if (dynamic_cast<ItemCarrier*>(s))
      ++p.carriers;
  });
  return p;
}

// Lists the carriers in the same parent-first order as walk(), with the root included in the
// search.
std::vector<CarrierMade> carriersIn(Sprite* root) {
  std::vector<CarrierMade> out;
  walk(root, [&](Sprite* s) {
    if (auto* c = dynamic_cast<ItemCarrier*>(s)) out.push_back({c->type, c->hitPoints});
  });
  return out;
}

// Comparing these strings instead of the structs makes a failed check print every count by name,
// so the wrong part is seen at once.
std::string describe(const Parts& p) {
  char b[200];
  snprintf(b, sizeof b,
           "walls %d caps %d roofs %d storeys %d guns %d lasers %d roofGuns %d octagons %d boss %d/%d carriers %d",
           p.walls, p.caps, p.roofs, p.storeys, p.guns, p.lasers, p.roofGuns, p.octagons, p.boss1, p.boss6,
           p.carriers);
  return b;
}

}  // namespace

// ---- recipes ------------------------------------------------------------------------------

TEST_F(Structures, EveryKindBuildsItsParts) {
  // One row is one kind with the parts its whole tree must hold, storeys and their contents
  // included. Kind 10 has five guns, for example, but RingOrderOfKind10 finds just four of them
  // directly on the main cap; the fifth sits elsewhere in the tree.
  struct Case {
    int kind;
    Parts parts;
  };
  //            walls caps roofs storeys guns lasers roofGuns octagons boss1 boss6 carriers
  const Case cases[] = {
      {8, {14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  {9, {8, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
      {10, {14, 2, 1, 1, 5, 0, 0, 0, 0, 0, 0}}, {11, {8, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0}},
      {12, {14, 2, 1, 1, 5, 0, 0, 0, 0, 0, 0}}, {13, {8, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0}},
      {14, {4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  {15, {8, 1, 0, 0, 5, 0, 0, 0, 0, 0, 0}},
      {27, {8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},  {32, {4, 1, 0, 0, 1, 0, 0, 8, 0, 0, 0}},
      {34, {16, 0, 2, 1, 0, 1, 0, 2, 0, 0, 0}}, {35, {20, 0, 2, 1, 0, 7, 0, 2, 0, 0, 0}},
      {37, {8, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}},  {50, {16, 1, 1, 1, 1, 0, 0, 2, 0, 0, 0}},
      {54, {4, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}},  {55, {16, 0, 2, 1, 0, 0, 1, 0, 0, 0, 0}},
      {56, {16, 0, 2, 1, 0, 0, 1, 0, 0, 0, 0}}, {57, {26, 0, 3, 2, 0, 2, 0, 0, 0, 1, 0}},
      {58, {8, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
  };
  std::vector<CarrierMade> carriersMade;
  for (const Case& c : cases) {
    // The two values after the position are p1 and p2, which most recipes read as height (48) and
    // lifetime (30000); the last value, 90, is p5, the laser angle for kind 34.
    Sprite* s = spawnObject(c.kind, 120, 100, 48, 30000, 0, 0, 90);
    ASSERT_NE(s, nullptr) << c.kind;
    EXPECT_EQ(describe(partsOf(s)), describe(c.parts)) << "kind " << c.kind;
    for (const CarrierMade& m : carriersIn(s)) carriersMade.push_back(m);
    auto* root = dynamic_cast<ElevatedStructure*>(s);
    ASSERT_NE(root, nullptr) << c.kind;
    EXPECT_EQ(root->collisionLayer, 0);
    EXPECT_EQ(root->speed, 0);
    EXPECT_EQ(root->script, nullptr);
    delete s;
  }
  // The list has gathered carriers over the whole table, so a size of 1 says that kind 27, the one
  // row with a 1 in the last column, is the sole source.
  EXPECT_EQ(carriersMade.size(), 1u);
  EXPECT_EQ(carriersMade[0].itemType, 4);
  EXPECT_EQ(carriersMade[0].hitPoints, 20);

  // Kind 26 stays out of the table because it is a plain TileBlock and no ElevatedNode, so the
  // loop's cast to ElevatedStructure would fail for it.
  Sprite* block = spawnObject(26, 10, 20, 0, 0, 0, 0, 0);
  auto* tb = dynamic_cast<TileBlock*>(block);
  ASSERT_NE(tb, nullptr);
  EXPECT_EQ(dynamic_cast<ElevatedNode*>(block), nullptr);
  EXPECT_EQ(tb->rowCount, 21);
  EXPECT_EQ(tb->rows, tile_tables::groundBlock.rows);
  delete block;
}

TEST_F(Structures, RecipesReadTheirValuesAndDifficulty) {
  // Height and lifetime from p1 and p2; kinds 37 and 54 fix the height.
  auto* k9 = static_cast<ElevatedStructure*>(createStructure9(0, 0, 32, static_cast<uint16_t>(-300), 0, 0, 0));
  EXPECT_EQ(k9->height, 32);
  // The parameter is unsigned 16 bit, so -300 travels as 65236 and has to come back as -300 in the
  // signed lifetime. Losing the sign would turn a line on the ground into a frame number.
  EXPECT_EQ(k9->lifetime, -300);
  auto* k37 = static_cast<ElevatedStructure*>(createStructure37(0, 0, 99, static_cast<uint16_t>(-380), 0, 0, 0));
  EXPECT_EQ(k37->height, 40);
  EXPECT_EQ(k37->lifetime, -380);
  // Kind 32 is the reverse of kind 37: it takes its height from p1 but ignores p2, so the 1234
  // passed here must not show up in the lifetime.
  auto* k32 = static_cast<ElevatedStructure*>(createStructure32(0, 0, 160, 1234, 0, 0, 0));
  EXPECT_EQ(k32->height, 160);
  EXPECT_EQ(k32->lifetime, -350);
  EXPECT_EQ(k32->imageSet, getImageSet(54));
  delete k9;
  delete k37;
  delete k32;

  // Kind 34's laser takes its angle from p5.
  Sprite* k34 = createStructure34(0, 0, 8, 0, 0, 0, 135);
  // The start value -1 is no angle in use, so a tree without a laser fails the check below instead
  // of passing by chance.
  int angle = -1;
  walk(k34, [&](Sprite* s) {
    if (dynamic_cast<LaserTurret*>(s)) angle = s->direction;
  });
  EXPECT_EQ(angle, 135);
  delete k34;

  // Kind 35: eight lasers on the roof on HARD, six otherwise, and one on the storey.
  for (uint8_t d : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
    // The recipe picks the number of lasers while it builds, so the difficulty must be set before
    // the call. The 7 lasers in kind 35's row of the table above likewise hold only for a
    // difficulty other than 2.
    difficulty = d;
    Sprite* s = createStructure35(0, 0, 16, 0, 0, 0, 0);
    EXPECT_EQ(partsOf(s).lasers, d == 2 ? 9 : 7) << int(d);
    delete s;
  }

  // Kind 50's post lives to minus p2.
  Sprite* k50 = createStructure50(0, 0, 0, 270, 0, 0, 0);
  int16_t postLife = 0;
  // The root is an ElevatedStructure too, so it is skipped by address; what remains is the post
  // standing on it.
  walk(k50, [&](Sprite* s) {
    if (auto* st = dynamic_cast<ElevatedStructure*>(s); st && s != k50) postLife = st->lifetime;
  });
  EXPECT_EQ(postLife, -270);
  delete k50;
}

TEST_F(Structures, RingOrderOfKind10) {
  Sprite* s = createStructure10(120, 160, 48, 30000, 0, 0, 0);
  auto kids = children(s);
  // The checks below go by index, with faces at 0 to 9, the tiled roof at 10 and the cap at 11.
  // ASSERT ends the test here if the count is off, before an index can run past the end.
  ASSERT_EQ(kids.size(), 12u);
  for (int i = 0; i < 10; ++i) EXPECT_NE(dynamic_cast<ElevatedFace*>(kids[i]), nullptr);
  // Walls in the listed order: the first two are frame 10, mode 6 then 9.
  EXPECT_EQ(static_cast<ElevatedFace*>(kids[0])->mode, 6);
  EXPECT_EQ(kids[0]->x, -96);
  EXPECT_EQ(static_cast<ElevatedFace*>(kids[1])->mode, 9);
  auto* roof = dynamic_cast<ElevatedTileBlock*>(kids[10]);
  ASSERT_NE(roof, nullptr);
  EXPECT_EQ(roof->rows, tile_tables::roof6x6Left.rows);
  EXPECT_EQ(roof->x, -75);
  auto* cap = dynamic_cast<ElevatedFace*>(kids[11]);
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->mode, FaceMode::RoofGroup);
  EXPECT_EQ(cap->texture, getImageSet(7)->frame(8));
  auto onCap = children(cap);
  ASSERT_EQ(onCap.size(), 5u);
  auto* top = dynamic_cast<ElevatedStructure*>(onCap[0]);
  ASSERT_NE(top, nullptr);
  // The storey has a lifetime of its own, 5650, and does not inherit the 30000 given to the
  // structure below it. Being positive, it is a frame number.
  EXPECT_EQ(top->lifetime, 5650);
  EXPECT_EQ(top->height, 64);
  // The storey comes first on the cap, so gun i is child i + 1. The order is left pair, then right
  // pair, each with the smaller y first.
  const int corners[4][2] = {{-45, -45}, {-45, 45}, {45, -45}, {45, 45}};
  for (int i = 0; i < 4; ++i) {
    auto* g = dynamic_cast<GunTurret*>(onCap[i + 1]);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->type, 28);
    EXPECT_EQ(g->x, corners[i][0]);
    EXPECT_EQ(g->y, corners[i][1]);
  }
  delete s;

  // Kind 12: the right-hand roof, two walls on the right and a longer-lived storey.
  Sprite* r = createStructure12(120, 160, 48, 30000, 0, 0, 0);
  // Kind 12 uses the same index layout as kind 10, so the roof is again child 10 and the cap child
  // 11, with the storey as the cap's first child.
  auto rk = children(r);
  EXPECT_EQ(rk[4]->x, 96);
  EXPECT_EQ(static_cast<ElevatedFace*>(rk[5])->mode, 4);
  EXPECT_EQ(static_cast<ElevatedTileBlock*>(rk[10])->rows, tile_tables::roof6x6Right.rows);
  EXPECT_EQ(static_cast<ElevatedStructure*>(children(rk[11])[0])->lifetime, 6960);
  delete r;
}

TEST_F(Structures, TheTowersCarryTheRealBossesOnTheirRoofs) {
  // The bosses have different classes, so each case brings its own test for the class it expects.
  struct Case {
    int kind;
    std::function<bool(Sprite*)> isBoss;
    uint16_t imageSet;
  } cases[] = {
      {11, [](Sprite* s) { return dynamic_cast<Stage1BossA*>(s) != nullptr; }, 32},
      {57, [](Sprite* s) { return dynamic_cast<Stage6BossA*>(s) != nullptr; }, 71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Sprite* tower = spawnObject(c.kind, 120, 100, 48, 30000, 0, 0, 0);
    ASSERT_NE(tower, nullptr);
    Sprite* boss = nullptr;
    walk(tower, [&](Sprite* s) {
      if (!boss && c.isBoss(s)) boss = s;
    });
    ASSERT_NE(boss, nullptr);
    // Positions are relative to the parent, so a boss at x 0 with the tiled roof as its parent
    // sits on the roof's own x and moves along with the tower.
    EXPECT_NE(dynamic_cast<ElevatedTileBlock*>(boss->parent), nullptr);
    EXPECT_EQ(boss->x, 0);
    EXPECT_EQ(boss->imageSet, getImageSet(c.imageSet));
    delete tower;
  }
}

// ---- lifetimes ----------------------------------------------------------------------------

TEST_F(Structures, LifetimeIsAFrameOrALine) {
  struct Case {
    int16_t lifetime, y;
    uint16_t timeAfterFrame;
    bool stays;
  };
  // Zero or less is a line: the structure goes once y is greater than minus the lifetime, so -400
  // keeps it at y 400 and removes it at 401. A positive value is a time: 3000 still stays at 3000
  // and goes at 3001, whatever y is.
  const Case cases[] = {
      {0, 0, 10, true},         {0, 1, 10, false},         // lifetime 0: gone once below y 0
      {-400, 400, 10, true},    {-400, 401, 10, false},    // off the screen but above its line
      {3000, 160, 3000, true},  {3000, 160, 3001, false},  // a frame: the first update after it
      {3000, -500, 3001, false},                            // wherever it is
  };
  for (const Case& c : cases) {
    // frame() advances the clock by one before the structure is judged, so the time is set one
    // short of the value in the case.
    scene->time = static_cast<uint16_t>(c.timeAfterFrame - 1);
    place(new ElevatedStructure(120, c.y, 0, c.lifetime, 7), 3);
    frame();
    EXPECT_EQ(childCount(lists[3]), c.stays ? 1 : 0) << c.lifetime << " y " << c.y << " t " << c.timeAfterFrame;
    // Survivors must go before the next case, since the check counts what is in the list.
    clearList(3);
  }
}

TEST_F(Structures, Kind50PostGoesByTheProjectedLine) {
  // Height 16: the post's ground is y + (y - 160) / 16, which passes 270 at y 265.
  Sprite* s = place(createStructure50(120, 264, 0, 270, 0, 0, 0), 3);
  auto guns = [&] { return partsOf(s).guns; };
  // At y 264 the post's ground is 264 + 104 / 16 = 270, which is not yet past its line. At 265 it
  // is 265 + 105 / 16 = 271, and the post goes with the gun it carries.
  frame();
  EXPECT_EQ(guns(), 1);
  EXPECT_EQ(partsOf(s).storeys, 1);
  s->y = 265;
  frame();
  EXPECT_EQ(guns(), 0);
  EXPECT_EQ(partsOf(s).storeys, 0);
  EXPECT_EQ(childCount(lists[3]), 1);
  // The structure under the post has a separate line: it stays at y 370 and is removed at 371.
  // After that last frame s no longer points to a live sprite, so only the list is asked.
  s->y = 370;
  frame();
  EXPECT_EQ(childCount(lists[3]), 1);
  s->y = 371;
  frame();
  EXPECT_EQ(childCount(lists[3]), 0);
}

// ---- PulseOctagon -------------------------------------------------------------------------

TEST_F(Structures, OctagonPulsesOutward) {
  // The octagon's position is relative to this holder, so its centre on the screen is 100 + 10
  // across and 100 - 10 down, the cx and cy below.
  Sprite* holder = place(new Sprite(100, 100, 0, 0, 0, 0), 3);
  auto* o = new PulseOctagon(10, -10, 6, 6, 0);
  holder->addChildBack(o);
  const int cx = 110, cy = 90;

  // Time 0, phase 0: one outline of radius gap, every pixel once, diagonals of 3.
  scene->time = 0;
  clearScreen();
  o->draw();
  // Four straight sides of 6, 6, 5 and 7 pixels and four diagonals of 3 make 36, so a gap in the
  // outline or a stray pixel changes the count.
  EXPECT_EQ(litPixels(), 6 + 6 + 5 + 7 + 4 * 3);
  uint16_t c112 = screen.pixel(cx, cy - 6);
  EXPECT_NE(c112, 0);
  EXPECT_EQ(screen.pixel(cx - 6, cy), c112);
  EXPECT_EQ(screen.pixel(cx + 5, cy - 4), c112);  // on a diagonal
  EXPECT_EQ(screen.pixel(cx, cy - 7), 0);

  // Step 1: two outlines, the outer brighter.
  scene->time = 4;
  clearScreen();
  o->draw();
  EXPECT_GT(screen.pixel(cx, cy - 6), 0);
  // The mask keeps the lowest five bits, one colour channel, so brightness can be compared as a
  // plain number. From dark to bright the order is inner outline, outer outline, then the single
  // outline of step 0.
  EXPECT_LT(screen.pixel(cx, cy - 6) & 0x1F, screen.pixel(cx, cy - 7) & 0x1F);
  EXPECT_LT(screen.pixel(cx, cy - 7) & 0x1F, c112 & 0x1F);

  // Step 7 shows nothing; phase 4 is half a cycle on.
  scene->time = 28;
  clearScreen();
  o->draw();
  EXPECT_EQ(litPixels(), 0);
  // A step lasts four ticks and the phase is added to it: time 28 gives 28 / 4 = 7, and time 12
  // with phase 4 gives 12 / 4 + 4 = 7, the empty step again.
  o->phase = 4;
  scene->time = 12;  // step 7 again
  clearScreen();
  o->draw();
  EXPECT_EQ(litPixels(), 0);
}

// ---- columns ------------------------------------------------------------------------------

TEST_F(Structures, ColumnWrapsSidewaysBeforeItMoves) {
  struct Case {
    int16_t before, after;
  };
  // The loop is 320 pixels wide and x may lie from -30 to 270, both ends included. One pixel
  // outside jumps a full loop: -31 + 320 = 289 and 271 - 320 = -49.
  for (Case c : {Case{-31, 289}, Case{271, -49}, Case{-30, -30}, Case{270, 270}}) {
    auto* col = place(new Column(c.before, 100, 160, false, 1), 3);
    col->script = nullptr;  // no slide: only the wrap
    frame();
    EXPECT_EQ(col->x, c.after) << c.before;
    clearList(3);
  }
  // A column with y 337 is past the lower limit of 336 and does not survive its first update.
  auto* col = place(new Column(100, 337, 160, false, 1), 3);
  (void)col;
  frame();
  EXPECT_EQ(childCount(lists[3]), 0);
}

TEST_F(Structures, ColumnSlidesInBurstsOfA44FrameCycle) {
  auto* right = place(new Column(20, 100, 160, false, 3), 3);
  auto* left = place(new Column(200, 120, 160, true, 3), 3);
  EXPECT_EQ(right->direction, 0);
  EXPECT_EQ(left->direction, 180);
  // The cycle is 2, 4, ten times 6, 4, 2 and then 30 frames of rest, 44 frames in all; the 45th
  // entry shows it starting over.
  std::vector<int> speeds, expected = {2, 4};
  for (int i = 0; i < 10; ++i) expected.push_back(6);
  expected.insert(expected.end(), {4, 2});
  for (int i = 0; i < 30; ++i) expected.push_back(0);
  expected.push_back(2);  // and again
  for (size_t i = 0; i < expected.size(); ++i) {
    frame();
    speeds.push_back(right->speed);
  }
  EXPECT_EQ(speeds, expected);
  // The speeds of one burst add up to 72. Speed 2 moves a column one pixel, as the wave test
  // shows, so a burst covers about 36 pixels, and the limit of 30 leaves room for rounding.
  EXPECT_GT(right->x, 20 + 30);
  EXPECT_LT(left->x, 200 - 30);
  EXPECT_EQ(right->y, 100);
  auto* col = left;
  // Walls, the glow at its foot, then the cap with the field and a carrier.
  auto kids = children(col);
  ASSERT_EQ(kids.size(), 6u);
  EXPECT_NE(dynamic_cast<PulseOctagon*>(kids[4]), nullptr);
  EXPECT_EQ(kids[5], col->cap);
  auto onCap = children(col->cap);
  ASSERT_EQ(onCap.size(), 2u);
  auto* field = dynamic_cast<ForceField*>(onCap[0]);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->blitMode, BlitMode::RotateChannels);
  auto* carrier = dynamic_cast<ItemCarrier*>(onCap[1]);
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(carrier->type, 0);
  EXPECT_EQ(carrier->hitPoints, 1);
}

TEST_F(Structures, WaveMakesSixRowsAndGoesAtTwoThousand) {
  auto* wave = place(static_cast<ColumnWave*>(createColumnWave(0, 0, 0, 0, 0, 0, 0)), 5);
  auto columns = [&] {
    int n = 0;
    walk(wave, [&](Sprite* s) { n += dynamic_cast<Column*>(s) != nullptr; });
    return n;
  };
  frame();
  // The wave does not hold columns directly: each row is a group of four columns, and the group is
  // the wave's child.
  auto groups = children(wave);
  ASSERT_EQ(groups.size(), 1u);
  auto row = children(groups[0]);
  ASSERT_EQ(row.size(), 4u);
  // Put first one after another: the last made (i = 3) leads the ring.
  EXPECT_EQ(static_cast<Column*>(row[0])->direction, 0);
  EXPECT_EQ(row[0]->x, 220 + 1);  // made this frame and already moved by speed 2
  EXPECT_EQ(row[3]->x, -20 + 1);
  // Rows come 256 frames apart, at frames 1, 257, 513, 769, 1025 and 1281. The newest group is put
  // first among the wave's children, so groups[0] is now the second row, which slides the other
  // way.
  frame(256);
  groups = children(wave);
  ASSERT_EQ(groups.size(), 2u);
  auto second = children(groups[0]);
  EXPECT_EQ(static_cast<Column*>(second[0])->direction, 180);
  EXPECT_EQ(second[3]->x, 20 - 1);
  // 257 frames have run so far; this brings the total to 1999, the last frame on which the wave
  // still exists.
  frame(1999 - 257);
  EXPECT_EQ(wave->counter, 1999);
  EXPECT_EQ(columns(), 4);  // only the row made at 1281 is still above y 336
  EXPECT_EQ(childCount(wave), 6);  // the emptied groups stay
  frame();
  EXPECT_EQ(childCount(lists[5]), 0);
}

TEST_F(Structures, ForceFieldBurnsTheShipInItsSquare) {
  auto* field = place(new ForceField(1), 4);
  field->x = 100;
  field->y = 100;
  EXPECT_EQ(field->blitMode, BlitMode::SwapRedBlue);
  struct Pulse {
    uint16_t time, radius;
  };
  // The radius swings in a cycle of 64 ticks. With whole-number division it is 30 + t / 2 up to t
  // 31 and 60 - t / 2 from t 32: 31 gives 45, 32 gives 44, 63 gives 29, and 64 starts again at 30.
  for (Pulse p : {Pulse{0, 30}, Pulse{30, 45}, Pulse{31, 45}, Pulse{32, 44}, Pulse{63, 29}, Pulse{64, 30}}) {
    scene->time = p.time;
    field->update();
    EXPECT_EQ(field->radius, p.radius) << p.time;
  }
  scene->time = 30;
  field->update();  // radius 45
  // The ship is moved by d on both axes at once, towards two opposite corners. At 52 it is still
  // hit although it is more than 70 pixels from the centre, so the reach is a square and not a
  // circle; 53 misses.
  for (int d : {52, 53}) {
    for (auto [sx, sy] : {std::pair{100 + d, 100 - d}, std::pair{100 - d, 100 + d}}) {
      ship->x = static_cast<int16_t>(sx);
      ship->y = static_cast<int16_t>(sy);
      ship->damage = 5;
      // The field reports no collision even when it burns. Damage starts at 5, so a hit that
      // leaves 2 shows that the value is overwritten, and a miss leaves the 5 alone.
      EXPECT_FALSE(field->collide(ship));
      EXPECT_EQ(ship->damage, d == 52 ? 2 : 5) << d;  // set, not added
    }
  }
  // A player shot over the field: nothing happens to either.
  Sprite shot(100, 100, 0, 0, 0, 0);
  shot.setImageSet(shipSet);
  shot.collisionLayer = CollisionLayer::PlayerShot;
  shot.hitPoints = 3;
  EXPECT_FALSE(field->collide(&shot));
  EXPECT_EQ(shot.damage, 0);
  EXPECT_EQ(field->damage, 0);
}

TEST_F(Structures, ForceFieldOnACapStandsAtTheProjectedTop) {
  scene->time = 30;
  auto* col = place(new Column(120, 100, 160, false, 1), 3);
  col->script = nullptr;
  frame();
  // For a height of 160 and y 100 the shift is (160 * -60) >> 8 = -9600 >> 8 = -38, rounded down,
  // so the cap stands at y 62, above the foot.
  ASSERT_EQ(col->projY, 100 + ((160 * (100 - 160)) >> 8));
  // The cap's item carrier is an air target of its own: only the field burns here.
  for (ItemCarrier* c : childrenOf<ItemCarrier>(col->cap)) delete c;
  ship->x = 120;
  ship->y = col->projY;
  ship->damage = 0;
  lists[3]->collide(ship);
  EXPECT_EQ(ship->damage, 2);
  // The ship is now 98 pixels below the cap at y 62, well beyond the reach of 52. The damage must
  // be cleared first, or the 2 from the hit above would still be there.
  ship->y = 100 + 60;
  ship->damage = 0;
  lists[3]->collide(ship);
  EXPECT_EQ(ship->damage, 0);
}

namespace {
// Stands in for a column: draw() notes its x instead of painting, so the log is the draw order.
// The log is held by reference and must outlive the recorder, which is why the test declares it
// before the groups.
struct Recorder : Sprite {
  Recorder(int16_t x, std::vector<int>& log) : Sprite(x, 0, 0, 0, 0, 0), log(log) {}
  void draw() override { log.push_back(x); }
  std::vector<int>& log;
};
}  // namespace

TEST_F(Structures, DepthSortDrawsOuterColumnsFirst) {
  std::vector<int> log;
  DepthSortGroup g;
  // Five children give four draws. A band holds one child, and 230 and 239 fall into the same one,
  // where the later child takes the place.
  for (int x : {130, 50, 10, 230, 239}) g.addChildBack(new Recorder(static_cast<int16_t>(x), log));
  g.draw();
  EXPECT_EQ(log, (std::vector<int>{10, 239, 50, 130}));  // 239 replaced 230 in the second outer slot
  log.clear();
  DepthSortGroup same;
  // 60 and 100 share a band, so 100 takes the place of 60. 200 lies further out and is drawn first
  // although it was added last.
  for (int x : {60, 100, 200}) same.addChildBack(new Recorder(static_cast<int16_t>(x), log));
  same.draw();
  EXPECT_EQ(log, (std::vector<int>{200, 100}));  // the later of two in one band
}

// ---- pylons -------------------------------------------------------------------------------

TEST_F(Structures, PylonDrawsOnlyWithItsFootOnScreen) {
  // The counter is shared by the pylons of the whole program. Starting it at 0 makes the frames
  // below independent of tests that ran before; it is advanced before use, so the first pylon gets
  // 1 and the third wraps from 3 to 0.
  pylonFrameCounter = 0;
  Pylon first(120, 0), second(120, 0);
  EXPECT_EQ(first.frame, 1);
  EXPECT_EQ(second.frame, 2);
  Pylon third(120, 0);
  EXPECT_EQ(third.frame, 0);  // image set 49 has three frames

  // Both edges count as off the screen: a foot at exactly y 0 or y 320 draws nothing at all.
  for (int16_t y : {int16_t{0}, int16_t{320}}) {
    Pylon p(60, y);
    clearScreen();
    p.draw();
    EXPECT_EQ(litPixels(), 0) << y;
  }
  // At the centre the top is the foot: the lamp is centred on it.
  Pylon centre(120, 160);
  clearScreen();
  centre.draw();
  Surface* f = getImageSet(49)->frame(centre.frame);
  Surface expect;
  expect.create(240, 320);
  expect.drawLine(120, 160, 120, 160, 0x6B60);
  blit(expect, *f, static_cast<int16_t>(120 - f->width / 2), static_cast<int16_t>(160 - f->height / 2), nullptr,
       BlitMode::KeyedCopy, 0, 0);
  // The index is y * 240 + x, so the four positions left out are the direct neighbours of the
  // centre pixel: right, above, below and left. Everywhere else the picture must match exactly.
  int differ = 0;
  for (int i = 0; i < 240 * 320; ++i) differ += (expect.pixels[i] != screen.pixels[i]) && (i != 160 * 240 + 121) &&
                                                (i != 159 * 240 + 120) && (i != 161 * 240 + 120) &&
                                                (i != 160 * 240 + 119);
  EXPECT_EQ(differ, 0);
  expect.freePixels();

  // One lamp frame only: every pylon shows frame 0.
  ImageSet* real = getImageSet(49);
  ImageSet one(1);
  one.addStrip(0, shipPicture, 1);
  // This set lives on the stack and replaces the real one for the whole program, so the real one
  // is registered again before the test ends. Otherwise later lookups of set 49 would reach an
  // object that is gone.
  registerImageSet(49, &one);
  Pylon a(0, 0), b(0, 0);
  EXPECT_EQ(a.frame, 0);
  EXPECT_EQ(b.frame, 0);
  registerImageSet(49, real);
}

// ---- bridge -------------------------------------------------------------------------------

TEST_F(Structures, BridgeCarriesPillarsAndPlatesAndLivesItsProgram) {
  renderTarget = nullptr;  // the towers' guns keep their shots
  auto* bridge = place(static_cast<Bridge*>(createBridge(120, -100, 0, 0, 0, 0, 0)), 7);
  int pillars = 0, decks = 0;
  for (Sprite* c : children(bridge)) {
    pillars += dynamic_cast<BridgePillar*>(c) != nullptr;
    decks += dynamic_cast<BridgeDeck*>(c) != nullptr;
  }
  EXPECT_EQ(pillars, 24);
  EXPECT_EQ(decks, 9);
  EXPECT_EQ(bridge->speed, 4);
  EXPECT_EQ(bridge->direction, 160);

  int towersMade = 0, lastTowers = 0, firstDrop = 0, lastDrop = 0;
  for (int n = 1; n <= 1389; ++n) {
    frame();
    // ASSERT is needed here: if the bridge has left the list early, the pointer is dead and
    // children(bridge) below must not run.
    ASSERT_EQ(childCount(lists[7]), 1) << n;
    int towers = 0;
    for (Sprite* c : children(bridge)) towers += dynamic_cast<BridgeTower*>(c) != nullptr;
    // Only rises in the count are added up, so towers that disappear later do not lower the total
    // of towers made.
    if (towers > lastTowers) {
      towersMade += towers - lastTowers;
      if (!firstDrop) firstDrop = n;
      lastDrop = n;
    }
    lastTowers = towers;
    // Pillars and plates stay within the 384-pixel loop once the bridge heads down.
    if (n > 200)
      for (Sprite* c : children(bridge)) {
        // Towers are exempt because the loop applies to the pillars and plates; those jump back up
        // by 384 when they pass the bottom.
        if (!dynamic_cast<BridgeTower*>(c)) {
          ASSERT_LE(c->y, 336 + 13) << n;
        }
      }
  }
  EXPECT_EQ(towersMade, 14);
  EXPECT_EQ(firstDrop, 138);
  EXPECT_EQ(lastDrop, 906);
  frame();
  EXPECT_EQ(childCount(lists[7]), 0);
}

TEST_F(Structures, LeftPillarWrappingAtTheExtraShipFrameGetsACarrier) {
  struct Case {
    int16_t x;
    uint16_t time;
    bool carrier;
  };
  // Three conditions meet in the first two cases: the pillar wraps in this frame, its x is below
  // 120, and the time is exactly 2330. One frame early or late, or x 120 itself, gives no carrier.
  for (Case c : {Case{60, 2330, true}, Case{119, 2330, true}, Case{120, 2330, false}, Case{60, 2331, false},
                 Case{60, 2329, false}}) {
    auto* p = place(new BridgePillar(c.x, 337, 160, 1), 3);
    scene->time = static_cast<uint16_t>(c.time - 1);
    frame();
    // Past 336 the pillar goes back by the full loop, 337 - 384 = -47, with or without a carrier.
    EXPECT_EQ(p->y, 337 - 384);
    const std::vector<CarrierMade> made = carriersIn(p->cap);
    EXPECT_EQ(childCount(p->cap), c.carrier ? 1 : 0) << c.x << " " << c.time;
    ASSERT_EQ(made.size(), c.carrier ? 1u : 0u);
    if (c.carrier) {
      EXPECT_EQ(made[0].itemType, 5);
      EXPECT_EQ(made[0].hitPoints, 10);
    }
    clearList(3);
  }
}

// ---- tiled strip ------------------------------------------------------------------------------

class Strips : public Structures {
 protected:
  void SetUp() override {
    Structures::SetUp();
    tile.create(32, 32);
    tile.fill(0x3186);
    // The white column marks the left edge of every tile, so the tests can read the strip's
    // sideways position from the screen.
    for (int y = 0; y < 32; ++y) tile.pixels[y * 32] = 0xFFFF;  // a marker column on the left
    tiles = new ImageSet(1);
    tiles->addStrip(0, tile, 1);
  }
  void TearDown() override {
    // The image set goes before the pixels of the tile it was made from, and both go before the
    // base class tears down.
    delete tiles;
    tile.freePixels();
    Structures::TearDown();
  }
  TiledStrip* strip(int16_t x, int16_t y, int16_t level, uint16_t rows) {
    auto* s = new TiledStrip(x, y, level, rows);
    s->setImageSet(tiles);
    return place(s, 2);
  }
  Surface tile;
  ImageSet* tiles = nullptr;
};

TEST_F(Strips, SkipsRowsAboveTheScreen) {
  scene->time = 0;  // shift = w
  // Rows are 32 pixels high, so row 3 starts at -100 + 96 = -4 and is the first one visible. Each
  // row begins 8 pixels further left than the one above: 100 - 24 - 32 = 44 for row 3 and 36 for
  // row 4.
  TiledStrip* s = strip(100, -100, 0, 300);
  clearScreen();
  s->draw();
  // Row 3 fills y -4..27 from x - 24 - 32; row 4 from y 28, from x - 32 - 32.
  EXPECT_EQ(screen.pixel(43, 0), 0);
  EXPECT_EQ(screen.pixel(44, 0), 0xFFFF);
  EXPECT_EQ(screen.pixel(44, 27), 0xFFFF);
  EXPECT_EQ(screen.pixel(36, 27), 0);
  EXPECT_EQ(screen.pixel(36, 28), 0xFFFF);
  EXPECT_EQ(screen.pixel(239, 0) != 0, true);
}

TEST_F(Strips, SlidesOnePixelAFrameAndRepeats) {
  TiledStrip* s = strip(100, 10, 0, 1);
  auto firstMarker = [&] {
    for (int x = 0; x < 240; ++x)
      if (screen.pixel(x, 10) == 0xFFFF) return x;
    return -1;
  };
  // The first marker is at 100 - 32 + t % 32. After 32 frames the strip has moved by a whole tile,
  // so time 32 looks the same as time 0.
  for (auto [t, at] : {std::pair{0, 100 - 32}, std::pair{1, 100 - 31}, std::pair{31, 100 - 1}, std::pair{32, 100 - 32}}) {
    scene->time = static_cast<uint16_t>(t);
    clearScreen();
    s->draw();
    EXPECT_EQ(firstMarker(), at) << t;
  }
  // Nothing below the screen or wholly above it; removed once below 320.
  s->y = 321;
  clearScreen();
  s->draw();
  EXPECT_EQ(litPixels(), 0);
  // The single row ends at -33 + 31 = -2, just above the screen.
  s->y = -33;
  clearScreen();
  s->draw();
  EXPECT_EQ(litPixels(), 0);
  s->y = 321;
  frame();
  EXPECT_EQ(childCount(lists[2]), 0);
}

TEST_F(Strips, LevelBlendsLevelZeroIsOpaque) {
  scene->time = 0;
  TiledStrip* opaque = strip(0, 0, 0, 1);
  clearScreen(0x1082);
  opaque->draw();
  EXPECT_EQ(screen.pixel(10, 10), 0x3186);
  // 128 is half of 256. The two colours average without rounding in each channel, red (6 + 2) / 2
  // = 4, green (12 + 4) / 2 = 8 and blue (6 + 2) / 2 = 4, which packs to 0x2104.
  opaque->blitParam = 128;
  clearScreen(0x1082);
  opaque->draw();
  EXPECT_EQ(screen.pixel(10, 10), 0x2104);  // the exact average
}

// ---- pictures and determinism ---------------------------------------------------------------

namespace {
// The running value is multiplied after every pixel, so the position of a colour counts as well as
// the colour itself. Overflow wraps, which is well defined for unsigned numbers.
uint32_t checksum(const Surface& s) {
  uint32_t h = 2166136261u;
  for (int i = 0; i < s.width * s.height; ++i) h = (h ^ s.pixels[i]) * 16777619u;
  return h;
}
}  // namespace

TEST_F(Structures, PicturesOfBuiltStructures) {
  scene->time = 100;
  place(spawnObject(10, 70, 90, 48, 30000, 0, 0, 0), 3);
  place(spawnObject(35, 175, 110, 16, 0, 0, 0, 0), 3);
  place(spawnObject(9, 60, 250, 32, 30000, 0, 0, 0), 3);
  place(spawnObject(57, 180, 250, 0, 0, 0, 0, 0), 3);
  frame();
  clearScreen(0x2104);
  scene->draw();
  EXPECT_GT(litPixels(), 240 * 320 / 2);
  platform::headless::savePng(testing_support::outputDir() / "structures.png", screen.pixels, 240, 320);

  clearList(3);
  place(spawnObject(13, 40, 120, 48, 30000, 0, 0, 0), 2);
  place(spawnObject(30, 200, 60, 0, 0, 0, 0, 0), 2);
  place(spawnObject(30, 200, 140, 0, 0, 0, 0, 0), 2);
  auto* col = place(new Column(180, 250, 160, false, 1), 3);
  // Without its script the column does not slide, so it appears in the picture where it was
  // placed.
  col->script = nullptr;
  place(spawnObject(54, 90, 260, 0, static_cast<uint16_t>(-380), 0, 0, 0), 3);
  frame();
  clearScreen(0x2104);
  scene->draw();
  platform::headless::savePng(testing_support::outputDir() / "structures_scenery.png", screen.pixels, 240, 320);

  // The bridge slowed down with its first towers, over a blended strip.
  clearList(2);
  clearList(3);
  renderTarget = nullptr;  // the towers' first shots stay off the picture
  place(spawnObject(31, 0, 0, 0, 0, 160, 0, 6), 2);
  place(spawnObject(16, 350, -120, 0, 0, 0, 0, 0), 7);  // it slides in from the right
  frame(260);
  // The target must be back on the screen before the scene is drawn; it was empty just for the 260
  // update frames.
  renderTarget = &screen;
  clearScreen(0x2104);
  scene->draw();
  platform::headless::savePng(testing_support::outputDir() / "structures_bridge.png", screen.pixels, 240, 320);
}

TEST_F(Structures, SameSeedSameRun) {
  auto run = [&] {
    // Seed and clock are set again on each call, so the second run starts from the same values as
    // the first.
    seedGameRand(2210);
    scene->time = 1000;
    place(spawnObject(10, 70, 90, 48, 30000, 0, 0, 0), 3);
    place(spawnObject(48, 0, 0, 0, 0, 0, 0, 0), 5);
    place(spawnObject(16, 120, -100, 0, 0, 0, 0, 0), 7);
    uint32_t h = 0;
    for (int i = 0; i < 300; ++i) {
      frame();
      clearScreen();
      scene->draw();
      // Every frame is folded into the hash, so a difference in the middle of the run shows even
      // if the last pictures agree.
      h = h * 31 + checksum(screen);
    }
    // The second run must start with empty lists. 4 and 11 are cleared along with the three lists
    // filled above, so that objects left in them do not carry over.
    for (int l : {3, 4, 5, 7, 11}) clearList(l);
    return h;
  };
  uint32_t a = run();
  EXPECT_EQ(a, run());
}
