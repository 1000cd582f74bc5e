// Stage 5's endless bridge: pillars and deck plates cycling through 384
// pixels while it scrolls down, gun towers dropped on it while it is slow.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"
#include "engine/sprites/elevated.h"

class Bridge : public Sprite {
 public:
  Bridge(int16_t x, int16_t y);
  bool update() override;

  int16_t counter = 0;
};

class BridgePillar : public ElevatedNode {
 public:
  // side 1 on the left, 0 on the right.
  BridgePillar(int16_t x, int16_t y, int16_t height, uint16_t side);
  bool update() override;

  uint16_t side = 0;
  ElevatedFace* cap = nullptr;
};

class BridgeTower : public ElevatedNode {
 public:
  BridgeTower(int16_t x, int16_t y, int16_t height);
  bool update() override;
};

class BridgeDeck : public Sprite {
 public:
  BridgeDeck(int16_t x, int16_t y);
  bool update() override;
  void draw() override;
};

extern const MotionScript bridgeProgram;

// The scene frame at which a left pillar wrapping round brings the extra ship.
constexpr uint16_t bridgeExtraShipTime = 2330;

Sprite* createBridge(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
