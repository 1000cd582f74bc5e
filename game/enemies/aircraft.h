// Air enemies of the later stages: the smoke-trailing craft, the spinners with
// their armoured pods and pulsing core light, and the jet fighter.
#pragma once

#include <cstdint>

#include "engine/sprite.h"
#include "game/enemies/air_enemy.h"

class SmokeCraft : public Sprite {
 public:
  SmokeCraft(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t imageSetId);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t age = 0;
};

// An invisible core that only its pods protect: it dies once the pods
// together have lost enough.
class Spinner : public Sprite {
 public:
  Spinner(int16_t x, int16_t y, uint16_t imageSetId);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t age = 0;
  Sprite* armA = nullptr;
  Sprite* armB = nullptr;

  static constexpr int podHitPoints = 100;
  static constexpr int armLength = 40;
  static constexpr int deathBelow = 161;  // the pods' sum: 40 damage in all

 protected:
  struct NoPods {};
  Spinner(int16_t x, int16_t y, uint16_t imageSetId, NoPods);
  Sprite* addPod(int16_t x, int16_t y, uint16_t heading);
  void addGlow(uint16_t colour);
  // A wall bullet from (fx, fy) toward `aim` into list 10.
  void fireWall(int fx, int fy, int speed, uint16_t aim, int blitMode);
};

class TriSpinner : public Spinner {
 public:
  TriSpinner(int16_t x, int16_t y, uint16_t imageSetId);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  Sprite* armC = nullptr;

  static constexpr int deathBelow = 241;  // 60 damage in all
};

// The soft light under a spinner's core.
class GlowRing : public Sprite {
 public:
  GlowRing(int16_t x, int16_t y, uint16_t colour);
  bool update() override;
  void draw() override;

  uint8_t alpha[10] = {};
  uint16_t colours[10] = {};
  uint16_t age = 0;
};

class JetFighter : public AirEnemy {
 public:
  JetFighter(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
             uint16_t variant);
  bool update() override;

  uint16_t variant = 0;  // 1: the large fighter with twin forward guns
};

// Object kinds 47, 53 (p5 non-zero: TriSpinner) and 23 (p5: variant).
Sprite* createSmokeCraft(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                         uint16_t);
Sprite* createSpinner(int x, int y, int, uint16_t, uint16_t, uint16_t imageSetId, uint16_t extra);
Sprite* createJetFighter(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                         uint16_t variant);

namespace aircraft_programs {
extern const MotionScript smokeCraftCourse;  // the speed creeps up in a five-step swell
extern const MotionScript smokePuff;         // a red disc that widens and is gone
extern const MotionScript exhaust;           // frames 0, 1, 2 for ever
}  // namespace aircraft_programs
