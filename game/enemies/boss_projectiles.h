// What only the last boss's second form fires: weaving orbs, a serpent of
// glowing balls that follows its head's path, and two kinds of shootable mine.
#pragma once

#include <cstdint>

#include "engine/carry_over.h"
#include "engine/sprites/bullet.h"

// The serpent's shared state; it outlives each serpent.
constexpr int serpentHistoryLength = 160;
constexpr int serpentMaxSegments = 40;
extern int16_t serpentHistoryX[serpentHistoryLength];  // the head's positions, newest first
extern int16_t serpentHistoryY[serpentHistoryLength];
extern CarryOver<int16_t> serpentCount;       // segments alive
extern CarryOver<uint16_t> serpentDeathTime;  // scene time the last head died
// Bit k: a living segment has index k (each index is held once).
extern CarryOver<uint64_t> serpentIndicesTaken;

// Heading changes over half a weave, slow at first and fastest in the middle (sum 90).
extern const int16_t weaveTurnTable[33];

// Swings 180 degrees one way over 66 frames, then back, swelling and shrinking.
class WeavingOrb : public Bullet {
 public:
  WeavingOrb(int16_t x, int16_t y, uint16_t direction, uint8_t turnSign);
  bool update() override;

  uint16_t step = 0;  // 0-65
  uint8_t turnSign = 0;
};

// Index 0 is the shootable head; the body segments trail it along its path.
class SerpentSegment : public Bullet {
 public:
  SerpentSegment(int16_t x, int16_t y, uint16_t direction, uint16_t index);
  ~SerpentSegment() override;
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t index = 0;
  // In serpentCount: set by spawnSerpentSegment, cleared when the segment
  // leaves the count, which it does once however it goes (shot, swept by a
  // bomb, deleted by a phase change).
  bool counted = false;
  void leaveCount();

  // A body segment shows the head's position this many frames per index ago.
  static constexpr int framesPerSegment = 4;
  // No new serpent for this many frames after a head died.
  static constexpr int restFrames = 80;
};

// A new segment, or null: at the limit, while resting after a head's death,
// or when allocation fails.
SerpentSegment* spawnSerpentSegment(int16_t x, int16_t y, uint16_t direction);

// Spirals outward faster and faster, then bursts into a ring.
class BurstMine : public Bullet {
 public:
  BurstMine(int16_t x, int16_t y, uint16_t direction, uint8_t turnSign);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t age = 0;
  uint8_t turnSign = 0;
};

// Stands still, fires crosses along its spin angle, and bursts at 180 frames.
class CrossMine : public Bullet {
 public:
  CrossMine(int16_t x, int16_t y, uint16_t angle);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t age = 0;
};
