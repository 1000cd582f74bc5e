// Buildings that rise toward the viewer, tile blocks, parallax layers and the
// scrolling ground map.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/image_set.h"
#include "engine/scene.h"
#include "engine/sprites/elevated.h"
#include "engine/sprites/parallax_layer.h"
#include "engine/sprites/scroll_map.h"
#include "engine/sprites/tile_block.h"
#include "engine/surface.h"
#include "tests/support/harness.h"

namespace {

// Frame k of the set is a solid w x h tile of colour colours[k].
std::unique_ptr<ImageSet> solidTiles(int w, int h, std::vector<uint16_t> colours) {
  auto set = std::make_unique<ImageSet>(static_cast<uint16_t>(colours.size()));
  Surface strip;
  strip.create(w * static_cast<int>(colours.size()), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < strip.width; ++x) strip.pixels[y * strip.width + x] = colours[x / w];
  set->addStrip(0, strip, static_cast<uint16_t>(colours.size()));
  strip.freePixels();
  return set;
}

struct Programme {
  std::vector<int16_t> words;
  MotionScript view;
  explicit Programme(std::vector<int16_t> w) : words(std::move(w)), view{words.data(), words.size()} {}
};

class Terrain : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::freshMachine("terrain");
    target.create(240, 320);
    saved = renderTarget;
    renderTarget = &target;
  }
  void TearDown() override {
    renderTarget = saved;
    target.freePixels();
    currentScene = nullptr;
  }
  uint16_t at(int x, int y) const { return target.pixel(x, y); }
  int painted() const {
    int n = 0;
    for (int i = 0; i < target.width * target.height; ++i) n += target.pixels[i] != 0;
    return n;
  }
  Surface target;
  Surface* saved = nullptr;
};

// Records where it stood each time it was updated or drawn.
class Probe : public Sprite {
 public:
  Probe(int16_t x, int16_t y) : Sprite(x, y, 0, 0, 0, 0) {}
  bool update() override {
    updatedAt = {x, y};
    return Sprite::update();
  }
  void draw() override {
    drawnAt = {x, y};
    Sprite::draw();
  }
  std::pair<int, int> updatedAt{-999, -999}, drawnAt{-999, -999};
};

}  // namespace

TEST_F(Terrain, ProjectionPushesAwayFromTheScreenCentre) {
  struct Case {
    int16_t x, y, height, px, py;
  } cases[] = {
      {120, 160, 64, 120, 160}, {120, 160, -300, 120, 160}, {120, 160, 0, 120, 160},
      {220, 60, 64, 245, 35},   {20, 260, 64, -5, 285},     {119, 161, 64, 118, 161},  // the shift rounds down
      {220, 60, 0, 220, 60},    {220, 60, 256, 320, -40},
  };
  for (const Case& c : cases) {
    ElevatedNode n(c.x, c.y, 0, c.height);
    EXPECT_EQ(n.projX, c.px) << c.x << "," << c.y << " h " << c.height;
    EXPECT_EQ(n.projY, c.py) << c.x << "," << c.y << " h " << c.height;
  }
}

TEST_F(Terrain, NodeMovesAloneAndItsFacesKeepTheirOffsets) {
  auto node = std::make_unique<ElevatedNode>(100, 100, 0, 64);
  auto* face = new ElevatedFace(5, 6, 7, 8, 0, 3, node.get());
  node->addChildFront(face);
  node->moveBy(10, -20);
  EXPECT_EQ(node->x, 110);
  EXPECT_EQ(node->y, 80);
  EXPECT_EQ(face->x, 5);
  EXPECT_EQ(face->y, 6);
  // A pending move from the parent reaches the node but never the faces.
  node->moveX = 3;
  ASSERT_TRUE(node->update());
  EXPECT_EQ(node->x, 113);
  EXPECT_EQ(face->x, 5);
  EXPECT_EQ(node->projX, 110 + ((64 * (110 - 120)) >> 8));  // projected before the move
}

