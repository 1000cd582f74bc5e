// The stage 4 craft that object kind 39 makes besides the player's missiles:
// rockets that fall (or rise) faster and faster, and the mine-laying bomber.
#pragma once

#include <cstdint>

#include "engine/registry.h"
#include "engine/sprite.h"

class Rocket : public Sprite {
 public:
  Rocket(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  bool update() override;
  void draw() override;
  void onEvent(Sprite* sender, int code) override;
};

class Bomber : public Sprite {
 public:
  Bomber(int16_t x, int16_t y, uint16_t scriptId, uint16_t imageSetId);
  bool update() override;
  void draw() override;
  void onEvent(Sprite* sender, int code) override;
};

// Object kind 39: image set 60 or 93 a player missile, 73 a Rocket, any other a Bomber.
Sprite* createMissile(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                      uint16_t extra);
