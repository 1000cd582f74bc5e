/*
 * Weights each RGB565 channel by d - c and c over d: blue 0 to 31 at 1/2 gives 15.
 */
#include "engine/color.h"

uint16_t lerpColor(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  // A one-entry gradient passes d = 0, which would divide by zero.
  if (d == 0) return a;
  auto mix = [&](int shift, int mask) {
    int ca = (a >> shift) & mask, cb = (b >> shift) & mask;
    int v = (ca * (static_cast<int>(d) - c) + cb * static_cast<int>(c)) / static_cast<int>(d);
    return (v & mask) << shift;
  };
  return static_cast<uint16_t>(mix(11, 31) | mix(5, 63) | mix(0, 31));
}
