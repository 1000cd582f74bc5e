/*
 * Turns two constant tables into registry entries. A font here is an engine font's glyphs and size
 * combined with new flags and seven colours, while a fill style is a plain copy of its row. Both
 * functions register addresses inside their own static arrays, so the entries stay valid after the
 * call returns. The engine fonts must be available before registerGameFonts runs.
 */
#include "game/content/catalogue.h"

#include "engine/draw.h"
#include "engine/font.h"
#include "engine/registry.h"

namespace {

// The id is separate from the row's position: id 11 is the eighth row and so lives in fonts[7].
struct FontRecipe {
  uint16_t id;
  uint8_t glyphsOf;  // the engine font whose glyphs and size it takes
  uint8_t flags;
  uint16_t colours[7];  // main, gradient end, second start, second end, shadow, outline, outer
};

constexpr FontRecipe fontRecipes[] = {
    {3, 1, 0x35, {0xFFE0, 0xFFFF, 0xFFFF, 0xF800, 0x4208, 0x07E0, 0x07E0}},
    {5, 1, 0x31, {0xFFE0, 0xFFFF, 0xFFFF, 0xF800, 0x4208, 0x07E0, 0x07E0}},
    {6, 1, 0x31, {0xFFE0, 0xFFFF, 0xFFFF, 0xF800, 0x4208, 0x0000, 0x0000}},
    {7, 1, 0x31, {0x07E0, 0xFFFF, 0xFFFF, 0x001F, 0x4208, 0x0000, 0x0000}},
    {8, 1, 0x32, {0x001F, 0xFFFF, 0xFFFF, 0x001F, 0x0000, 0x4208, 0x0000}},
    {9, 1, 0x31, {0x0000, 0xFFFF, 0xFFFF, 0x0000, 0x4208, 0x0000, 0x0000}},
    {10, 1, 0x31, {0xFFE0, 0xFFFF, 0xFFFF, 0x07E0, 0x4208, 0x0000, 0x0000}},
    {11, 0, 0x31, {0xFFFF, 0xDEFB, 0xDEFB, 0x4208, 0x0000, 0x2104, 0x0000}},
    {12, 2, 0x37, {0xF800, 0xFFE0, 0xF900, 0xFFE0, 0x4208, 0xFFE8, 0xCA08}},
    {13, 2, 0x02, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
    {14, 1, 0x32, {0xF800, 0xFFFF, 0xFFFF, 0xF800, 0x0000, 0x4208, 0x0000}},
    {15, 0, 0x31, {0xF800, 0xFFE8, 0xFFE8, 0xF800, 0x0000, 0x2104, 0x0000}},
};

// The position in this table is the style's id, so a new row belongs at the end; inserting one
// earlier renumbers those after it.
constexpr FillStyle fillStyles[] = {
    {0x0000, 0xFFFF, 4, 128, 128, 1, 4, 3}, {0xFFFF, 0x0000, 4, 128, 0, 1, 0, 0},
    {0x0000, 0x8410, 4, 128, 128, 1, 4, 3}, {0x8410, 0x0000, 4, 128, 0, 1, 0, 0},
    {0xF904, 0xFFFF, 2, 128, 0, 1, 0, 0},   {0xFFFF, 0x0000, 1, 64, 0, 1, 4, 3},
    {0xF800, 0x001F, 1, 128, 0, 1, 0, 0},
};

}  // namespace

void registerGameFonts() {
  // Built once and kept for the whole run.
  static FontDescriptor fonts[sizeof fontRecipes / sizeof fontRecipes[0]];
  FontDescriptor* engine = engineFonts();
  for (std::size_t i = 0; i < sizeof fontRecipes / sizeof fontRecipes[0]; ++i) {
    const FontRecipe& r = fontRecipes[i];
    FontDescriptor& f = fonts[i];
    // glyphsOf must be a valid index into the engine's array; the table uses 0 to 2. Font 12, for
    // example, takes its size and glyphs from engine font 2.
    const FontDescriptor& base = engine[r.glyphsOf];
    f.glyphWidth = base.glyphWidth;
    f.glyphHeight = base.glyphHeight;
    f.glyphs = base.glyphs;
    f.flags = r.flags;
    f.colour = r.colours[0];
    f.gradientEnd = r.colours[1];
    f.gradient2Start = r.colours[2];
    f.gradient2End = r.colours[3];
    f.shadowColour = r.colours[4];
    f.outlineColour = r.colours[5];
    f.outerOutlineColour = r.colours[6];
    registerFont(r.id, &f);
  }
}

void registerGameFillStyles() {
  static FillStyle styles[sizeof fillStyles / sizeof fillStyles[0]];
  for (std::size_t i = 0; i < sizeof fillStyles / sizeof fillStyles[0]; ++i) {
    styles[i] = fillStyles[i];
    registerFillStyle(static_cast<uint16_t>(i), &styles[i]);
  }
}
