// Menu widgets: a stylus-worked vertical scroll bar and a line of text that
// scrolls right to left across the screen.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

struct FontDescriptor;
struct Surface;

// 12 pixels wide with its top-left corner at (x, y): an arrow button at each
// end and a thumb between them, shown only when there are more rows than fit.
class ScrollBar : public Sprite {
 public:
  static constexpr int barWidth = 12;
  static constexpr int buttonLength = 12;

  ScrollBar(int16_t x, int16_t y, int16_t barHeight, int16_t rowsPerPage, int16_t totalRows, int16_t firstRow);
  ~ScrollBar() override;
  bool handleInput() override;  // always false: the bar never takes the input away
  void draw() override;

  // The first row of the thumb and its length in pixels (t; t + 1 are drawn).
  int thumbTop() const;
  int thumbLength() const;

  int16_t rowsPerPage = 0;
  int16_t totalRows = 0;
  int16_t firstRow = 0;  // the owner reads it back and may set it
  int16_t barHeight = 0;

 private:
  bool scrollable() const { return totalRows > rowsPerPage; }
  bool stylusInside(int& py) const;
  void drawButton(int top, int length, bool pressed);
};

// Starts at the right edge (x 240) with (x, y) the top-left of its text, moves
// one pixel left a frame and starts again once the text has passed.
class Ticker : public Sprite {
 public:
  static constexpr int startX = 240;
  static constexpr int cellWidth = 9;  // room per character, whatever the font
  static constexpr int lineHeight = 20;

  Ticker(int16_t y, const char* text, const FontDescriptor& font);
  ~Ticker() override;
  bool update() override;
  void draw() override;

  Surface* textSurface = nullptr;
};
