#include "game/stage_builders.h"

#include <array>
#include <new>

#include "engine/sprite.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/parallax_layer.h"
#include "engine/sprites/scroll_map.h"
#include "game/game_scene.h"

ParallaxGroup::ParallaxGroup() : Sprite(0, 0, 0, 0, 0, 0) {}
ParallaxGroup::~ParallaxGroup() = default;

void ParallaxGroup::addChild(Sprite* child, int flag) {
  // Ground objects land where the timeline meant on the map, wherever the ship is.
  if (flag == 0 && parent) {
    if (auto* layer = dynamic_cast<ParallaxLayer*>(parent)) child->moveBy(layer->offset, 0);
  }
  addChildFront(child);
}

namespace {

// One repeated picture: tile 0, no flags.
constexpr uint8_t singleCell[2] = {0, 0};
constexpr TileRow singleRow[1] = {{0, 0, 1, singleCell}};

// Stage 3: tile 2 far ahead, tile 1 as the shore, tile 0 where the stage starts.
constexpr uint8_t tile0[2] = {0, 0}, tile1[2] = {1, 0}, tile2[2] = {2, 0};
constexpr TileRow stage3Rows[12] = {
    {0, 0, 1, tile2}, {0, 0, 1, tile2}, {0, 0, 1, tile2}, {0, 0, 1, tile2}, {0, 0, 1, tile2}, {0, 0, 1, tile2},
    {0, 0, 1, tile1}, {0, 0, 1, tile0}, {0, 0, 1, tile0}, {0, 0, 1, tile0}, {0, 0, 1, tile0}, {0, 0, 1, tile0}};

// Stage 2: a 10 x 184 field of the 28 ground tiles. Each band of rows has a
// ground tile of its own with a road down the middle and scattered details,
// mirrored on alternate rows so the pattern does not show.
constexpr int stage2Rows = 184, stage2Cols = 10;
using Stage2Cells = std::array<uint8_t, stage2Rows * stage2Cols * 2>;
constexpr Stage2Cells makeStage2Cells() {
  Stage2Cells c{};
  for (int r = 0; r < stage2Rows; ++r) {
    const int band = (r / 23) % 4;
    for (int col = 0; col < stage2Cols; ++col) {
      int tile = band * 4 + ((r * 7 + col * 3) % 5 == 0 ? 1 : 0);
      if (col == 4 || col == 5) tile = 16 + (r % 4);
      if ((r * 13 + col * 11) % 37 == 0) tile = 20 + (r + col) % 8;
      uint8_t flags = 0;
      if (r % 2 == 1 && col != 4 && col != 5) flags = 1;
      c[static_cast<std::size_t>((r * stage2Cols + col) * 2)] = static_cast<uint8_t>(tile);
      c[static_cast<std::size_t>((r * stage2Cols + col) * 2 + 1)] = flags;
    }
  }
  return c;
}
constexpr Stage2Cells stage2Cells = makeStage2Cells();
constexpr std::array<TileRow, stage2Rows> makeStage2Map() {
  std::array<TileRow, stage2Rows> rows{};
  for (int r = 0; r < stage2Rows; ++r)
    rows[static_cast<std::size_t>(r)] = {0, 0, stage2Cols, stage2Cells.data() + r * stage2Cols * 2};
  return rows;
}
constexpr std::array<TileRow, stage2Rows> stage2Map = makeStage2Map();

// Stage 2's girders (image set 2, four frames): a pair across, a column with
// a 16 px gap, and a longer pair across.
constexpr uint8_t girderPair[4] = {0, 0, 1, 0};
constexpr uint8_t girderPairFlipped[4] = {1, 1, 0, 1};
constexpr uint8_t girderColumn[14] = {2, 0, 3, 0, 2, 0, TileCell::Empty, 16, 3, 0, 2, 0, 3, 0};
constexpr TileRow girdersA[3] = {{0, 0, 2, girderPair}, {0, 0, 2, girderPairFlipped}, {0, 0, 2, girderPair}};
constexpr TileRow girdersB[3] = {{0, 0, 7, girderColumn}, {0, 0, 7, girderColumn}, {0, 0, 7, girderColumn}};
constexpr TileRow girdersC[5] = {{0, 0, 2, girderPair},
                                 {0, 0, 2, girderPairFlipped},
                                 {0, 0, 2, girderPair},
                                 {0, 0, 2, girderPairFlipped},
                                 {0, 0, 2, girderPair}};

struct GroundMap {
  int16_t x, y;
  uint16_t script, imageSet;
  const TileRow* rows;
  int16_t firstRow;
  uint16_t rowCount, factor;
};
constexpr GroundMap groundMaps[6] = {
    {0, 0, 15, 1, singleRow, 0, 1, 8},         {-30, 0, 16, 34, stage2Map.data(), 173, 184, 8},
    {-30, 0, 0, 52, stage3Rows, 8, 12, 8},     {-8, 0, 9, 63, singleRow, 0, 1, 2},
    {-8, 0, 9, 80, singleRow, 0, 1, 2},        {-8, 0, 0, 88, singleRow, 0, 1, 6}};

void addList(GameScene* scene, Sprite* s) {
  if (s)
    scene->addLayer(s);
  else
    scene->appendToList(nullptr);
}

Sprite* plain() { return new (std::nothrow) Sprite(0, 0, 0, 0, 0, 0); }

Emitter* timeline(uint16_t program) { return new (std::nothrow) Emitter(120, 160, 0, 0, program, 0, 0); }

// List 0 holding two timelines run side by side.
void addTwinTimelines(GameScene* scene, uint16_t a, uint16_t b) {
  Sprite* holder = plain();
  addList(scene, holder);
  if (!holder) return;
  if (Sprite* t = timeline(a)) scene->addToLayer(t, 0);
  if (Sprite* t = timeline(b)) scene->addToLayer(t, 0);
}

// Lists 1-4: the ground map and the three groups riding on it.
void addGround(GameScene* scene, int stage) {
  const GroundMap& m = groundMaps[stage];
  auto* map = new (std::nothrow)
      ScrollMap(m.x, m.y, m.script, m.imageSet, m.rows, m.firstRow, m.rowCount, m.factor, 1, 1);
  if (map && stage == 1) map->wrapLength = 10;  // past its top, stage 2 repeats its first rows
  // The grounds of stages 3 and 6 run no program: they scroll down steadily
  // from the start (the stage 3 boss's shake ends on the same speed, and the
  // stage 6 tower's gun stops them when it has come far enough down).
  if (map && (stage == 2 || stage == 5)) {
    map->speed = 1;
    map->direction = 90;
  }
  addList(scene, map);
  for (int i = 2; i <= 4; ++i) {
    Sprite* group = map ? new (std::nothrow) ParallaxGroup : nullptr;
    if (group) map->addChildBack(group);
    scene->appendToList(group);
  }
}

void addParallax(GameScene* scene, uint16_t factor) {
  addList(scene, new (std::nothrow) ParallaxLayer(factor, 0, 0, 0, 0));
}

void addCommonAir(GameScene* scene) {
  for (uint16_t f : {9, 9, 10, 10, 11, 11}) addParallax(scene, f);
  addList(scene, plain());  // 11: shots, items, gems and effects
}

void buildCommon(GameScene* scene, int stage, uint16_t program) {
  addList(scene, timeline(program));
  addGround(scene, stage);
  addCommonAir(scene);
}

void buildStage1(GameScene* scene) { buildCommon(scene, 0, 1); }

void buildStage2(GameScene* scene) {
  addTwinTimelines(scene, 2, 3);
  addGround(scene, 1);
  // Three girder maps crossing at their own depths, each followed by the list
  // for the objects at that depth.
  addList(scene, new (std::nothrow) ScrollMap(0, -200, 23, 2, girdersA, 2, 3, 12, 1, 0));
  addParallax(scene, 12);
  addList(scene, new (std::nothrow) ScrollMap(310, 0, 24, 2, girdersB, 2, 3, 14, 0, 1));
  addParallax(scene, 14);
  addList(scene, new (std::nothrow) ScrollMap(0, -200, 25, 2, girdersC, 0, 5, 15, 1, 0));
  addParallax(scene, 15);
  addList(scene, plain());
}

void buildStage3(GameScene* scene) { buildCommon(scene, 2, 4); }
void buildStage4(GameScene* scene) { buildCommon(scene, 3, 5); }
void buildStage5(GameScene* scene) { buildCommon(scene, 4, 6); }

void buildStage6(GameScene* scene) {
  addTwinTimelines(scene, 7, 8);
  addGround(scene, 5);
  addCommonAir(scene);
}

}  // namespace

const StageBuilder stageBuilders[6] = {buildStage1, buildStage2, buildStage3, buildStage4, buildStage5, buildStage6};
