/*
 * Builds a picture once, from a formatted message or from a clone of frame 0, and then shows it
 * centred on the sprite's position every frame. The constructor sizes and creates the picture,
 * then runs one update. Later updates read script words that change the alpha or start a shine,
 * and advance the shine band. Drawing refreshes the text, whitens the bands in the picture itself,
 * and only then blends it onto the render target.
 */
#include "engine/sprites/text_sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/blitter.h"
#include "engine/font.h"
#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/surface.h"
#include "engine/ways_up.h"

namespace {

void freeSurface(Surface*& s) {
  delete s;
  s = nullptr;
}

}  // namespace

void formatMessage(char* out, int capacity, const char* format, int number) {
  if (capacity <= 0) return;
  int n = 0;
  auto put = [&](char c) {
    // The last byte is kept for the terminator and surplus characters are dropped: with capacity
    // 4, "%d%%" and 100 give "100".
    if (n < capacity - 1) out[n++] = c;
  };
  for (const char* f = format; f && *f; ++f) {
    if (f[0] == '%' && f[1] == 'd') {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%d", number);
      for (const char* d = digits; *d; ++d) put(*d);
      ++f;
    } else if (f[0] == '%' && f[1] == '%') {
      put('%');
      ++f;
    } else {
      put(*f);
    }
  }
  out[n] = 0;
}

TextSprite::TextSprite(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                       uint16_t fontId, uint16_t messageId)
    : Sprite(x_, y_, speed_, direction_, scriptId, fontId) {
  font = getFont(fontId);
  format = getMessageText(messageId);
  if (hasText()) {
    const int stage = gameStageIndex() + 1;
    formatMessage(text, textCapacity, format, stage);
    // The extra 8 leave a 4-pixel border, matching the (4, 4) text origin in draw: five 8 x 12
    // glyphs need 48 x 20.
    const int gw = font ? font->glyphWidth : 0, gh = font ? font->glyphHeight : 0;
    width = static_cast<uint16_t>(static_cast<int>(std::strlen(text)) * gw + 8);
    height = static_cast<uint16_t>(gh + 8);
    textSurface = newSurface(width, height);
  } else if (imageSet) {
    if (Surface* f = imageSet->frame(0)) textSurface = f->clone();
  }
  // The first frame's script words take effect before the sprite is first drawn.
  TextSprite::update();
}

TextSprite::~TextSprite() {
  freeSurface(textSurface);
  freeSurface(shineCopy);
}

bool TextSprite::update() {
  if (script) {
    // AddAlpha is tested before Shine, so a Shine directly after it starts in the same call. The
    // sum wraps at 256: 250 plus 10 gives 4.
    if (scriptWord() == TextSpriteOp::AddAlpha) {
      alpha = static_cast<uint8_t>(alpha + scriptWord(1));
      pc += 2;
    }
    if (scriptWord() == TextSpriteOp::Shine) {
      const int n = scriptWord(1);
      // A step of 0 leaves the band at its start for good rather than dividing by zero.
      shineStep = static_cast<int16_t>(n != 0 ? static_cast<int>(width) / n : 0);
      shineWidth = scriptWord(2);
      shinePos = static_cast<int16_t>(-shineWidth);
      shineActive = 1;
      if (!shineCopy && textSurface) shineCopy = textSurface->clone();
      pc += 3;
    }
  }
  if (shineActive) {
    // Tested before the step, so the band gets one draw wholly past the right edge. That draw
    // whitens nothing and leaves the picture restored before the shine stops.
    if (shinePos > static_cast<int>(width)) shineActive = 0;
    shinePos = static_cast<int16_t>(shinePos + shineStep);
  }
  return Sprite::update();
}

void TextSprite::applyShine() {
  if (!shineCopy || !shineCopy->pixels || !textSurface->pixels) return;
  // Puts the clean picture back over the previous band; otherwise an image would stay white
  // wherever the band had passed.
  blit(*textSurface, *shineCopy, 0, 0, nullptr, BlitMode::KeyedCopy, 0, 0);
  const int w = width;
  // With width 100, position 20 and band width 10, columns 20-29 turn white, and the mirror band
  // covers 70-79.
  const int start = std::max<int>(shinePos, 0), end = std::min<int>(shinePos + shineWidth, w);
  auto whiten = [this](int from, int to) {
    from = std::max(from, 0);
    to = std::min<int>(to, textSurface->width);
    for (int c = from; c < to; ++c)
      for (int r = 0; r < textSurface->height; ++r) {
        uint16_t& p = textSurface->pixels[r * textSurface->width + c];
        if (p != 0) p = 0xFFFF;
      }
  };
  whiten(start, end);
  whiten(w - end, w - start);  // the mirror band sweeps in from the right
}

void TextSprite::draw() {
  if (state == SpriteState::Hidden || !textSurface || !renderTarget) return;
  if (hasText() && font) textSurface->drawText(4, 4, text, *font);
  if (shineActive) applyShine();
  const uint16_t mode = alpha != 0 ? BlitMode::KeyedAlpha : BlitMode::KeyedCopy;
  if (growW == 0 && growH == 0) {
    blit(*renderTarget, *textSurface, static_cast<int16_t>(x - width / 2), static_cast<int16_t>(y - height / 2),
         nullptr, mode, alpha, 0);
    return;
  }
  // Halving the grown size keeps the box centred: width 48 with growW 10 spans x - 29 to x + 29.
  const int16_t hw = static_cast<int16_t>(static_cast<uint16_t>(width + growW) / 2);
  const int16_t hh = static_cast<int16_t>(static_cast<uint16_t>(height + growH) / 2);
  Rect box = Rect::make(x - hw, y - hh, x + hw, y + hh);
  if (box.empty) return;
  blitScaled(*renderTarget, *textSurface, box, Rect::make(0, 0, textSurface->width, textSurface->height), mode,
             alpha, 0);
}

Sprite* createTextSprite(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t fontId,
                         uint16_t messageId) {
  return new (std::nothrow) TextSprite(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                       static_cast<int16_t>(speed), direction, scriptId, fontId, messageId);
}
