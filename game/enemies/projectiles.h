// Enemy projectiles that are more than a plain bullet: bullets that burst,
// beams that hurt only the ship, and a homing missile. One a sweep made a gem
// of bursts, fires and trails nothing at the update it goes; one spent on the
// ship still runs that last update in full.
#pragma once

#include <cstdint>

#include "engine/carry_over.h"
#include "engine/sprite.h"
#include "engine/sprites/bullet.h"

extern CarryOver<uint16_t> laserSoundTime;  // scene time of the last laser sound

// Slows and swells every 8 frames, then bursts into list 4 by pattern.
class SplitBullet : public Bullet {
 public:
  SplitBullet(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t pattern, uint16_t imageSetId);
  bool update() override;

  uint16_t age = 0;
  uint16_t pattern = 0;
};

// Throws fans, or drops TimedBullets that all burst at its own burstTime.
class EmitterBullet : public Bullet {
 public:
  EmitterBullet(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t type, uint16_t imageSetId);
  bool update() override;

  uint16_t burstTime = 0;
  uint16_t age = 0;
  uint16_t type = 0;
};

// Bursts once the scene time reaches burstTime (set by its creator).
class TimedBullet : public Bullet {
 public:
  TimedBullet(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t pattern, uint16_t imageSetId,
              uint16_t list);
  bool update() override;

  uint16_t burstTime = 0;
  uint16_t pattern = 0;
  uint16_t list = 0;
  int16_t targetX = 0, targetY = 0;  // pattern 4: halfway toward the ship
  // Its state marks the burst only until a hit overwrites it with 3: this
  // outlasts that, so a bullet spent as it bursts does not burst again.
  bool hasBurst = false;
};

// A horizontal or vertical beam whose head is (x, y); it reaches `length`
// pixels back toward its gun and sets the ship's damage while touching it.
class Laser : public Sprite {
 public:
  Laser(int16_t x, int16_t y, int16_t speed, uint16_t direction);
  bool update() override;
  void draw() override;
  bool collide(Sprite* other) override;

  uint16_t length = 0;
  uint16_t maxLength = 120;

 protected:
  Laser(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t maxLength);
};

// The same along a diagonal (45, 135, 225 or 315), tested by box and line.
class DiagonalLaser : public Laser {
 public:
  DiagonalLaser(int16_t x, int16_t y, int16_t speed, uint16_t direction);
  bool update() override;
  void draw() override;
  bool collide(Sprite* other) override;
};

// Homes on the ship for 90 frames, then flies on faster and faster.
class EnemyMissile : public Sprite {
 public:
  EnemyMissile(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t age = 0;
};
