// Blocks of picture tiles laid out by rows, flat or on a building's roof.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

class ElevatedNode;

// One row of tiles; static data shared by tile blocks and scroll maps.
struct TileRow {
  // Tile block: pixels to move down when the row has no cells.
  // Scroll map: x of the first cell drawn, from the map's x.
  int16_t offset;
  uint8_t firstCell;  // scroll maps only
  uint8_t cellCount;
  // cellCount pairs {tile index, BlitFlags}. Tile blocks: flags 255 leaves the
  // cell empty. Scroll maps: tile 255 is a gap as wide as the second byte.
  const uint8_t* cells;
};

namespace TileCell {
constexpr uint8_t Empty = 255;
}

// (x, y) is the top-left corner; the tile size is that of frame 0.
class TileBlock : public Sprite {
 public:
  TileBlock(int16_t x, int16_t y, uint16_t imageSetId, const TileRow* rows, uint16_t rowCount);

  void draw() override;  // never the children

  const TileRow* rows = nullptr;
  uint16_t rowCount = 0;
};

// A tile block placed on a roof: it and its children hold offsets from the
// anchor's projected place.
class ElevatedTileBlock : public TileBlock {
 public:
  ElevatedTileBlock(int16_t x, int16_t y, uint16_t imageSetId, const TileRow* rows, uint16_t rowCount,
                    ElevatedNode* anchor);

  bool update() override;  // the children only; the block itself never moves
  void draw() override;
  bool collide(Sprite* other) override;

  ElevatedNode* anchor = nullptr;
};
