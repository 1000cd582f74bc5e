#include <gtest/gtest.h>

#include "engine/draw.h"
#include "engine/font.h"
#include "engine/registry.h"
#include "game/content/catalogue.h"
#include "tests/support/harness.h"

TEST(Catalogue, GameFontsTakeTheEngineGlyphsAndTheirOwnStyle) {
  testing_support::freshMachine("catalogue");
  FontDescriptor* engine = engineFonts();
  for (uint16_t i = 0; i < 3; ++i) registerFont(i, &engine[i]);
  registerGameFonts();
  EXPECT_EQ(getFont(4), nullptr);
  FontDescriptor* f12 = getFont(12);
  ASSERT_NE(f12, nullptr);
  EXPECT_EQ(f12->glyphWidth, 13);
  EXPECT_EQ(f12->glyphHeight, 28);
  EXPECT_EQ(f12->glyphs, engine[2].glyphs);
  EXPECT_NE(f12->glyphs, nullptr);  // the real glyph tables are resources
  EXPECT_EQ(f12->flags, 0x37);
  EXPECT_EQ(f12->outerOutlineColour, 0xCA08);
  FontDescriptor* f11 = getFont(11);
  EXPECT_EQ(f11->glyphWidth, 8);
  EXPECT_EQ(f11->gradientEnd, 0xDEFB);
  for (uint16_t id : {3, 5, 6, 7, 8, 9, 10, 13, 14, 15}) EXPECT_NE(getFont(id), nullptr) << id;
}

TEST(Catalogue, FillStyles) {
  registerGameFillStyles();
  FillStyle* s4 = getFillStyle(4);
  ASSERT_NE(s4, nullptr);
  EXPECT_EQ(s4->colourA, 0xF904);
  EXPECT_EQ(s4->colourMode, 2);
  FillStyle* s5 = getFillStyle(5);
  EXPECT_EQ(s5->alphaA, 64);
  EXPECT_EQ(s5->pattern, 4);
  EXPECT_EQ(s5->patternMask, 3);
  EXPECT_EQ(getFillStyle(7), nullptr);
}
