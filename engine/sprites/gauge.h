// Meters drawn with primitives: the boss strength bar and the loading gauge.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

// The owner's hit points against ascending thresholds, one outlined segment per
// interval across the top of the field, pulsing and fading in.
class SegmentGauge : public Sprite {
 public:
  static constexpr uint16_t fadeInFrames = 64;

  // `thresholds` stays the caller's and must outlive the gauge.
  SegmentGauge(const uint16_t* thresholds, uint16_t count, Sprite* owner);
  ~SegmentGauge() override;
  bool update() override;
  void draw() override;

  void setThresholds(const uint16_t* thresholds, uint16_t count);

  const uint16_t* thresholds = nullptr;
  uint16_t* segmentX = nullptr;  // count + 1 entries
  uint16_t count = 0;
  SpriteRef owner;  // not owned; null once the owner is gone
  uint16_t fadeIn = 0;

 private:
  bool ownerShown() const;
};

// A row of double chevrons with a running light; cells up to `value` are filled.
class Gauge : public Sprite {
 public:
  Gauge(int16_t x, int16_t y, uint8_t value, uint8_t max);
  ~Gauge() override;
  bool update() override;
  void draw() override;

  uint8_t max = 0;
  uint8_t value = 0;
  uint16_t ticks = 0;
};
