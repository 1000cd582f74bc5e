// The stage ground: a vertically scrolling map of tile rows on a parallax
// layer, optionally repeating sideways and downward.
#pragma once

#include <cstdint>

#include "engine/sprites/parallax_layer.h"
#include "engine/sprites/tile_block.h"

namespace MapOp {
enum : int16_t { StepRows = 200 };  // 200 n: currentRow += n
}

// (x, y) is the top-left corner of the top row; the tile size is frame 0's.
// Rows hold {tile, BlitFlags} pairs; tile 255 is a gap of the second byte's width.
class ScrollMap : public ParallaxLayer {
 public:
  ScrollMap(int16_t x, int16_t y, uint16_t scriptId, uint16_t imageSetId, const TileRow* rows, int16_t currentRow,
            uint16_t rowCount, uint16_t factor, uint8_t wrapX, uint8_t wrapY);
  ~ScrollMap() override;

  bool update() override;
  void draw() override;

  static constexpr int maxCells = 128;  // cells of a row that are ever read

  int16_t currentRow = 0;   // row drawn at the top
  uint16_t rowCount = 0;
  // Rows that repeat above the first once the map has scrolled past it (with
  // wrapY); 0 repeats nothing.
  uint16_t wrapLength = 0;
  const TileRow* rows = nullptr;
  uint8_t wrapX = 0, wrapY = 0;

 private:
  void drawRow(const TileRow& row, int top);
};
