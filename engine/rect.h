// Signed 16-bit rectangle, right and bottom exclusive, with an empty flag.
#pragma once

#include <algorithm>
#include <cstdint>

// Keeps four edges and a cached empty flag in step: make, clip and intersect recompute the flag
// through updateEmpty, and offset leaves it alone. Code that writes an edge directly must call
// updateEmpty itself. contains tests the edges, not the flag.
struct Rect {
  uint8_t empty = 1;
  int16_t left = 0, top = 0, right = 0, bottom = 0;

  static Rect make(int left, int top, int right, int bottom) {
    Rect r;
    r.left = static_cast<int16_t>(left);
    r.top = static_cast<int16_t>(top);
    r.right = static_cast<int16_t>(right);
    r.bottom = static_cast<int16_t>(bottom);
    r.updateEmpty();
    return r;
  }
  bool updateEmpty() {
    empty = !(right > left && bottom > top);
    return empty;
  }
  bool contains(int16_t x, int16_t y) const { return left <= x && x < right && top <= y && y < bottom; }
  // Intersects in place; returns the new empty flag.
  bool clip(const Rect& o) {
    // Disjoint rectangles leave crossed edges, not zeros: 0..10 clipped to 20..30 gives left 20,
    // right 10 and width() -10, so test the flag before using the size.
    left = std::max(left, o.left);
    top = std::max(top, o.top);
    right = std::min(right, o.right);
    bottom = std::min(bottom, o.bottom);
    return updateEmpty();
  }
  static bool intersect(const Rect& a, const Rect& b, Rect& out) {
    Rect r = a;
    r.clip(b);
    out = r;
    return out.empty;
  }
  void offset(int16_t dx, int16_t dy) {
    left = static_cast<int16_t>(left + dx);
    right = static_cast<int16_t>(right + dx);
    top = static_cast<int16_t>(top + dy);
    bottom = static_cast<int16_t>(bottom + dy);
  }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};
