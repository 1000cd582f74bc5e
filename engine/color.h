// RGB565 colour helpers: red in bits 11-15, green 5-10, blue 0-4.
#pragma once

#include <cstdint>

constexpr uint16_t rgb565(int r, int g, int b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The colour c/d of the way from a to b, each channel rounded toward zero.
uint16_t lerpColor(uint16_t a, uint16_t b, uint16_t c, uint16_t d);

// Moves a toward b by alpha/256: red and blue in 32 steps on the packed value
// (a blue borrow may run into green, which the green result replaces), green in 64.
constexpr uint16_t blendColor(uint16_t a, uint16_t b, unsigned alpha) {
  alpha &= 0xFF;
  int32_t ra = a & 0xF81F, rb = b & 0xF81F;
  int32_t rbMix = ra + (((rb - ra) * static_cast<int32_t>(alpha >> 3)) >> 5);
  int32_t ga = a & 0x07E0, gb = b & 0x07E0;
  int32_t gMix = ga + (((gb - ga) * static_cast<int32_t>(alpha >> 2)) >> 6);
  return static_cast<uint16_t>((gMix & 0x07E0) | (rbMix & ~0x07E0));
}