TEST_F(Terrain, OneWayWallsDrawOnlyWhenTurnedToTheViewer) {
  auto tiles = solidTiles(3, 4, {0x1234});
  // Anchor at rest height 0: the projected position is the position itself.
  struct Case {
    int32_t mode;
    int16_t topX;  // top point relative to the ground point's x
    bool draws;
  } cases[] = {
      {5, -20, false}, {5, 20, true}, {3, -20, true}, {3, 20, true}, {4, -20, true}, {4, 20, false},
  };
  for (const Case& c : cases) {
    target.fill(0);
    ElevatedNode node(100, 100, 0, 0);
    node.setImageSet(tiles.get());
    ElevatedFace face(0, 0, c.topX, -5, 0, c.mode, &node);
    ASSERT_NE(face.texture, nullptr);
    face.draw();
    EXPECT_EQ(painted() > 0, c.draws) << "mode " << c.mode << " top x " << c.topX;
  }
}

TEST_F(Terrain, RoofGroupRunsChildrenAtTheProjectedPlaceAndGivesTheirOffsetsBack) {
  auto roofPicture = solidTiles(6, 6, {0x0F0F});
  auto turretPicture = solidTiles(4, 4, {0xF800});
  auto node = std::make_unique<ElevatedNode>(220, 60, 0, 64);  // projected at (245, 35)
  node->setImageSet(roofPicture.get());
  auto* roof = new ElevatedFace(0, 0, -40, -10, 0, FaceMode::RoofGroup, node.get());
  node->addChildFront(roof);
  auto* turret = new Probe(-20, 10);
  turret->setImageSet(turretPicture.get());
  turret->collisionLayer = CollisionLayer::Ground;
  roof->addChildFront(turret);

  ASSERT_TRUE(node->update());
  EXPECT_EQ(turret->updatedAt, std::make_pair(225, 45));
  EXPECT_EQ(turret->x, -20);
  EXPECT_EQ(turret->y, 10);

  node->draw();
  EXPECT_EQ(turret->drawnAt, std::make_pair(225, 45));
  EXPECT_EQ(at(225, 45), 0xF800);  // the turret over the roof
  EXPECT_EQ(at(205, 25), 0x0F0F);  // the roof's top-left at T = proj + top
  EXPECT_EQ(at(204, 25), 0);
  EXPECT_EQ(turret->x, -20);

  Sprite shot(225, 45, 0, 0, 0, 0);
  shot.setImageSet(turretPicture.get());
  shot.collisionLayer = CollisionLayer::PlayerShot;
  shot.hitPoints = 7;
  EXPECT_TRUE(node->collide(&shot));
  EXPECT_EQ(turret->damage, 7);
  EXPECT_EQ(turret->x, -20);
  EXPECT_EQ(turret->y, 10);
  // Where the turret would be without the rise, nothing is hit.
  shot.x = 200;
  shot.y = 70;
  EXPECT_FALSE(node->collide(&shot));
  EXPECT_EQ(turret->x, -20);
}

TEST_F(Terrain, WallsNeverUpdateOrHitTheirChildren) {
  auto tiles = solidTiles(4, 4, {0xFFE0});
  ElevatedNode node(100, 100, 0, 32);
  node.setImageSet(tiles.get());
  ElevatedFace wall(0, 0, 0, -10, 0, 0, &node);
  auto* c = new Probe(0, 0);
  c->setImageSet(tiles.get());
  c->collisionLayer = CollisionLayer::Ground;
  wall.addChildFront(c);
  EXPECT_TRUE(wall.update());
  EXPECT_EQ(c->updatedAt.first, -999);
  Sprite shot(0, 0, 0, 0, 0, 0);
  shot.setImageSet(tiles.get());
  shot.collisionLayer = CollisionLayer::PlayerShot;
  EXPECT_FALSE(wall.collide(&shot));
}

