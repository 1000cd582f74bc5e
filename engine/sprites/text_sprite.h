// A message of the message table drawn once into a picture of its own (or, for
// an empty message, a copy of an image), with scripted translucency and shine.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

struct FontDescriptor;
struct Surface;

namespace TextSpriteOp {
enum : int16_t { AddAlpha = 200, Shine = 201 };
}

class TextSprite : public Sprite {
 public:
  static constexpr int textCapacity = 128;

  // The font id doubles as the image-set id.
  TextSprite(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t fontId,
             uint16_t messageId);
  ~TextSprite() override;
  bool update() override;
  void draw() override;

  char text[textCapacity] = {};
  Surface* textSurface = nullptr;
  Surface* shineCopy = nullptr;  // the clean picture, kept from the first shine on
  const FontDescriptor* font = nullptr;
  const char* format = nullptr;
  uint8_t alpha = 0;  // 0 opaque; the larger, the more background shows through
  int16_t shineStep = 0;
  int16_t shineWidth = 0;
  int16_t shinePos = 0;
  uint8_t shineActive = 0;

 private:
  bool hasText() const { return format && *format; }
  void applyShine();
};

// Prints the format with `number` for each %d ("%%" is a percent sign; other
// conversions are copied as they stand), cut to fit and zero-terminated.
void formatMessage(char* out, int capacity, const char* format, int number);

// Object factory of kind 7: (x, y, speed, direction, program, font, message).
Sprite* createTextSprite(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t fontId,
                         uint16_t messageId);
