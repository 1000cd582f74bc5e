// The engine's ready-made projectiles: plain, blinking and spinning bullets, a
// turning beam and a burst that fires a ring of children once.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

// Shared by the three bullets: true when the half-size box around (x, y) lies
// wholly outside the render target's clip.
bool offScreen(const Sprite& s);

// Fans and rings bring each heading into 0-359 with a single correction.
constexpr int foldAngleOnce(int a) { return a >= 360 ? a - 360 : a < 0 ? a + 360 : a; }

class Bullet : public Sprite {
 public:
  Bullet(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
         uint16_t strength, uint16_t extra);
  ~Bullet() override;
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t aux = 0;  // for subclasses
  uint16_t extra = 0;
  uint16_t graceFrames = 0;  // frames during which leaving the screen is allowed
};

class SpinBullet : public Sprite {
 public:
  SpinBullet(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
             uint16_t strength, uint16_t spinStep);
  ~SpinBullet() override;
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t aux = 0;
  uint16_t spinStep = 0;  // degrees per frame
  uint16_t graceFrames = 0;
};

class BlinkBullet : public Sprite {
 public:
  BlinkBullet(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
              uint16_t strength, uint16_t extra);
  ~BlinkBullet() override;
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t extra = 0;
  uint16_t blinkCount = 0;
};

// A ray from (x, y) to the screen edge, built of copies of its rotated picture.
// It never collides and lives as long as its parent.
class Beam : public Sprite {
 public:
  Beam(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
       uint16_t value);
  ~Beam() override;
  bool update() override;
  void draw() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t value = 0;
  int16_t phase = 0;  // how far the segments have slid outward, in half pixels
};

// Spawns the ring its spawn program describes, then waits for the ring to go.
class Burst : public Sprite {
 public:
  Burst(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
        uint16_t spawnScriptId);
  ~Burst() override;
  bool update() override;
};

// Object factories of kinds 0-4. The bullets split p5: low byte strength, high
// byte their extra value.
Sprite* createBullet(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                     uint16_t p5);
Sprite* createBlinkBullet(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                          uint16_t p5);
Sprite* createSpinBullet(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                         uint16_t p5);
Sprite* createBeam(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId, uint16_t p5);
Sprite* createBurst(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId, uint16_t p5);