TEST_F(Terrain, RoofWhoseChildrenRemoveThemselves) {
  auto roofPicture = solidTiles(6, 6, {0x0F0F});
  Programme destroy({MotionOp::Destroy});
  ElevatedNode node(120, 160, 0, 64);
  node.setImageSet(roofPicture.get());
  auto* roof = new ElevatedFace(0, 0, 10, 10, 0, FaceMode::RoofGroup, &node);
  node.addChildFront(roof);

  auto* only = new Sprite(1, 1, 0, 0, 0, 0);
  only->setScript(&destroy.view);
  roof->addChildFront(only);
  ASSERT_TRUE(node.update());
  EXPECT_EQ(roof->firstChild, nullptr);
  node.draw();
  EXPECT_EQ(at(130, 170), 0x0F0F);

  // The first of two goes: the walk goes on to the survivor, as the sprite
  // tree's does, which is updated over the roof and given back its offset.
  auto* survivor = new Probe(-3, 4);
  roof->addChildFront(survivor);
  auto* first = new Sprite(1, 1, 0, 0, 0, 0);
  first->state = SpriteState::Remove;
  roof->addChildFront(first);
  ASSERT_TRUE(node.update());
  EXPECT_EQ(roof->firstChild, survivor);
  EXPECT_EQ(survivor->next, survivor);
  EXPECT_EQ(survivor->updatedAt, std::make_pair(117, 164));
  EXPECT_EQ(survivor->x, -3);
  EXPECT_EQ(survivor->y, 4);
  ASSERT_TRUE(node.update());
  EXPECT_EQ(survivor->updatedAt, std::make_pair(117, 164));
  EXPECT_EQ(survivor->x, -3);

  // A later child going leaves the first in place and given back.
  auto* later = new Sprite(1, 1, 0, 0, 0, 0);
  later->state = SpriteState::Remove;
  roof->addChildBack(later);
  ASSERT_TRUE(node.update());
  EXPECT_EQ(roof->firstChild, survivor);
  EXPECT_EQ(survivor->next, survivor);
  EXPECT_EQ(survivor->x, -3);
}

TEST_F(Terrain, TileBlockRowsGapsAndEmptyRows) {
  auto tiles = solidTiles(4, 3, {0x1111, 0x2222});
  static const uint8_t cellsA[] = {0, 0, 1, 255, 1, 0};
  static const uint8_t cellsB[] = {1, 0};
  static const TileRow rows[] = {{0, 0, 3, cellsA}, {12, 0, 0, nullptr}, {0, 0, 1, cellsB}};
  TileBlock block(10, 20, 0, rows, 3);
  block.setImageSet(tiles.get());
  block.draw();
  EXPECT_EQ(at(10, 20), 0x1111);
  EXPECT_EQ(at(14, 20), 0);  // flags 255: one tile wide and empty
  EXPECT_EQ(at(17, 22), 0);
  EXPECT_EQ(at(18, 20), 0x2222);
  EXPECT_EQ(at(10, 23), 0);        // the empty row moves the next 12 down
  EXPECT_EQ(at(10, 34), 0);
  EXPECT_EQ(at(10, 35), 0x2222);   // 20 + 3 + 12
  EXPECT_EQ(at(13, 37), 0x2222);

  // On a roof the block and its children sit at the projected place.
  target.fill(0);
  ElevatedNode node(220, 60, 0, 64);  // (245, 35)
  ElevatedTileBlock roofTiles(-100, 0, 0, rows, 1, &node);
  roofTiles.setImageSet(tiles.get());
  auto* c = new Probe(-50, 5);
  roofTiles.addChildFront(c);
  roofTiles.draw();
  EXPECT_EQ(at(145, 35), 0x1111);
  EXPECT_EQ(roofTiles.x, -100);
  EXPECT_EQ(c->drawnAt, std::make_pair(195, 40));
  roofTiles.y = 5;
  ASSERT_TRUE(roofTiles.update());
  EXPECT_EQ(roofTiles.y, 5);
  EXPECT_EQ(c->updatedAt, std::make_pair(195, 40));
  EXPECT_EQ(c->x, -50);
}

TEST_F(Terrain, ParallaxLayerShiftsAgainstTheShip) {
  Scene scene;
  currentScene = &scene;
  Sprite ship(40, 280, 0, 0, 0, 0);
  scene.subject = &ship;
  auto* layer = new ParallaxLayer(8, 0, 0, 0, 0);
  scene.root->addChildBack(layer);
  auto* rock = new Sprite(50, 60, 0, 0, 0, 0);
  layer->addChild(rock, 1);

  scene.update();
  EXPECT_EQ(layer->offset, 20);  // (80 * 8) >> 5
  EXPECT_EQ(layer->x, 20);
  EXPECT_EQ(rock->x, 70);
  ship.x = 44;
  scene.update();
  EXPECT_EQ(layer->offset, 19);
  EXPECT_EQ(layer->x, 19);
  EXPECT_EQ(rock->x, 69);
  ship.x = 121;  // right of centre: (-1 * 8) >> 5 rounds down to -1
  scene.update();
  EXPECT_EQ(layer->offset, -1);
  EXPECT_EQ(rock->x, 49);

  // Without a subject the layer holds still.
  scene.subject = nullptr;
  scene.update();
  EXPECT_EQ(layer->offset, -1);
  EXPECT_EQ(rock->x, 49);

  // New children land where the current shift puts them, unless flagged.
  ship.x = 168;
  scene.subject = &ship;
  scene.update();
  ASSERT_EQ(layer->offset, -12);
  auto* placed = new Sprite(100, 0, 0, 0, 0, 0);
  auto* kept = new Sprite(100, 0, 0, 0, 0, 0);
  layer->addChild(placed, 0);
  layer->addChild(kept, 1);
  EXPECT_EQ(placed->x, 88);
  EXPECT_EQ(kept->x, 100);
  EXPECT_EQ(layer->firstChild, kept);  // each becomes the first child
  EXPECT_EQ(kept->next, placed);
}

