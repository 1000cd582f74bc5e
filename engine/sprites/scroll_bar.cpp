/*
 * Provides a scroll bar that turns stylus taps into a first-row number, and a line of text that
 * drifts across the screen. The bar's input and drawing share the same hit test and geometry:
 * handleInput() changes firstRow, and thumbTop() converts it back to pixels. The ticker renders
 * its text once into a surface it owns, then only moves and blits it.
 */
#include "engine/sprites/scroll_bar.h"

#include <cstring>

#include "engine/blitter.h"
#include "engine/draw.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/surface.h"

// ---- ScrollBar -------------------------------------------------------------------

ScrollBar::ScrollBar(int16_t x_, int16_t y_, int16_t barHeight_, int16_t rowsPerPage_, int16_t totalRows_,
                     int16_t firstRow_)
    : Sprite(x_, y_, 0, 0, 0, 0),
      rowsPerPage(rowsPerPage_),
      totalRows(totalRows_),
      firstRow(firstRow_),
      barHeight(barHeight_) {}

ScrollBar::~ScrollBar() = default;

bool ScrollBar::stylusInside(int& py) const {
  uint16_t sx = 0, sy = 0;
  stylusPos(sx, sy);
  py = sy;
  // All four comparisons are strict, so the bar's leftmost column and top row do not react.
  return x < sx && sx < x + barWidth && y < sy && sy < y + barHeight;
}

bool ScrollBar::handleInput() {
  int py = 0;
  // Acts on the press, not while the stylus is held, so one tap on an arrow moves one row.
  if (!scrollable() || !stylusInside(py) || !keyPressed(VK::LButton)) return false;
  const int lastFirst = totalRows - rowsPerPage;
  if (py < y + buttonLength) {
    if (firstRow > 0) --firstRow;
  } else if (py > y + barHeight - buttonLength) {
    if (firstRow < lastFirst) ++firstRow;
  } else {
    // The nearest row to the tap's share of the track, in exact arithmetic:
    // floor(n / d + 1/2) = (2n + d) / 2d for n >= 0 and d > 0.
    const int num = lastFirst * (py - y - buttonLength), den = barHeight - 2 * buttonLength;
    // With 30 rows, 10 per page and a height of 124, a tap 33 pixels into the track gives num 660
    // and den 100, hence 1420 / 200 = 7. The position within the track never exceeds den, so the
    // result stays within lastFirst. A bar too short for any track is left alone.
    if (den > 0) firstRow = static_cast<int16_t>((2 * num + den) / (2 * den));
  }
  return false;
}

// The visible share of the track, rounded down: 10 of 30 rows on a 100-pixel track gives 33.
int ScrollBar::thumbLength() const {
  return totalRows > 0 ? rowsPerPage * (barHeight - 2 * buttonLength) / totalRows : 0;
}

int ScrollBar::thumbTop() const {
  const int track = barHeight - 2 * buttonLength;
  // The last page is placed from the bottom, because rounding could leave a gap: in the example
  // above the scaled formula gives y + 77, while this gives y + 79.
  if (firstRow >= totalRows - rowsPerPage) return y + barHeight - thumbLength() - buttonLength;
  return y + buttonLength - 1 + (totalRows > 0 ? track * firstRow / totalRows : 0);
}

// Uses renderTarget unchecked; draw() has tested it before calling.
void ScrollBar::drawButton(int top, int length, bool pressed) {
  Surface& s = *renderTarget;
  FillStyle face;
  face.colourA = pressed ? 0xA514 : 0x8410;
  face.colourMode = 1;
  face.alphaMode = 1;
  face.alphaA = 255;
  fillRectStyled(s, Rect::make(x + 1, top + 1, x + 12, top + length), face);
  // Pressed, both edges take the same colour, which flattens the button.
  const uint16_t light = pressed ? 0x630C : 0xC618, shade = pressed ? 0x630C : 0x4208;
  auto h = [&s](int x0, int y0, int x1, uint16_t c) {
    hLine(s, static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1), c);
  };
  auto v = [&s](int x0, int y0, int y1, uint16_t c) {
    vLine(s, static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(y1), c);
  };
  v(x + 1, top + 1, top + length - 2, light);
  h(x + 1, top + 1, x + 10, light);
  v(x + 11, top + 1, top + length - 2, shade);
  h(x + 1, top + length - 1, x + 10, shade);
}

void ScrollBar::draw() {
  if (!renderTarget) return;
  Surface& s = *renderTarget;
  bool upPressed = false, downPressed = false, thumbPressed = false;
  int py = 0;
  // Tests the held state, so the highlight lasts as long as the stylus stays down. The zones
  // follow handleInput(), so touching the track anywhere between the buttons lights the thumb.
  if (scrollable() && isKeyDown(VK::LButton) && stylusInside(py)) {
    if (py < y + buttonLength)
      upPressed = true;
    else if (py <= y + barHeight - buttonLength)
      thumbPressed = true;
    else
      downPressed = true;
  }
  FillStyle track;
  track.colourA = 0xC618;
  track.colourMode = 1;
  track.alphaMode = 1;
  track.alphaA = 255;
  track.pattern = 4;
  track.patternMask = 3;
  const Rect trackRect = Rect::make(x, y, x + barWidth, y + barHeight);
  fillRectStyled(s, trackRect, track);
  drawRectOutline(s, trackRect, 0x8410);

  const int downTop = y + barHeight - buttonLength;
  drawButton(y, buttonLength, upPressed);
  drawButton(downTop, buttonLength, downPressed);

  auto arrow = [&](bool pressed, int row0, int rowStep) {
    const int p = pressed ? 1 : 0;
    const uint16_t c = pressed ? 0xFFFF : 0xC618;
    for (int k = 0; k < 3; ++k)
      hLine(s, static_cast<int16_t>(x + 5 - k + p), static_cast<int16_t>(row0 + rowStep * k + p),
            static_cast<int16_t>(x + 6 + k), c);
  };
  arrow(upPressed, y + 4, 1);                // rows 4, 5, 6: widening downward
  arrow(downPressed, y + barHeight - 5, -1);  // rows -5, -6, -7: widening upward

  if (scrollable()) drawButton(thumbTop(), thumbLength() + 1, thumbPressed);
}

// ---- Ticker ----------------------------------------------------------------------

Ticker::Ticker(int16_t y_, const char* text, const FontDescriptor& font) : Sprite(startX, y_, 0, 0, 0, 0) {
  // Null text gives a surface of zero width and draws no characters.
  const int len = text ? static_cast<int>(std::strlen(text)) : 0;
  textSurface = newSurface(len * cellWidth, lineHeight);
  if (text) textSurface->drawText(0, 0, text, font);
}

Ticker::~Ticker() {
  delete textSurface;
}

bool Ticker::update() {
  x = static_cast<int16_t>(x - 1);
  // Ten characters make 90 pixels, so the text restarts when x reaches -91.
  if (x + textSurface->width < 0) x = startX;
  // The base update is not called, so this sprite's motion is the one-pixel step alone.
  return true;
}

void Ticker::draw() {
  if (!renderTarget) return;
  blit(*renderTarget, *textSurface, x, y, nullptr, BlitMode::KeyedAlpha, 128, 0);
}
