/*
 * Draws a pole that leans away from the screen centre, as if seen from above, with a lamp at its
 * tip.
 */
#include "game/structures/pylon.h"

#include <new>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/surface.h"

CarryOver<uint16_t> pylonFrameCounter{0};

Pylon::Pylon(int16_t x_, int16_t y_) : Sprite(x_, y_, 0, 0, 0, 49) {
  script = nullptr;
  pylonFrameCounter = static_cast<uint16_t>(pylonFrameCounter + 1);
  // The counter advances before use and wraps at the picture count: with 4 pictures, starting from
  // 0, the lamps go 1, 2, 3, 0.
  if (imageSet && pylonFrameCounter >= imageSet->count) pylonFrameCounter = 0;
  frame = pylonFrameCounter;
}

void Pylon::draw() {
  if (y <= 0 || y >= 320 || !renderTarget) return;
  Surface& s = *renderTarget;
  auto i16 = [](int v) { return static_cast<int16_t>(v); };
  // The top moves out by a quarter of the foot's distance from (120, 160): a foot at (200, 80)
  // gets its top at (220, 60).
  int16_t tx = i16(x + ((x - 120) >> 2)), ty = i16(y + ((y - 160) >> 2));
  s.drawLine(i16(x + 1), y, tx, ty, 0x7BC0);
  s.drawLine(x, i16(y - 1), tx, ty, 0x9480);
  s.drawLine(x, y, tx, ty, 0x6B60);
  s.drawLine(x, i16(y + 1), tx, ty, 0x6320);
  s.drawLine(i16(x - 1), y, tx, ty, 0x8400);
  Surface* f = imageSet ? imageSet->frame(frame) : nullptr;
  if (f && f->pixels) blit(s, *f, i16(tx - f->width / 2), i16(ty - f->height / 2), nullptr, BlitMode::KeyedCopy, 0, 0);
}

Sprite* createPylon(int x, int y, int, uint16_t, uint16_t, uint16_t, uint16_t) {
  return new (std::nothrow) Pylon(static_cast<int16_t>(x), static_cast<int16_t>(y));
}