TEST_F(Terrain, MapStepsRowsAndReadsItsOpcode) {
  auto tiles = solidTiles(8, 16, {0x1111});
  static const uint8_t cells[] = {0, 0};
  static const TileRow rows[] = {{0, 0, 1, cells}};
  Programme stepThree({MapOp::StepRows, 3, MotionOp::Yield, MotionOp::Yield});
  struct Case {
    int16_t y;
    const MotionScript* script;
    int16_t wantY, wantRow, wantPc;
  } cases[] = {
      {-17, nullptr, -1, 6, 0}, {-16, nullptr, -16, 5, 0}, {0, nullptr, 0, 5, 0},
      {1, nullptr, -15, 4, 0},  {-8, &stepThree.view, -8, 8, 3},
  };
  for (const Case& c : cases) {
    ScrollMap map(0, c.y, 0, 0, rows, 5, 1, 8, 1, 1);
    map.setImageSet(tiles.get());
    if (c.script) map.setScript(c.script);
    ASSERT_TRUE(map.update());
    EXPECT_EQ(map.y, c.wantY) << "from y " << c.y;
    EXPECT_EQ(map.currentRow, c.wantRow) << "from y " << c.y;
    EXPECT_EQ(map.pc, c.wantPc) << "from y " << c.y;
  }
  // Moved down 4 a frame for 8 frames, the top row stays between -16 and 0.
  ScrollMap map(0, -8, 0, 0, rows, 10, 1, 8, 1, 1);
  map.setImageSet(tiles.get());
  for (int i = 0; i < 8; ++i) {
    map.moveY = 4;
    ASSERT_TRUE(map.update());
    ASSERT_GE(map.y, -16);
    ASSERT_LE(map.y, 0);
  }
  EXPECT_EQ(map.y, -8);
  EXPECT_EQ(map.currentRow, 8);
}

TEST_F(Terrain, AMapThatRemovesItselfLeavesNoDisplayListNamingItOrItsGroups) {
  static const uint8_t cells[] = {0, 0};
  static const TileRow rows[] = {{0, 0, 1, cells}};
  Scene scene;
  currentScene = &scene;
  auto* map = new ScrollMap(0, 0, 0, 0, rows, 0, 1, 8, 1, 1);
  scene.setLayer(map, 1);
  auto* group = new Sprite(0, 0, 0, 0, 0, 0);
  map->addChildBack(group);
  scene.layers.at(2) = group;  // a ground group: in the list, a child of the map
  auto* other = new Sprite(0, 0, 0, 0, 0, 0);
  scene.setLayer(other, 11);
  map->state = SpriteState::Remove;
  scene.update();
  EXPECT_EQ(scene.layer(1), nullptr);
  EXPECT_EQ(scene.layer(2), nullptr);
  EXPECT_EQ(scene.layer(11), other);
}

