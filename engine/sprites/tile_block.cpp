/*
 * Paints a table of tile rows with frames of one image set, stepping right by the tile width and
 * down by the tile height. The elevated variant reuses that drawing at its anchor's projected
 * place, and hands the same projection to its children for updating, drawing and collision.
 */
#include "engine/sprites/tile_block.h"

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/sprites/elevated.h"
#include "engine/surface.h"

TileBlock::TileBlock(int16_t x_, int16_t y_, uint16_t imageSetId, const TileRow* rows_, uint16_t rowCount_)
    : Sprite(x_, y_, 0, 0, 0, imageSetId), rows(rows_), rowCount(rowCount_) {
  // Drops whatever script the base constructor set up for id 0.
  script = nullptr;
}

void TileBlock::draw() {
  if (!rows || !imageSet || !renderTarget) return;
  int16_t cy = y;
  for (uint16_t r = 0; r < rowCount; ++r) {
    const TileRow& row = rows[r];
    if (row.cellCount == 0) {
      cy = static_cast<int16_t>(cy + row.offset);
      continue;
    }
    int16_t cx = x;
    for (uint8_t i = 0; i < row.cellCount; ++i) {
      uint8_t tile = row.cells[2 * i], flags = row.cells[2 * i + 1];
      // An empty cell still advances cx, so later tiles keep their columns.
      if (flags != TileCell::Empty) {
        Surface* f = imageSet->frame(tile);
        if (f && f->pixels) blit(*renderTarget, *f, cx, cy, nullptr, BlitMode::KeyedCopy, 0, flags);
      }
      cx = static_cast<int16_t>(cx + width);
    }
    cy = static_cast<int16_t>(cy + height);
  }
}

ElevatedTileBlock::ElevatedTileBlock(int16_t x_, int16_t y_, uint16_t imageSetId, const TileRow* rows_,
                                     uint16_t rowCount_, ElevatedNode* anchor_)
    : TileBlock(x_, y_, imageSetId, rows_, rowCount_), anchor(anchor_) {}

bool ElevatedTileBlock::update() {
  if (anchor) updateChildrenAt(*this, anchor->projX, anchor->projY);
  return true;
}

void ElevatedTileBlock::draw() {
  if (!anchor) return;
  int16_t sx = x, sy = y;
  x = static_cast<int16_t>(x + anchor->projX);
  y = static_cast<int16_t>(y + anchor->projY);
  TileBlock::draw();
  // The offsets go back before the children are drawn, because their helper receives the
  // projection separately.
  x = sx;
  y = sy;
  drawChildrenAt(*this, anchor->projX, anchor->projY);
}

bool ElevatedTileBlock::collide(Sprite* other) {
  return anchor && collideChildrenAt(*this, anchor->projX, anchor->projY, other);
}
