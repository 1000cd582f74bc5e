// A full-screen picture that scrolls and wraps around the screen, optionally
// tinted, opaque or translucent, and able to zoom in while it fades.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

struct Surface;

namespace BackgroundOp {
enum : int16_t { SetAlpha = 20100, AddAlpha = 20101, SetZoom = 20102 };
}

class BackgroundLayer : public Sprite {
 public:
  static constexpr int screenW = 240, screenH = 320;
  static constexpr uint8_t hiddenAlpha = 248;  // from here on nothing is drawn

  BackgroundLayer(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  ~BackgroundLayer() override;
  bool update() override;
  void draw() override;
  bool collide(Sprite* mover) override;

  // Draws a copy of the picture moved half way toward the colour from now on.
  void setTint(uint16_t colour);

  uint8_t alpha = 128;  // 0 opaque, 1-247 translucent, 248+ hidden
  uint8_t zoom = 0;
  Surface* tinted = nullptr;

 private:
  void drawWrapped(Surface& dst, const Surface& picture, uint16_t mode, uint16_t param);
};

// Builds what the layers share (the zoom's scratch surface) ahead of the stages.
void prepareBackgroundLayers();

// Object factory of kind 18: (x, y, speed, direction, program, image set, tint colour or 0).
Sprite* createBackgroundLayer(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                              uint16_t extra);
