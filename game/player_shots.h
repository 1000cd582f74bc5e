// The ship's straight shots. All of them fly on the player-shot layer and are
// gone after their first hit.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

// The image sets that make createMissile build a player missile.
constexpr uint16_t sideMissileImageSet = 60, homingMissileImageSet = 93;

class PlayerShot : public Sprite {
 public:
  PlayerShot(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  ~PlayerShot() override;
  bool update() override;
  void onEvent(Sprite* sender, int code) override;
};

class PowerShot : public Sprite {
 public:
  PowerShot(int16_t x, int16_t y, int16_t speed, uint16_t strength, uint16_t scriptId, uint16_t imageSetId);
  ~PowerShot() override;
  bool update() override;
  void onEvent(Sprite* sender, int code) override;
  uint16_t strength = 0;
};

class FlashShot : public Sprite {
 public:
  FlashShot(int16_t x, int16_t y, int16_t speed, uint16_t strength, uint16_t scriptId, uint16_t imageSetId);
  ~FlashShot() override;
  bool update() override;
  void onEvent(Sprite* sender, int code) override;
  uint16_t strength = 0;
};

class GradeShot : public Sprite {
 public:
  GradeShot(int16_t x, int16_t y, int16_t speed, uint16_t grade, uint16_t scriptId, uint16_t imageSetId);
  ~GradeShot() override;
  bool update() override;
  void onEvent(Sprite* sender, int code) override;
  uint16_t grade = 0;
};

// Object kinds 19, 33, 40 and 43 (x, y, speed, direction or strength, script, image set, extra).
Sprite* createPlayerShot(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                         uint16_t extra);
Sprite* createPowerShot(int x, int y, int speed, uint16_t strength, uint16_t scriptId, uint16_t imageSetId,
                        uint16_t extra);
Sprite* createFlashShot(int x, int y, int speed, uint16_t strength, uint16_t scriptId, uint16_t imageSetId,
                        uint16_t extra);
Sprite* createGradeShot(int x, int y, int speed, uint16_t grade, uint16_t scriptId, uint16_t imageSetId,
                        uint16_t extra);

namespace shot_common {
// Wholly outside the 240 x 320 screen; topOnly for the shots that only fly up.
bool offScreen(const Sprite& s, bool topOnly);
// The scene's collision pass for a player projectile: on a hit a spark goes in
// just before it, sound 2 plays and it is removed. True on a hit.
bool strike(Sprite& s);
}  // namespace shot_common