TEST_F(Terrain, MapRowsWrapSideways) {
  auto tiles = solidTiles(8, 8, {0x1111, 0x2222});
  static const uint8_t cells[] = {0, 0, 255, 24, 1, 0};
  static const TileRow rows[] = {{100, 0, 3, cells}};
  for (uint8_t wrapX : {0, 1}) {
    target.fill(0);
    ScrollMap map(0, 0, 0, 0, rows, 0, 1, 0, wrapX, 0);
    map.setImageSet(tiles.get());
    map.draw();
    EXPECT_EQ(at(100, 0), 0x1111);
    EXPECT_EQ(at(107, 7), 0x1111);
    EXPECT_EQ(at(108, 0), 0);  // the gap pair leaves 24 pixels empty
    EXPECT_EQ(at(131, 0), 0);
    EXPECT_EQ(at(132, 0), 0x2222);
    EXPECT_EQ(at(140, 0), wrapX ? 0x1111 : 0);
    EXPECT_EQ(at(99, 0), wrapX ? 0x2222 : 0);  // the last cell fills in left of x0
    EXPECT_EQ(at(91, 0), 0);                   // then the gap, 68-91
    EXPECT_EQ(at(68, 0), 0);
    EXPECT_EQ(at(67, 0), wrapX ? 0x1111 : 0);
    EXPECT_EQ(at(12, 0), wrapX ? 0x2222 : 0);  // a period of 40 pixels
    EXPECT_EQ(at(11, 0), 0);
    EXPECT_EQ(at(227, 0), wrapX ? 0x1111 : 0);
    EXPECT_EQ(at(228, 0), 0);
    EXPECT_EQ(at(100, 8), 0);  // one row, no wrapY
  }
  // A row of nothing but empty gaps is drawn once, not forever.
  static const uint8_t gaps[] = {255, 0, 255, 0};
  static const TileRow empty[] = {{10, 1, 2, gaps}};
  ScrollMap map(0, 0, 0, 0, empty, 0, 1, 0, 1, 1);
  map.setImageSet(tiles.get());
  map.draw();
}

TEST_F(Terrain, MapRowsWrapDownward) {
  auto tiles = solidTiles(8, 8, {0x1111, 0x2222, 0x3333});
  static const uint8_t c0[] = {0, 0}, c1[] = {1, 0}, c2[] = {2, 0};
  static const TileRow rows[] = {{0, 0, 1, c0}, {0, 0, 1, c1}, {0, 0, 1, c2}};
  struct Case {
    int16_t currentRow, y;
    uint8_t wrapY;
    uint16_t wrapLength;
    std::vector<uint16_t> column;  // colour at x 0 of rows y 0, 8, 16, 24, 32
  } cases[] = {
      {0, 0, 0, 3, {0x1111, 0x2222, 0x3333, 0, 0}},
      {0, 0, 1, 3, {0x1111, 0x2222, 0x3333, 0x1111, 0x2222}},
      {1, 0, 1, 3, {0x2222, 0x3333, 0x1111, 0x2222, 0x3333}},
      {-1, 0, 0, 3, {0, 0x1111, 0x2222, 0x3333, 0}},  // rows above the first are empty
      {-1, 0, 1, 3, {0x3333, 0x1111, 0x2222, 0x3333, 0x1111}},
      {-1, 0, 1, 2, {0x2222, 0x3333, 0x1111, 0x2222, 0x3333}},  // only the first two repeat
      {-5, 0, 1, 2, {0x2222, 0x3333, 0x1111, 0x2222, 0x3333}},
      {-1, 0, 1, 0, {0, 0x1111, 0x2222, 0x3333, 0x1111}},  // a wrap length of 0 repeats nothing
      {-1, -4, 1, 3, {0x3333, 0x1111, 0x2222, 0x3333, 0x1111}},
  };
  for (const Case& c : cases) {
    target.fill(0);
    ScrollMap map(0, c.y, 0, 0, rows, c.currentRow, 3, 0, 1, c.wrapY);
    map.setImageSet(tiles.get());
    map.wrapLength = c.wrapLength;
    map.draw();
    std::vector<uint16_t> got;
    for (int r = 0; r < 5; ++r) got.push_back(at(0, r * 8 + 4 + c.y));
    EXPECT_EQ(got, c.column) << "row " << c.currentRow << " wrapY " << int{c.wrapY} << " length " << c.wrapLength;
  }
  // Hidden: nothing at all, not even the children.
  target.fill(0);
  auto dotPicture = solidTiles(2, 2, {0x7777});
  ScrollMap map(0, 0, 0, 0, rows, 0, 3, 0, 1, 1);
  map.setImageSet(tiles.get());
  auto* dot = new Sprite(120, 100, 0, 0, 0, 0);
  dot->setImageSet(dotPicture.get());
  map.addChild(dot, 1);
  map.state = SpriteState::Hidden;
  map.draw();
  EXPECT_EQ(painted(), 0);
  map.state = SpriteState::Normal;
  map.draw();
  EXPECT_EQ(at(120, 100), 0x7777);
}
