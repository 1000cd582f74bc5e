/*
 * Draws strings through Surface::drawText and compares the surface, pixel by pixel, with pictures
 * or colours worked out separately in the tests. Most tests build a TestFont, whose glyph table is
 * filled from rows of '#' and '.', pass its descriptor to a Canvas and read the result back as
 * letters or raw pixels. The gradient tests take their expected colours from a small blend
 * function of their own, not from the engine. Tests that draw with the built-in fonts keep the
 * engine's sizes, flags and colours but point the descriptor at their own table, because the glyph
 * resource may be absent.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/font.h"
#include "platform/resources.h"

namespace {

// These five values must differ: art() uses them as map keys, so two equal colours would share one
// letter and hide a wrong pixel.
constexpr uint16_t Bg = 0x1111, G = 0xF800, S = 0x0010, O = 0x07E0, X = 0x001F;

// A glyph table of the given size with every glyph blank until set.
struct TestFont {
  std::vector<uint8_t> table;
  // d.glyphs points into table, so whoever resizes the table or replaces d has to set d.glyphs
  // again before drawing.
  FontDescriptor d;
  TestFont(int w, int h, uint8_t flags) : table(glyphTableSize(w, h), 0) {
    d.glyphWidth = static_cast<uint8_t>(w);
    d.glyphHeight = static_cast<uint8_t>(h);
    d.glyphs = table.data();
    d.flags = flags;
    d.colour = G;
    d.shadowColour = S;
    d.outlineColour = O;
    d.outerOutlineColour = X;
  }
  // Rows of '#' (set) and '.'.
  void set(char ch, const std::vector<std::string>& rows) {
    // Glyphs up to 8 wide take one byte a row, wider ones two with the low byte first. Column c is
    // bit c, so the leftmost pixel is the lowest bit: "#.." is stored as 1 and "..#" as 4.
    const int bytes = d.glyphWidth <= 8 ? 1 : 2;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      unsigned bits = 0;
      for (std::size_t c = 0; c < rows[r].size(); ++c)
        if (rows[r][c] == '#') bits |= 1u << c;
      // The table starts at the space character, 32, and keeps the rows of a glyph together. In a
      // 3 by 3 font, row 1 of '#' (35) is at (3 * 3 + 1) * 1 = 10. Characters below 32 have no
      // place in it.
      std::size_t at = (static_cast<std::size_t>(ch - 32) * d.glyphHeight + r) * bytes;
      table[at] = static_cast<uint8_t>(bits);
      if (bytes == 2) table[at + 1] = static_cast<uint8_t>(bits >> 8);
    }
  }
  void fill(char ch) { set(ch, std::vector<std::string>(d.glyphHeight, std::string(d.glyphWidth, '#'))); }
};

struct Canvas {
  Surface s;
  Canvas(int w, int h, uint16_t bg = Bg) { s.createFilled(w, h, bg); }
  // Freed in the destructor so that an ASSERT that leaves a test early still releases the pixels.
  ~Canvas() { s.freePixels(); }
  std::vector<std::string> art() const {
    const std::map<uint16_t, char> names = {{Bg, '.'}, {G, 'G'}, {S, 'S'}, {O, 'O'}, {X, 'X'}};
    std::vector<std::string> rows;
    for (int y = 0; y < s.height; ++y) {
      std::string row;
      for (int x = 0; x < s.width; ++x) {
        auto it = names.find(s.pixel(x, y));
        // A colour outside the five shows as '?', which matches no expected picture, so an
        // unexpected blend fails the comparison.
        row += it == names.end() ? '?' : it->second;
      }
      rows.push_back(row);
    }
    return rows;
  }
};

std::vector<std::string> blankArt(int w, int h) { return std::vector<std::string>(h, std::string(w, '.')); }

// Text at (3, 3) in a 3 by 3 font puts the cell on 3 to 5, so the centre pixel of '!' lands on (4,
// 4). The outline is the eight pixels around it, and the outer ring lies two away without its
// corners, even when no outline fills the gap. With flags 0x03 the shadow follows the outline, not
// just the glyph: the outline's corner at (5, 5) shades (6, 6).
TEST(DrawText, EachEffectOnOneGlyphInScanOrder) {
  struct Case {
    uint8_t flags;
    const char* text;
    std::map<int, std::string> rows;  // the rows that are not blank
  } cases[] = {
      {0x00, "!", {{4, "....G......"}}},
      // Shadow alone: one down and right of each glyph pixel, never over the glyph.
      {0x01, "#", {{3, "...G......."}, {4, "....S......"}}},
      {0x01, "\"", {{3, "...G......."}, {4, "....G......"}, {5, ".....S....."}}},
      {0x02, "!", {{3, "...OOO....."}, {4, "...OGO....."}, {5, "...OOO....."}}},
      {0x04, "!",
       {{2, "...XXX....."}, {3, "..X...X...."}, {4, "..X.G.X...."}, {5, "..X...X...."}, {6, "...XXX....."}}},
      {0x03, "!", {{3, "...OOO....."}, {4, "...OGOS...."}, {5, "...OOOS...."}, {6, "....SSS...."}}},
      // Shadows written ahead of the scan lose to the outline, ring and glyph
      // pixels the scan reaches later.
      {0x07, "!",
       {{2, "...XXX....."},
        {3, "..XOOOX...."},
        {4, "..XOGOXS..."},
        {5, "..XOOOXS..."},
        {6, "...XXXSS..."},
        {7, "....SSS...."}}},
  };
  for (const Case& c : cases) {
    TestFont font(3, 3, c.flags);
    font.set('!', {"...", ".#.", "..."});
    font.set('"', {"#..", ".#.", "..."});
    font.set('#', {"#..", "...", "..."});
    Canvas canvas(11, 11);
    canvas.s.drawText(3, 3, c.text, font.d);
    // Rows a case doesn't list must be blank, so a stray pixel anywhere on the canvas fails too.
    auto want = blankArt(11, 11);
    for (const auto& [row, text] : c.rows) want[row] = text;
    EXPECT_EQ(canvas.art(), want) << "flags " << int(c.flags) << " text " << c.text;
  }
}

TEST(DrawText, EmptyUnprintableAndGlyphlessTextWritesNothing) {
  TestFont font(3, 3, 0x07);
  font.fill('A');
  Canvas canvas(20, 11);
  canvas.s.drawText(3, 3, "", font.d);
  canvas.s.drawText(3, 3, nullptr, font.d);
  // A null glyph table is what engineFonts() gives when its resource is missing or too small, so
  // drawing with one has to be harmless.
  FontDescriptor none = font.d;
  none.glyphs = nullptr;
  canvas.s.drawText(3, 3, "AAA", none);
  EXPECT_EQ(canvas.art(), blankArt(20, 11));
  // A character without a glyph is skipped, its cell still advanced over.
  Canvas a(20, 11), b(20, 11);
  // The literal is split because \x takes every hex digit that follows, and "\x01A" would be one
  // character. The skipped character still advances 3 pixels, which puts the A at x 6 as in the
  // other canvas.
  a.s.drawText(3, 3, "\x01" "A", font.d);
  b.s.drawText(6, 3, "A", font.d);
  EXPECT_EQ(a.art(), b.art());
}

TEST(DrawText, LaterCharactersPaintTheirMarginOverEarlierOnes) {
  TestFont font(3, 3, FontFlags::Outline);
  font.set('R', {"..#", "..#", "..#"});
  font.set('L', {"#..", "#..", "#.."});
  Canvas canvas(12, 7);
  canvas.s.drawText(2, 2, "RL", font.d);
  // R's last column (x 4) lies in L's left margin: L's outline covers it. R's
  // outline over L's first column (x 5) is covered in turn by L's glyph.
  std::vector<std::string> want = {"............", "...OOOO.....", "...OOGO.....", "...OOGO.....",
                                    "...OOGO.....", "...OOOO.....", "............"};
  EXPECT_EQ(canvas.art(), want);
  // The control: without an L after it, R keeps its glyph colour at (4, 3), so the change above
  // comes from the second character.
  Canvas alone(12, 7);
  alone.s.drawText(2, 2, "R", font.d);
  EXPECT_EQ(alone.s.pixel(4, 3), G);
}

// Blends c/d of the way from a to b, each 5-6-5 channel on its own so that nothing carries into
// its neighbour, and rounds down. Halfway from 0 to 0x001F gives 31 / 2 = 15, or 0x000F. d must
// not be 0.
uint16_t lerp(uint16_t a, uint16_t b, int c, int d) {
  auto ch = [&](int shift, int mask) {
    int x = (a >> shift) & mask, y = (b >> shift) & mask;
    return ((x * (d - c) + y * c) / d) << shift;
  };
  return static_cast<uint16_t>(ch(11, 31) | ch(5, 63) | ch(0, 31));
}

// By row the divisor is height - 1, so the last row reaches gradientEnd. The diagonals divide by
// width + height - 1 = 5 while their steps run from 0 to 4, so the far corner stops at 4/5. Split
// gradients divide by the length of their half: here half is 3 / 2 = 1, and the last row is only
// halfway to gradient2End, 0x7BE0.
TEST(DrawText, GradientLookupsByRowDiagonalAndAntiDiagonal) {
  struct Case {
    uint8_t flags;
    uint16_t (*want)(int r, int c);
  } cases[] = {
      {0x08 | 0x20, [](int r, int) { return lerp(0, 0x001F, r, 2); }},
      {0x08 | 0x40, [](int r, int c) { return lerp(0, 0x001F, r + c, 5); }},
      {0x08 | 0x80, [](int r, int c) { return lerp(0, 0x001F, 3 - r + c - 1, 5); }},
      {0x08 | 0x20 | 0x40, [](int r, int) { return lerp(0, 0x001F, r, 2); }},  // by row first
      // Split in two: one entry toward gradientEnd, then the second gradient.
      {0x10 | 0x20, [](int r, int) { return r == 0 ? uint16_t(0) : lerp(0xF800, 0x07E0, r - 1, 2); }},
      {0x18 | 0x20, [](int r, int) { return lerp(0, 0x001F, r, 2); }},  // 0x08 wins over 0x10
      {0x40, [](int, int) { return uint16_t(0x0000); }},                 // nothing to look up
  };
  for (const Case& c : cases) {
    TestFont font(3, 3, c.flags);
    font.fill('A');
    font.d.colour = 0;
    font.d.gradientEnd = 0x001F;
    font.d.gradient2Start = 0xF800;
    font.d.gradient2End = 0x07E0;
    Canvas canvas(7, 7);
    canvas.s.drawText(2, 2, "A", font.d);
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col)
        EXPECT_EQ(canvas.s.pixel(2 + col, 2 + r), c.want(r, col)) << "flags " << int(c.flags) << " " << r << "," << col;
  }
  // Fifteen rows: the table runs exactly from colour to gradientEnd.
  TestFont tall(1, 15, 0x08 | 0x20);
  tall.fill('A');
  tall.d.colour = 0xFFFF;
  tall.d.gradientEnd = 0x0841;
  Canvas canvas(5, 19);
  canvas.s.drawText(2, 2, "A", tall.d);
  EXPECT_EQ(canvas.s.pixel(2, 2), 0xFFFF);
  EXPECT_EQ(canvas.s.pixel(2, 16), 0x0841);
  // Row 7 of 14 is halfway: red (31 + 1) / 2 = 16, green (63 + 2) / 2 = 32 and blue 16, or 0x8410.
  EXPECT_EQ(canvas.s.pixel(2, 9), lerp(0xFFFF, 0x0841, 7, 14));
}

TEST(DrawText, EngineFontsAreTheTitleAndMenuStyles) {
  const FontDescriptor* fonts = engineFonts();
  struct Want {
    uint8_t w, h, flags;
    uint16_t colours[7];
  } want[3] = {
      {8, 15, 0x02, {0xFFFF, 0xCE59, 0xCE59, 0x0000, 0x0000, 0x0841, 0x0000}},
      {13, 19, 0x33, {0x001F, 0xCE59, 0xCE40, 0xF800, 0x0000, 0x07FF, 0x001F}},
      {13, 28, 0x32, {0xFA08, 0xFFE0, 0xFFFF, 0xFFE0, 0x0000, 0xF800, 0xF904}},
  };
  for (int i = 0; i < 3; ++i) {
    const FontDescriptor& f = fonts[i];
    EXPECT_EQ(f.glyphWidth, want[i].w);
    EXPECT_EQ(f.glyphHeight, want[i].h);
    EXPECT_EQ(f.flags, want[i].flags);
    const uint16_t got[7] = {f.colour, f.gradientEnd, f.gradient2Start, f.gradient2End,
                             f.shadowColour, f.outlineColour, f.outerOutlineColour};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(got[k], want[i].colours[k]) << "font " << i << " colour " << k;
    // The glyphs are the ("FONT", i) resource when it is there and big enough.
    auto res = platform::findResource("FONT", static_cast<uint16_t>(i));
    // Passes with or without the resource: the descriptor either points straight at the resource's
    // bytes or holds null, so a table that is too short is not read past its end.
    if (res.size() >= glyphTableSize(f.glyphWidth, f.glyphHeight))
      EXPECT_EQ(f.glyphs, res.data());
    else
      EXPECT_EQ(f.glyphs, nullptr);
  }
  EXPECT_EQ(engineFonts(), fonts);
}

TEST(DrawText, FontZeroIsWhiteWithANearBlackRing) {
  TestFont font(8, 15, 0);
  font.d = engineFonts()[0];
  // Assigning the engine's descriptor also replaced the glyph pointer, so it goes back to the
  // test's table before set() fills it.
  font.d.glyphs = font.table.data();
  std::vector<std::string> glyph = {"........", "...##...", "..#..#..", ".#....#.", ".#....#.", ".######.",
                                    ".#....#.", ".#....#.", ".#....#.", "........", "........", "........",
                                    "........", "........", "#......#"};
  font.set('A', glyph);
  Canvas canvas(20, 25, 0);
  canvas.s.drawText(4, 5, "A", font.d);
  auto isGlyph = [&](int x, int y) {
    int c = x - 4, r = y - 5;
    // The bounds are tested before the lookup because the scan below also asks about neighbours
    // outside the 8 by 15 cell. The '#' corners in the last row make the ring leave the cell
    // there.
    return c >= 0 && c < 8 && r >= 0 && r < 15 && glyph[r][c] == '#';
  };
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 20; ++x) {
      bool touches = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) touches = touches || isGlyph(x + dx, y + dy);
      uint16_t want = isGlyph(x, y) ? 0xFFFF : touches ? 0x0841 : 0;
      EXPECT_EQ(canvas.s.pixel(x, y), want) << x << "," << y;
    }
}

TEST(DrawText, TitleFontsUseTheirSplitRowGradients) {
  struct Case {
    int font;
    // For font 1 half is 19 / 2 = 9, so row 8 is 8/9 of the way from 0x001F to 0xCE59: red 200 / 9
    // = 22, green 400 / 9 = 44, blue 231 / 9 = 25, which is 0xB599.
    std::vector<std::pair<int, uint16_t>> spots;  // row, colour worked out by hand
  } cases[] = {
      {1, {{0, 0x001F}, {8, 0xB599}, {9, 0xCE40}, {18, 0xF0A0}}},
      {2, {{0, 0xFA08}, {13, 0xFF60}, {14, 0xFFFF}, {27, 0xFFE2}}},
  };
  for (const Case& c : cases) {
    TestFont font(13, 28, 0);
    font.d = engineFonts()[c.font];
    // The order matters: the table is sized from the new descriptor's height, the pointer is taken
    // after the vector may have moved, and fill() needs both.
    font.table.assign(glyphTableSize(13, font.d.glyphHeight), 0);
    font.d.glyphs = font.table.data();
    font.fill('M');
    const int h = font.d.glyphHeight, half = h / 2;
    Canvas canvas(20, h + 6, Bg);
    canvas.s.drawText(3, 3, "M", font.d);
    for (int r = 0; r < h; ++r) {
      uint16_t want = r < half ? lerp(font.d.colour, font.d.gradientEnd, r, half)
                               : lerp(font.d.gradient2Start, font.d.gradient2End, r - half, h - half);
      for (int col = 0; col < 13; ++col) ASSERT_EQ(canvas.s.pixel(3 + col, 3 + r), want) << c.font << " row " << r;
    }
    for (auto [row, colour] : c.spots) EXPECT_EQ(canvas.s.pixel(3, 3 + row), colour) << c.font << " row " << row;
    // Both have an outline and no outer outline; font 1 casts a black shadow
    // from its outline.
    EXPECT_EQ(canvas.s.pixel(2, 3), font.d.outlineColour);
    // The solid cell covers x 3 to 15 and y 3 to 2 + h, so this is the outline's lower right
    // corner, and the shadow's corner is one further on at (17, 4 + h).
    EXPECT_EQ(canvas.s.pixel(16, 3 + h), font.d.outlineColour);
    EXPECT_EQ(canvas.s.pixel(1, 3), Bg);
    EXPECT_EQ(canvas.s.pixel(17, 4 + h), c.font == 1 ? 0x0000 : Bg);
    EXPECT_EQ(canvas.s.pixel(3, 4 + h), c.font == 1 ? 0x0000 : Bg);
  }
}

TEST(DrawText, WritesOutsideTheSurfaceAreDroppedAndTheRestIsUnchanged) {
  // The outer outline's shadow lands three pixels beyond the glyph cell.
  TestFont font(3, 3, 0x07);
  font.set('A', {"...", "...", "..#"});
  font.fill('B');
  constexpr int W = 9, H = 7, M = 8;
  // The range takes the text from wholly above the surface to wholly below and right of it,
  // passing through every partial overlap with those edges.
  for (int y = -6; y <= H + 2; ++y)
    for (int x = -8; x <= W + 2; ++x) {
      // The larger canvas gives the expected picture: the window compared lies 8 pixels inside it.
      // A write that ran past a row's end on the small one would turn up in the next row and
      // differ.
      Canvas small(W, H), big(W + 2 * M, H + 2 * M);
      small.s.drawText(static_cast<int16_t>(x), static_cast<int16_t>(y), "AB", font.d);
      big.s.drawText(static_cast<int16_t>(x + M), static_cast<int16_t>(y + M), "AB", font.d);
      for (int py = 0; py < H; ++py)
        for (int px = 0; px < W; ++px)
          ASSERT_EQ(small.s.pixel(px, py), big.s.pixel(px + M, py + M)) << "text at " << x << "," << y;
    }
}

}  // namespace
