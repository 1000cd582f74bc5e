// The stage 4 boss: a battleship larger than the screen with opening gun
// hatches, four turning cannons guarding a core, and the second form that
// rises once the hull has sunk, circled by three satellites.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

class SegmentGauge;

// Its hit points count the cannons still standing; state 2 means sinking with
// the second form not yet released.
class Battleship : public Sprite {
 public:
  Battleship(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t imageSetId);
  bool update() override;
  void draw() override;

  static constexpr uint8_t sinking = 2;
};

class BattleshipHatch : public Sprite {
 public:
  BattleshipHatch(int16_t x, int16_t y, uint16_t type, uint16_t cycle, uint16_t openLimit, int16_t delay);
  bool update() override;
  void draw() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t type = 0;
  uint16_t counter = 0;
  int16_t delay = 0;
  uint16_t cycle = 0;
  uint16_t openLimit = 0;
  int16_t opening = 0;  // 8+: open; 0-7: partly; negative: shut
};

class BattleshipCannon : public Sprite {
 public:
  BattleshipCannon(int16_t x, int16_t y, uint16_t firePhase);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t firePhase = 0;  // the value of scene time & 63 at which it fires
};

class BattleshipCore : public Sprite {
 public:
  BattleshipCore(int16_t x, int16_t y);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;
};

class Stage4BossB : public Sprite {
 public:
  Stage4BossB();
  bool update() override;
  void draw() override;
  void changePhase();

  uint16_t counter = 0;
  uint16_t phase = 0;
  SpriteHandle<SegmentGauge> gauge;  // null once the gauge is gone
};

// Orbits its boss; never hit, never moved by a program.
class BossSatellite : public Sprite {
 public:
  explicit BossSatellite(uint16_t heading);
  bool update() override;

  uint16_t counter = 0;
};

// Object kind 46.
Sprite* createBattleship(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                         uint16_t extra);

namespace battleship_programs {
extern const MotionScript course;
extern const MotionScript sinking;
extern const MotionScript secondFormEntrance;
extern const MotionScript secondFormSway;
}  // namespace battleship_programs
