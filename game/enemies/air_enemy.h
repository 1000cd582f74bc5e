// The generic enemy craft: flies its program on the air layer, leaves once it
// is off screen and old enough, homes on the ship in state 5 and dies in the
// standard way. Several ground and air enemies build on it.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

namespace AirEnemyState {
enum : uint8_t { Flying = 0, Homing = 5 };
}

class AirEnemy : public Sprite {
 public:
  AirEnemy(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
           int16_t blitMode);
  ~AirEnemy() override;
  bool update() override;
  void onEvent(Sprite* sender, int code) override;  // any call is a death

  uint16_t imageId = 0;  // the construction image; picks the firing, whatever the program shows
  uint16_t age = 0;

  // Frames an enemy lives before it may leave, and how far beyond the screen it may go.
  static constexpr uint16_t minimumAge = 200;
  static constexpr int offScreenMargin = 100;
};

// Object kind 17: (x, y, speed, direction, scriptId, imageSetId, blitMode).
Sprite* createAirEnemy(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                       uint16_t blitMode);
