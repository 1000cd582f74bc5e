// Fixed-size bitmap fonts and the styles text is drawn in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/surface.h"

namespace FontFlags {
enum : uint8_t {
  Shadow = 0x01,         // one down and right of each glyph pixel, or of each outline pixel
  Outline = 0x02,        // the 8 neighbours of the glyph
  OuterOutline = 0x04,   // the ring two pixels out
  Gradient = 0x08,       // table from colour to gradientEnd
  SplitGradient = 0x10,  // two halves: colour..gradientEnd, gradient2Start..gradient2End
  ByRow = 0x20,          // glyph pixels take the entry of their row
  Diagonal = 0x40,       // ... of row + column
  AntiDiagonal = 0x80,   // ... of height - row + column - 1
};
}

// A plain record, never freed. The glyph table holds 95 glyphs (characters
// 32-126), each glyphHeight rows; a row is a byte when glyphWidth <= 8, else a
// little-endian 16-bit word; bit k is column k, counted from the left.
struct FontDescriptor {
  uint8_t glyphWidth = 0;
  uint8_t glyphHeight = 0;
  const uint8_t* glyphs = nullptr;  // null: the font draws nothing
  uint8_t flags = 0;
  uint16_t colour = 0;
  uint16_t gradientEnd = 0;
  uint16_t gradient2Start = 0;
  uint16_t gradient2End = 0;
  uint16_t shadowColour = 0;
  uint16_t outlineColour = 0;
  uint16_t outerOutlineColour = 0;
};

constexpr int glyphCount = 95;

// Bytes a glyph table of this size takes.
constexpr std::size_t glyphTableSize(int width, int height) {
  return static_cast<std::size_t>(glyphCount) * height * (width <= 8 ? 1 : 2);
}

// Fonts 0-2 as the engine registers them: 8 x 15 white with a near-black
// outline, and the two large title styles. Their glyph tables are resources
// ("FONT", 0..2), looked up on the first call; a table that is missing or of
// the wrong size leaves that font without glyphs.
FontDescriptor* engineFonts();
