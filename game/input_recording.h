// Turning the player's keys and stylus into the ship's input words.
#pragma once

#include <cstddef>
#include <cstdint>

// The stage's input buffer, in words.
constexpr std::size_t inputScriptWords = 165535;

// No word is written once the ship's script position is past this: a frame
// writes at most eight words and the yield after them must stay in the buffer.
constexpr int32_t inputWriteLimit = 165525;

// The screen corner the stylus taps for MENU (BACK during playback).
constexpr bool inMenuCorner(int x, int y) { return x > 200 && y < 16; }

// Scout aiming: the stylus height against the ship, an eighth, at most 3 a frame.
constexpr int16_t scoutAimStep(int stylusY, int shipY) {
  const int d = (stylusY - shipY) >> 3;
  return static_cast<int16_t>(d < -3 ? -3 : d > 3 ? 3 : d);
}
