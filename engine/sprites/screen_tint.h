// An invisible sprite that blends the whole render target toward a colour, or
// toward each pixel's own grey, by an amount its program steps frame by frame.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

namespace TintScript {
enum : uint16_t { WhiteFlash = 10000, RedFlash = 10001, FadeToGrey = 10002 };
}

namespace TintOp {
enum : int16_t { SetColour = 200, SetMode = 201, SetAmount = 202, AddAmount = 203 };
}

// The built-in programs, by id - 10000.
extern const MotionScript tintScripts[3];

class ScreenTint : public Sprite {
 public:
  explicit ScreenTint(uint16_t scriptId);

  // Starts a built-in program unless one is still running.
  void play(uint16_t id);

  bool update() override;
  void draw() override;

  uint16_t colour = 0;
  uint8_t amount = 0;
  int32_t mode = 0;  // 0 toward colour, 1 toward grey, others draw nothing
};
