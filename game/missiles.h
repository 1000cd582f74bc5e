// The missiles of weapon kind 1: side missiles fly out and climb, seekers climb
// while steering at the best target ahead, homing missiles chase the nearest
// target and leave a trail. They run no program: pc counts their updates.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

class SideMissile : public Sprite {
 public:
  SideMissile(int16_t x, int16_t y, int16_t launchSpeed, uint16_t direction, uint16_t scriptId,
              uint16_t imageSetId);
  ~SideMissile() override;
  bool update() override;
  void draw() override;
  void onEvent(Sprite* sender, int code) override;
  int16_t cruiseSpeed = 0;
};

class HomingMissile : public Sprite {
 public:
  HomingMissile(int16_t x, int16_t y, int16_t launchSpeed, uint16_t direction, uint16_t scriptId,
                uint16_t imageSetId);
  ~HomingMissile() override;
  bool update() override;
  void draw() override;
  void onEvent(Sprite* sender, int code) override;
  int bounds(Rect& out, Sprite* other) override;
  uint16_t targetDistance = 0;  // 0: nothing found this frame
  int16_t targetX = 0, targetY = 0;
  int16_t trailX[6] = {}, trailY[6] = {};
  uint16_t trailDirection[6] = {};
};

class SeekerMissile : public Sprite {
 public:
  SeekerMissile(int16_t x, int16_t y, int16_t launchSpeed, uint16_t direction, uint16_t scriptId,
                uint16_t imageSetId);
  ~SeekerMissile() override;
  bool update() override;
  void draw() override;
  void onEvent(Sprite* sender, int code) override;
  int bounds(Rect& out, Sprite* other) override;
  int16_t cruiseSpeed = 0;
  uint16_t targetScore = 0;  // 0: nothing found this frame
  int16_t targetX = 0, targetY = 0;
};

// The player-missile branch of object kind 39: extra & 7 picks the class
// (0 side, 1 homing, 2 seeker); other values make nothing.
Sprite* createPlayerMissile(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                            uint16_t extra);
