/*
 * Tiles picture 0 of the image set across a 240 by 320 view. The sideways slide comes from the
 * scene's time rather than from x, so strips with equal widths move in step.
 */
#include "game/structures/tiled_strip.h"

#include <new>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/scene.h"
#include "engine/surface.h"

TiledStrip::TiledStrip(int16_t x_, int16_t y_, int16_t level, uint16_t rows_)
    : Sprite(x_, y_, 0, 0, 0, 50), rows(rows_) {
  script = nullptr;
  frame = 0;
  blitParam = level;
}

bool TiledStrip::update() {
  if (y > 320) state = SpriteState::Remove;
  return Sprite::update();
}

void TiledStrip::draw() {
  if (!renderTarget || !imageSet) return;
  Surface* f = imageSet->frame(0);
  int w = width, h = height;
  if (!f || !f->pixels || w <= 0 || h <= 0) return;
  int time = currentScene ? currentScene->time : 0;
  // With w 32, time 0 shifts by 32 and time 31 by 1; time 32 starts again one whole tile over.
  int shift = w - (time % w);
  if (y > 320 || y + h * rows < 0) return;
  int i = 0, y0 = y;
  if (y < 0) {
    // Skipped rows still count, so each keeps its stagger: y -70 with h 32 gives i 2, y0 -6.
    i = -y / h;
    y0 = -((-y) % h);
  }
  uint16_t mode = blitParam != 0 ? BlitMode::Alpha : BlitMode::KeyedCopy;
  uint16_t param = blitParam != 0 ? static_cast<uint16_t>(blitParam) : 0;
  for (; y0 < 320 && i < rows; y0 += h, ++i) {
    for (int cx = x - 8 * (i & 7) - shift; cx < 240; cx += w)
      blit(*renderTarget, *f, static_cast<int16_t>(cx), static_cast<int16_t>(y0), nullptr, mode, param, 0);
  }
}

Sprite* createTiledStrip(int x, int y, int, uint16_t, uint16_t p3, uint16_t, uint16_t p5) {
  return new (std::nothrow)
      TiledStrip(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(p3), p5);
}
