// The player's bombs: the burst of shard rings, the climbing mega bomb and the
// shock wave of the maximum-power bonus. The waves cancel enemy bullets into
// gems and damage everything else inside their circle.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

class BombShard : public Sprite {
 public:
  BombShard(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
            bool big);
  ~BombShard() override;
  bool update() override;
  void onEvent(Sprite* sender, int code) override;
};

class BombBurst : public Sprite {
 public:
  BombBurst(int16_t x, int16_t y);
  ~BombBurst() override;
  bool update() override;
  uint16_t age = 0;
};

class BombBlast : public Sprite {
 public:
  BombBlast(int16_t x, int16_t y);
  ~BombBlast() override;
  bool update() override;
  void draw() override;
  int bounds(Rect& out, Sprite* other) override;
  uint16_t radius = 0;
};

class MegaBomb : public Sprite {
 public:
  MegaBomb(int16_t x, int16_t y);
  ~MegaBomb() override;
  bool update() override;
  void draw() override;
  int bounds(Rect& out, Sprite* other) override;
  uint16_t radius = 0;  // flight frames first, then the wave's radius
};
