#include "engine/font.h"

#include "engine/color.h"
#include "platform/resources.h"

namespace {

// Bit rows of one glyph, padded so that every row and column the scan looks
// at (two beyond the cell margin) can be read without checks. Column c of the
// glyph is bit c + pad of a row.
constexpr int pad = 4;
constexpr int maxGlyphHeight = 255;

struct GlyphRows {
  uint32_t rows[maxGlyphHeight + 2 * pad];
  uint32_t at(int r) const { return rows[r + pad]; }
  bool bit(int r, int c) const { return (at(r) >> (c + pad)) & 1; }
  // Any of columns c-1 .. c+1 in row r.
  bool near3(int r, int c) const { return (at(r) >> (c + pad - 1)) & 7; }
};

void loadGlyph(const FontDescriptor& f, int glyph, GlyphRows& g) {
  const int h = f.glyphHeight, w = f.glyphWidth;
  const uint32_t mask = (1u << w) - 1;
  for (auto& row : g.rows) row = 0;
  if (f.glyphWidth <= 8) {
    const uint8_t* p = f.glyphs + static_cast<std::size_t>(glyph) * h;
    for (int r = 0; r < h; ++r) g.rows[r + pad] = (p[r] & mask) << pad;
  } else {
    const uint8_t* p = f.glyphs + static_cast<std::size_t>(glyph) * h * 2;
    for (int r = 0; r < h; ++r) g.rows[r + pad] = ((p[2 * r] | p[2 * r + 1] << 8) & mask) << pad;
  }
}

// Room for every index a glyph pixel can take (row + column < 510).
constexpr int maxGradient = 512;

int buildGradient(const FontDescriptor& f, uint16_t* table) {
  const int n = (f.flags & FontFlags::ByRow) ? f.glyphHeight : f.glyphHeight + f.glyphWidth;
  if (f.flags & FontFlags::Gradient) {
    for (int i = 0; i < n; ++i)
      table[i] = lerpColor(f.colour, f.gradientEnd, static_cast<uint16_t>(i), static_cast<uint16_t>(n - 1));
    return n;
  }
  if (f.flags & FontFlags::SplitGradient) {
    const int h = n / 2;
    // The first half stops one step short of gradientEnd.
    for (int i = 0; i < h; ++i)
      table[i] = lerpColor(f.colour, f.gradientEnd, static_cast<uint16_t>(i), static_cast<uint16_t>(h));
    for (int k = 0; k < n - h; ++k)
      table[h + k] = lerpColor(f.gradient2Start, f.gradient2End, static_cast<uint16_t>(k),
                               static_cast<uint16_t>(n - h));
    return n;
  }
  return 0;
}

}  // namespace

void Surface::drawText(int16_t x, int16_t y, const char* text, const FontDescriptor& f) {
  // Rows are at most 16 bits wide.
  if (!text || !f.glyphs || !pixels || f.glyphHeight == 0 || f.glyphWidth > 16) return;
  uint16_t table[maxGradient];
  const bool gradient = buildGradient(f, table) > 0;
  const uint8_t flags = f.flags;
  const bool outlines = flags & (FontFlags::Outline | FontFlags::OuterOutline);
  const bool shadow = flags & FontFlags::Shadow;
  const int w = f.glyphWidth, h = f.glyphHeight;
  // Writes outside the surface are dropped: an outline's shadow reaches one
  // pixel past the two-pixel margin callers leave.
  auto put = [this](int px, int py, uint16_t colour) {
    if (px >= 0 && px < width && py >= 0 && py < height) pixels[py * width + px] = colour;
  };
  GlyphRows g;
  int left = x;
  for (const char* t = text; *t; ++t, left += w) {
    const int ch = static_cast<unsigned char>(*t);
    if (ch < 32 || ch > 126) continue;  // only printable ASCII has glyphs
    loadGlyph(f, ch - 32, g);
    for (int r = -2; r <= h + 1; ++r) {
      const int py = y + r;
      for (int c = -2; c <= w + 1; ++c) {
        const int px = left + c;
        if (g.bit(r, c)) {
          uint16_t colour = f.colour;
          if (gradient) {
            if (flags & FontFlags::ByRow)
              colour = table[r];
            else if (flags & FontFlags::Diagonal)
              colour = table[r + c];
            else if (flags & FontFlags::AntiDiagonal)
              colour = table[h - r + c - 1];
          }
          put(px, py, colour);
          continue;
        }
        if (!outlines) {
          if (shadow && c > 0 && g.bit(r - 1, c - 1)) put(px, py, f.shadowColour);
          continue;
        }
        const bool touched = g.near3(r - 1, c) || g.near3(r, c) || g.near3(r + 1, c);
        if ((flags & FontFlags::OuterOutline) && !touched) {
          const bool ring = g.near3(r - 2, c) || g.near3(r + 2, c) || g.bit(r - 1, c - 2) ||
                            g.bit(r, c - 2) || g.bit(r + 1, c - 2) || g.bit(r - 1, c + 2) ||
                            g.bit(r, c + 2) || g.bit(r + 1, c + 2);
          if (ring) {
            put(px, py, f.outerOutlineColour);
            if (shadow) put(px + 1, py + 1, f.shadowColour);
          }
        }
        if ((flags & FontFlags::Outline) && touched) {
          put(px, py, f.outlineColour);
          if (shadow) put(px + 1, py + 1, f.shadowColour);
        }
      }
    }
  }
}

FontDescriptor* engineFonts() {
  static FontDescriptor fonts[3] = {
      {8, 15, nullptr, 0x02, 0xFFFF, 0xCE59, 0xCE59, 0x0000, 0x0000, 0x0841, 0x0000},
      {13, 19, nullptr, 0x33, 0x001F, 0xCE59, 0xCE40, 0xF800, 0x0000, 0x07FF, 0x001F},
      {13, 28, nullptr, 0x32, 0xFA08, 0xFFE0, 0xFFFF, 0xFFE0, 0x0000, 0xF800, 0xF904},
  };
  static const bool loaded = [] {
    for (uint16_t i = 0; i < 3; ++i) {
      auto bytes = platform::findResource("FONT", i);
      if (bytes.size() >= glyphTableSize(fonts[i].glyphWidth, fonts[i].glyphHeight)) fonts[i].glyphs = bytes.data();
    }
    return true;
  }();
  (void)loaded;
  return fonts;
}
