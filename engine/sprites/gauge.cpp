/*
 * Draws two read-outs: a segmented hit point bar near the top of the target for an owner sprite,
 * and a row of overlapping chevrons with a running highlight. In both, update only advances a
 * counter and draw derives the picture from it. SegmentGauge works out its column edges once per
 * threshold list, and draw relies on those edges matching the list.
 */
#include "engine/sprites/gauge.h"

#include <cstdlib>

#include "engine/color.h"
#include "engine/draw.h"
#include "engine/scene.h"
#include "engine/surface.h"

// ---- SegmentGauge ----------------------------------------------------------------

SegmentGauge::SegmentGauge(const uint16_t* thresholds_, uint16_t count_, Sprite* owner_)
    : Sprite(0, 0, 0, 0, 0, 0), owner(owner_) {
  setThresholds(thresholds_, count_);
}

SegmentGauge::~SegmentGauge() { std::free(segmentX); }

void SegmentGauge::setThresholds(const uint16_t* list, uint16_t n) {
  std::free(segmentX);
  segmentX = nullptr;
  // Borrowed, not copied: the list must outlive the gauge, and a change to its values needs
  // another call here. The values must ascend.
  thresholds = list;
  count = n;
  if (!list || n == 0) {
    count = 0;
    return;
  }
  segmentX = static_cast<uint16_t*>(std::malloc((n + 1u) * sizeof(uint16_t)));
  if (!segmentX) {
    count = 0;
    return;
  }
  // Edges spread the thresholds over columns 2 to 238: the list 0, 50, 100 gives 2, 120 and 238. A
  // list of one value has no segment to draw.
  const int first = list[0], span = list[n - 1] - first;
  segmentX[0] = 2;
  for (int i = 1; i < n; ++i)
    segmentX[i] = static_cast<uint16_t>(span > 0 ? 2 + (list[i] - first) * 236 / span : 2);
  segmentX[n] = 238;
}

bool SegmentGauge::ownerShown() const {
  const Sprite* o = owner.get();
  return o && (o->collisionLayer == CollisionLayer::Ground || o->collisionLayer == CollisionLayer::Air);
}

bool SegmentGauge::update() {
  // The fade waits while the owner is gone or on another layer, and resumes where it stopped.
  if (ownerShown() && fadeIn < fadeInFrames) ++fadeIn;
  return true;
}

void SegmentGauge::draw() {
  if (!ownerShown() || !renderTarget || !segmentX) return;
  Surface& s = *renderTarget;
  const int t = currentScene ? currentScene->time : 0;
  // A triangle wave of 16 ticks: 248 at 0, down to 0 at 8, back up to 217 at 15.
  const unsigned level = static_cast<unsigned>(std::abs((t & 15) - 8) * 31);
  const uint16_t dark = blendColor(0x8208, 0xFD34, level);
  const uint16_t middle = blendColor(0xC30C, 0xFD34, level);
  const uint16_t bright = blendColor(0xFC10, 0xFD34, level);
  const int hp = owner.get()->hitPoints;
  for (int i = 1; i < count; ++i) {
    const int left = segmentX[i - 1], right = segmentX[i];
    const int low = thresholds[i - 1], high = thresholds[i];
    // Ascending thresholds mean that no later segment is reached either, so its outline is left
    // out too.
    if (hp < low) break;
    const Rect outline = Rect::make(left, 14, right - 1, 19);
    if (!outline.empty) drawRectOutline(s, outline, hp < high ? 0xC618 : 0xA534);
    // For columns 2 to 120 covering 0 to 50, 25 hit points end at 2 + 118 * 25 / 50 = 61. The
    // division runs only when low <= hp < high, so it can't be by zero.
    const int end = hp < high ? left + (right - left) * (hp - low) / (high - low) : right;
    if (left + 2 >= end) continue;
    if (fadeIn >= fadeInFrames) {
      const uint16_t rows[4] = {middle, bright, middle, dark};
      for (int r = 0; r < 4; ++r)
        hLine(s, static_cast<int16_t>(left + 1), static_cast<int16_t>(15 + r), static_cast<int16_t>(end - 2), rows[r]);
    } else {
      // hSpan takes a length where hLine takes the last column: with the end at 61 both cover
      // columns 3 to 59, which is 57 pixels.
      const uint16_t rows[4] = {middle, bright, dark, dark};
      for (int r = 0; r < 4; ++r)
        hSpan(s, static_cast<int16_t>(left + 1), static_cast<int16_t>(15 + r), static_cast<int16_t>(end - left - 2),
              rows[r], static_cast<uint16_t>(fadeIn * 4));
    }
  }
}

// ---- Gauge -----------------------------------------------------------------------

Gauge::Gauge(int16_t x_, int16_t y_, uint8_t value_, uint8_t max_)
    : Sprite(x_, y_, 0, 0, 0, 0), max(max_), value(value_) {}

Gauge::~Gauge() = default;

bool Gauge::update() {
  ticks = static_cast<uint16_t>(ticks + 1);
  return true;
}

void Gauge::draw() {
  if (max == 0 || !renderTarget) return;
  Surface& s = *renderTarget;
  // The highlight moves on every second update: with max 5, ticks 0 and 1 light cell 0, and tick
  // 10 is back there. The test for max 0 above protects this remainder.
  const int lit = ticks / 2 % max;
  auto line = [&s](int x0, int y0, int x1, int y1, uint16_t c) {
    s.drawLine(static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
               static_cast<int16_t>(y1), c);
  };
  for (int i = 0; i < max; ++i) {
    const int c = x + 10 * i;
    const uint16_t colour = i == lit ? 0xFFFF : 0x8410;
    hLine(s, static_cast<int16_t>(c), y, static_cast<int16_t>(c + 6), colour);
    line(c, y, c + 7, y + 7, colour);
    line(c + 7, y, c + 14, y + 7, colour);
    line(c, y + 14, c + 7, y + 7, colour);
    line(c + 7, y + 14, c + 14, y + 7, colour);
    hLine(s, static_cast<int16_t>(c), static_cast<int16_t>(y + 14), static_cast<int16_t>(c + 6), colour);
  }
  // Fills go over every outline: neighbouring cells overlap.
  for (int i = 0; i < max && i <= value; ++i) {
    const int c = x + 10 * i;
    for (int j = 2; j <= 4; ++j) {
      line(c + j + 2, y + 2, c + j + 7, y + 7, 0xFFE8);
      line(c + j + 2, y + 12, c + j + 7, y + 7, 0xFFE8);
    }
  }
}
