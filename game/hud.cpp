/*
 * Draws the heads-up display straight onto renderTarget, over the stage that GameScene::draw has
 * just drawn. The five draw methods read the ship and the shared game state without changing them,
 * and do nothing when there is no render target. Upright gauges go through columns(), which grows
 * a bar upwards from a fixed bottom edge, while the shield bar is drawn sideways, row by row.
 */
#include "game/hud.h"

#include <cstdio>

#include "engine/blitter.h"
#include "engine/color.h"
#include "engine/draw.h"
#include "engine/font.h"
#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/surface.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"

// The table is filled on the first call and kept, so the pointer stays valid. The alpha 13 * i
// runs from 0 to 247 in each half, staying within 8 bits.
const uint16_t* shieldColours() {
  static uint16_t table[40];
  static bool built = false;
  if (!built) {
    for (int i = 0; i < 20; ++i) {
      table[i] = blendColor(0xF800, 0xFFE0, 13 * i);
      table[20 + i] = blendColor(0xFFE0, 0x07E0, 13 * i);
    }
    built = true;
  }
  return table;
}

const char* difficultyName(uint8_t d) {
  static const char* const names[4] = {"EASY", "NORM", "HARD", "BOSS"};
  return d < 4 ? names[d] : nullptr;
}

uint16_t chainColour(int b) {
  if (b < 15) return blendColor(0xF904, 0xC608, 16 * b);
  // At b = 15 the product is 256, which the modulo turns into 0, so this blend starts from its
  // first colour; b = 30 reaches 240.
  return blendColor(0xC608, 0x67EC, (16 * (b + 1)) % 256);  // the 8-bit alpha wraps at 31
}

namespace {

// A height of zero or less draws nothing. There is one colour per pixel column, so count is also
// the bar's width.
void columns(int16_t x, int16_t bottom, int16_t h, const uint16_t* colours, int16_t count) {
  if (h > 0) fillColumnGradient(*renderTarget, x, static_cast<int16_t>(bottom - h), h, colours, count);
}

}  // namespace

void GameScene::drawShield() {
  if (!renderTarget) return;
  Surface& dst = *renderTarget;
  const PlayerShip* s = ship();
  drawRectOutline(dst, Rect::make(2, 309, 43, 315), 0xFC00);
  if (!s) return;
  // Clamped because each pixel of the bar takes its own entry from the 40-colour table.
  const int16_t shield = static_cast<int16_t>(s->hitPoints > fullShield ? fullShield : s->hitPoints);
  if (shield > 0)
    for (int16_t y = 310; y <= 314; ++y) hRun(dst, 3, y, shield, shieldColours());
  if (ImageSet* icons = getImageSet(24))
    if (Surface* f = icons->frame(s->shipType); f && f->pixels)
      blitScaled(dst, *f, Rect::make(2, 289, 22, 309), Rect::make(0, 0, f->width, f->height), BlitMode::KeyedCopy, 0,
                 0);
  if (s->lives > 0)
    if (const FontDescriptor* font = getFont(15)) {
      char text[16];
      std::snprintf(text, sizeof text, "x%d", s->lives);
      dst.drawText(23, 294, text, *font);
    }
}

void GameScene::drawChainGauge() {
  if (!renderTarget) return;
  // Two gauge points make one pixel, so 63 gives 31, the full height of the outline. The clamp
  // also keeps b in the range chainColour expects.
  int b = chainGauge / 2;
  if (b > 31) b = 31;
  const uint16_t c = chainColour(b);
  const uint16_t bar[7] = {c, c, c, c, c, c, c};
  columns(2, 51, static_cast<int16_t>(b), bar, 7);
  drawRectOutline(*renderTarget, Rect::make(2, 20, 9, 51), 0x8410);
}

void GameScene::drawChargeGauge() {
  const PlayerShip* s = ship();
  if (!renderTarget || !s) return;
  const int16_t c = s->charge() > fullCharge ? fullCharge : s->charge();
  if (c <= 0) return;
  const bool full = c == fullCharge;
  drawRectOutline(*renderTarget, Rect::make(231, 275, 237, 315), full && (time & 1) ? 0xFFFF : 0xFC10);
  static constexpr uint16_t bar[5] = {0xCA08, 0xCBCF, 0xFD14, 0xCA8A, 0xC986};
  columns(232, 315, c, bar, 5);
  if (full) {
    static constexpr uint16_t marker[5] = {0xCB0C, 0xCE18, 0xFFDF, 0xCBCF, 0xCA08};
    // The marker climbs 5 pixels a frame, its top going from 311 to 276 over eight frames before
    // it starts again at the bottom.
    fillColumnGradient(*renderTarget, 232, static_cast<int16_t>(311 - 5 * (time % 8)), 5, marker, 5);
  }
}

void GameScene::drawBombs() {
  const PlayerShip* s = ship();
  if (!renderTarget || !s) return;
  Surface& dst = *renderTarget;
  uint8_t flags = 0;
  ImageSet* set = getImageSet(51);
  Surface* bomb = set ? set->frameFor(270, flags) : nullptr;
  if (bomb && bomb->pixels) {
    const Rect src = Rect::make(0, 0, bomb->width, bomb->height);
    for (int i = 0; i < 5; ++i) {
      const Rect box = Rect::make(218, 20 + 10 * i, 230, 30 + 10 * i);
      // Slots fill from the top: with 2 bombs the boxes at y 20 and 30 show the image, flashing
      // for two frames in eight, and the other three show silhouettes.
      if (i < s->bombs)
        blitScaled(dst, *bomb, box, src, BlitMode::KeyedCopy, time % 8 < 2 ? 0xFFFF : 0, flags);
      else
        blitScaled(dst, *bomb, box, src, BlitMode::Silhouette, 0x4208, flags);
    }
  }
  drawRectOutline(dst, Rect::make(231, 20, 237, 71), 0x94BE);
  static constexpr uint16_t bar[5] = {0x5AF9, 0x7BDB, 0xAD5F, 0x7BDB, 0x5AF9};
  static constexpr uint16_t fullBar[5] = {0x7BDA, 0x8C7C, 0xB5BF, 0x8C7C, 0x7BDA};
  // Difficulty 2 needs 200 gauge points to fill the 50-pixel bar, the others 100.
  int d = difficulty == 2 ? s->bombGauge / 4 : s->bombGauge / 2;
  if (d > 50) d = 50;
  const bool full = s->bombs >= maxBombs;
  // With no room for another bomb the bar shows full whatever the gauge holds, and alternates
  // colours each frame.
  if (full) d = 50;
  columns(232, 71, static_cast<int16_t>(d), full && (time & 1) ? fullBar : bar, 5);
}

void GameScene::drawTopLine() {
  const FontDescriptor* font = getFont(11);
  if (!renderTarget || !font) return;
  Surface& dst = *renderTarget;
  char score[16];
  // The counter is in tens of points, so the printed 0 supplies the last digit: 1234 shows as
  // 012340.
  std::snprintf(score, sizeof score, "%05d0", scoreCounter);
  dst.drawText(2, 1, score, *font);
  dst.drawText(206, 1, replaying ? "BACK" : "MENU", *font);
  if (const char* name = difficultyName(difficulty)) dst.drawText(104, 1, name, *font);
}
