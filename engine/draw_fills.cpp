/*
 * Fills rectangles, gradients, quarter discs and bevelled boxes straight into a surface. Row and
 * column gradients are stacks of hLine and vLine calls, while the styled fill and the discs test
 * each pixel against the surface size and do not consult its clip rectangle. The four corner
 * variants share one loop that looks up colours by distanceTable, built on first use. Grey noise
 * carries its seed from one fill to the next in fillNoiseSeed.
 */
#include <cstddef>
#include <vector>

#include "engine/blit_pixel.h"
#include "engine/color.h"
#include "engine/draw.h"
#include "engine/math_tables.h"

CarryOver<uint16_t> fillNoiseSeed{0};

void fillRowGradient(Surface& s, int16_t x, int16_t y, int16_t w, const uint16_t* colours, int16_t count) {
  for (int i = 0; i < count; ++i)
    hLine(s, x, static_cast<int16_t>(y + i), static_cast<int16_t>(x + w - 1), colours[i]);
}

void fillColumnGradient(Surface& s, int16_t x, int16_t y, int16_t h, const uint16_t* colours, int16_t count) {
  for (int i = 0; i < count; ++i)
    vLine(s, static_cast<int16_t>(x + i), y, static_cast<int16_t>(y + h - 1), colours[i]);
}

namespace {

// flipX/flipY pick the corner the distance is measured from.
void quarterDisc(Surface& s, int x, int y, const uint16_t* colours, int n, bool flipX, bool flipY) {
  if (!distanceTable) initMathTables();
  // The table is read with 128 entries to a row, so a larger offset would run into the next row.
  // Clamping before the flips measures the distance from a corner of the reduced square.
  if (n > 128) n = 128;
  for (int i = 0; i < n; ++i) {
    const int py = y + i;
    if (py < 0 || py >= s.height) continue;
    const int dy = flipY ? n - 1 - i : i;
    for (int j = 0; j < n; ++j) {
      const int px = x + j;
      if (px < 0 || px >= s.width) continue;
      const int dx = flipX ? n - 1 - j : j;
      const int dist = distanceTable[dy * 128 + dx];
      // This test rounds the corner off and also keeps the index inside the n entries of colours.
      if (dist < n) s.pixels[static_cast<ptrdiff_t>(py) * s.width + px] = colours[dist];
    }
  }
}

}  // namespace

void fillQuarterDiscTL(Surface& s, int16_t x, int16_t y, const uint16_t* c, int16_t n) {
  quarterDisc(s, x, y, c, n, false, false);
}
void fillQuarterDiscTR(Surface& s, int16_t x, int16_t y, const uint16_t* c, int16_t n) {
  quarterDisc(s, x, y, c, n, true, false);
}
void fillQuarterDiscBL(Surface& s, int16_t x, int16_t y, const uint16_t* c, int16_t n) {
  quarterDisc(s, x, y, c, n, false, true);
}
void fillQuarterDiscBR(Surface& s, int16_t x, int16_t y, const uint16_t* c, int16_t n) {
  quarterDisc(s, x, y, c, n, true, true);
}

void fillRectStyled(Surface& s, const Rect& rect, const FillStyle& st) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0 || !s.pixels) return;
  auto lengthFor = [&](int mode) { return mode == 2 ? w : mode == 3 ? h : w + h; };
  // Gradients go through per-call tables so each pixel is a table read.
  std::vector<uint16_t> colours;
  if (st.colourMode >= 2 && st.colourMode <= 5) {
    const int len = lengthFor(st.colourMode);
    colours.resize(len);
    for (int i = 0; i < len; ++i)
      colours[i] = lerpColor(st.colourA, st.colourB, static_cast<uint16_t>(i), static_cast<uint16_t>(len - 1));
  }
  std::vector<uint8_t> alphas;
  if (st.alphaMode >= 2 && st.alphaMode <= 5) {
    const int len = lengthFor(st.alphaMode);
    alphas.resize(len);
    // The weights add up to len - 1, so the ends are exact: 0 to 255 over 5 entries gives 0, 63,
    // 127, 191, 255.
    for (int i = 0; i < len; ++i)
      alphas[i] = len > 1 ? static_cast<uint8_t>((st.alphaA * (len - 1 - i) + st.alphaB * i) / (len - 1)) : st.alphaA;
  }
  auto gradIndex = [&](int mode, int r, int c) {
    switch (mode) {
      case 2: return c;
      case 3: return r;
      case 4: return r + c;
      // Counts from the top right corner: in a 4 by 3 box that pixel gets 4 + 0 - 3 - 1 = 0 and
      // the bottom left 4 + 2 - 0 - 1 = 5.
      default: return w + r - c - 1;
    }
  };
  const int m = st.patternMask;
  for (int r = 0; r < h; ++r) {
    const int py = rect.top + r;
    for (int c = 0; c < w; ++c) {
      bool out = false;
      switch (st.pattern) {
        case 1: out = (r & m) && (c & m); break;
        case 2: out = (r & m) != 0; break;
        case 3: out = (c & m) != 0; break;
        // Mask 1 gives a checkerboard, as c + r and r - c are odd together.
        case 4: out = (m & (c + r)) && (m & (r - c)); break;
        default: break;
      }
      // Pixels left out by the pattern do not advance the noise seed.
      if (out) continue;
      uint16_t colour = st.colourA;
      if (st.colourMode >= 2 && st.colourMode <= 5) {
        colour = colours[gradIndex(st.colourMode, r, c)];
      } else if (st.colourMode == 6) {
        fillNoiseSeed = static_cast<uint16_t>(fillNoiseSeed * 123 + 59);
        // Greys stay within 64 to 191: seed 0 steps to 59, grey 64, then to 7316, grey 92.
        const int g = ((fillNoiseSeed >> 8) & 0x7F) + 64;
        colour = static_cast<uint16_t>((g >> 3) << 11 | (g >> 2) << 5 | (g >> 3));
      }
      // Pixels past the surface are dropped (after the noise has advanced).
      const int px = rect.left + c;
      if (py < 0 || py >= s.height || px < 0 || px >= s.width) continue;
      uint16_t& pixel = s.pixels[static_cast<ptrdiff_t>(py) * s.width + px];
      // Modes above 5 have no alpha table to index, so they count as opaque.
      if (st.alphaMode == 0 || st.alphaMode > 5) {
        pixel = colour;
        continue;
      }
      const unsigned alpha = st.alphaMode == 1 ? st.alphaA : alphas[gradIndex(st.alphaMode, r, c)];
      pixel = blitpx::packedBlend(pixel, colour, alpha >> 3);
    }
  }
}

void drawBevelBox(Surface& s, int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t edgeA,
                  uint16_t edgeB) {
  // The gradient starts from edgeB at the top left, against the edgeA lines there, and the lines
  // lie just outside the fill: with left 10 and right 20 it covers columns 10 to 19, and the side
  // lines take 9 and 20. The four outer corner pixels are not drawn.
  FillStyle st;
  st.colourA = edgeB;
  st.colourB = edgeA;
  st.colourMode = 4;
  st.alphaMode = 0;
  st.pattern = 0;
  fillRectStyled(s, Rect::make(left, top, right, bottom), st);
  hLine(s, left, static_cast<int16_t>(top - 1), static_cast<int16_t>(right - 1), edgeA);
  hLine(s, left, bottom, static_cast<int16_t>(right - 1), edgeB);
  vLine(s, static_cast<int16_t>(left - 1), top, static_cast<int16_t>(bottom - 1), edgeA);
  vLine(s, right, top, static_cast<int16_t>(bottom - 1), edgeB);
}
