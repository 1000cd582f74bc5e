#include "engine/sprites/scroll_map.h"

#include <algorithm>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/scene.h"
#include "engine/surface.h"

ScrollMap::ScrollMap(int16_t x_, int16_t y_, uint16_t scriptId, uint16_t imageSetId, const TileRow* rows_,
                     int16_t currentRow_, uint16_t rowCount_, uint16_t factor_, uint8_t wrapX_, uint8_t wrapY_)
    : ParallaxLayer(factor_, x_, y_, scriptId, imageSetId),
      currentRow(currentRow_),
      rowCount(rowCount_),
      wrapLength(rowCount_),
      rows(rows_),
      wrapX(wrapX_),
      wrapY(wrapY_) {}

bool ScrollMap::update() {
  if (state == SpriteState::Hidden) return ParallaxLayer::update();
  if (scriptWord() == MapOp::StepRows) {
    currentRow = static_cast<int16_t>(currentRow + scriptWord(1));
    pc += 2;
  }
  if (!ParallaxLayer::update()) return false;
  // Keep the top row between -h and 0: one row step a frame is enough for
  // any speed the stages use.
  const int h = height;
  if (h > 0) {
    if (y < -h) {
      y = static_cast<int16_t>(y + h);
      currentRow = static_cast<int16_t>(currentRow + 1);
    } else if (y > 0) {
      currentRow = static_cast<int16_t>(currentRow - 1);
      y = static_cast<int16_t>(y - h);
    }
  }
  return true;
}

void ScrollMap::drawRow(const TileRow& row, int top) {
  const int count = std::min<int>(row.cellCount, maxCells);
  if (count == 0 || !row.cells) return;
  const int w = width;
  bool wrap = wrapX != 0;
  if (wrap) {
    // A row of nothing but empty gaps would never reach the screen's edges.
    int span = 0;
    for (int i = 0; i < count; ++i) span += row.cells[2 * i] == TileCell::Empty ? row.cells[2 * i + 1] : w;
    if (span == 0) wrap = false;
  }
  auto put = [&](const uint8_t* cell, int at) {
    if (at <= -w || at >= 240) return;
    Surface* f = imageSet->frame(cell[0]);
    if (f && f->pixels)
      blit(*renderTarget, *f, static_cast<int16_t>(at), static_cast<int16_t>(top), nullptr, BlitMode::KeyedCopy, 0,
           cell[1]);
  };
  const int x0 = x + row.offset;
  // Leftward from x0 the edge moves first, then the tile goes down there.
  int n = std::min<int>(row.firstCell, count);
  for (int d = x0; d > 0;) {
    if (--n < 0) {
      if (!wrap) break;
      n = count - 1;
    }
    const uint8_t* cell = row.cells + 2 * n;
    if (cell[0] == TileCell::Empty) {
      d -= cell[1];
    } else {
      d -= w;
      put(cell, d);
    }
  }
  int i = row.firstCell;
  for (int c = x0; c < 240; ++i) {
    if (i >= count) {
      if (!wrap) break;
      i = 0;
    }
    const uint8_t* cell = row.cells + 2 * i;
    if (cell[0] == TileCell::Empty) {
      c += cell[1];
    } else {
      put(cell, c);
      c += w;
    }
  }
}

void ScrollMap::draw() {
  if (state == SpriteState::Hidden) return;
  const int h = height;
  if (rows && rowCount && imageSet && renderTarget && h > 0 && width > 0) {
    int r = currentRow, top = y;
    if (r < 0) {
      // Past the first row: empty above it, or (wrapY) the first wrapLength
      // rows over again. A wrap length of 0 has nothing to repeat.
      top += -r * h;
      r = 0;
      if (wrapY && wrapLength) {
        if (top > 0) {
          int k = (top + h - 1) / h;
          top -= k * h;
          r -= k;
        }
        r %= wrapLength;
        if (r < 0) r += wrapLength;
      }
    }
    for (; top < 320; ++r, top += h) {
      if (r >= rowCount) {
        if (!wrapY) break;
        r = 0;
      }
      drawRow(rows[r], top);
    }
  }
  drawChildren();
}

ScrollMap::~ScrollMap() {
  // A ground map that removes itself mid-stage (a boss's first form shaking it
  // away) takes the ground groups on it along; the scene's display lists must
  // not go on naming them. Only pointers are compared: other entries may
  // already be gone.
  if (!currentScene) return;
  PtrArray<Sprite>& layers = currentScene->layers;
  for (std::size_t i = 0; i < layers.count(); ++i) {
    Sprite* entry = layers.get(i);
    if (!entry) continue;
    bool ours = entry == this;
    if (Sprite* c = firstChild) {
      do {
        ours = ours || entry == c;
        c = c->next;
      } while (c != firstChild);
    }
    if (ours) layers.at(i) = nullptr;
  }
}
