// Short-lived effects: the standard explosion with its ring and trails, the
// large blast, flames, wreck smoke, hit sparks and the score gem.
#pragma once

#include <cstdint>

#include "engine/carry_over.h"
#include "engine/sprite.h"

// Kept from stage to stage.
extern CarryOver<uint16_t> explosionSoundTime;     // scene time of the last explosion sound
extern CarryOver<uint16_t> explosionFrameCounter;  // 0-2: which of sets 46-48 the next explosion uses
extern CarryOver<uint16_t> burstFrameCounter;      // 0-2: set of the next BigExplosion particle
extern CarryOver<uint16_t> burstAngle;             // heading of the next BigExplosion particle
extern CarryOver<uint16_t> gemSoundTime;           // scene time of the last gem sound

// A bright band that widens, moves out and fades in 16 frames.
class ShockRing : public Sprite {
 public:
  ShockRing(int16_t x, int16_t y);
  bool update() override;
  void draw() override;

  uint16_t age = 0;
  uint8_t radius = 0;
};

class BigExplosion : public Sprite {
 public:
  BigExplosion(int16_t x, int16_t y);
  bool update() override;
  void draw() override;

  uint16_t age = 0;
};

// Swells, slows and hurts the ship while it lasts.
class FlamePuff : public Sprite {
 public:
  FlamePuff(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  bool update() override;
};

// Puffs smoke from a wreck; pc counts its frames, since it has no program.
class SmokeEmitter : public Sprite {
 public:
  SmokeEmitter(int16_t x, int16_t y);
  bool update() override;
};

class Debris : public Sprite {
 public:
  Debris(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  bool update() override;
  void draw() override;
};

class HitSpark : public Sprite {
 public:
  HitSpark(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  bool update() override;
};

// Falls, homes on the ship within 80 pixels and pays when it reaches it.
class ScoreGem : public Sprite {
 public:
  ScoreGem(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  bool update() override;
  void draw() override;

  uint16_t age = 0;

  static constexpr uint32_t homingRange2 = 80 * 80;
  static constexpr uint32_t contactRange2 = 4 * 4;
};

// A sweep (a Scout's, a shock wave's) turns an enemy bullet into a score gem
// in list 11; the bullet leaves its collision layer at once and goes at its
// next update, firing and spawning nothing more. One a sweep has already
// turned gives nothing, so a bullet gives one gem however many sweeps meet it
// before it goes; one going for another reason (it hit the ship) still gives
// its gem. False when it gave none.
bool sweepIntoGem(Sprite& bullet);

// Object kind 22: (x, y, speed, direction, noRing, imageBase, size).
Sprite* spawnExplosion(int x, int y, int speed, uint16_t direction, uint16_t noRing, uint16_t imageBase,
                       uint16_t size);
// Object kinds 25 and 20 (the fifth value is ignored).
Sprite* createDebris(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                     uint16_t);
Sprite* createScoreGem(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                       uint16_t);
