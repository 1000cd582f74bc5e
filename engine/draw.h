// Drawing primitives straight into a Surface (RGB565): lines, runs and spans,
// gradient and styled fills, bevelled boxes, rings, sunbursts and textured beams.
#pragma once

#include <cstdint>

#include "engine/carry_over.h"
#include "engine/rect.h"
#include "engine/surface.h"

// Unclipped one-colour lines, both ends included. Callers keep them inside the
// surface; pixels past its edges are dropped rather than written.
void hLine(Surface& s, int16_t x0, int16_t y, int16_t x1, uint16_t colour);
void vLine(Surface& s, int16_t x, int16_t y0, int16_t y1, uint16_t colour);
// Columns left .. right and rows top .. bottom, right and bottom included.
void drawRectOutline(Surface& s, const Rect& r, uint16_t colour);

// Clipped runs of texture pixels: 0 ends the run, 0xFFFF and 0xFFDF are holes.
void hRun(Surface& s, int16_t x, int16_t y, int16_t n, const uint16_t* texture);
void vRun(Surface& s, int16_t x, int16_t y, int16_t n, const uint16_t* texture);
void dRun(Surface& s, int16_t x, int16_t y, int16_t n, const uint16_t* texture);  // down-right
void aRun(Surface& s, int16_t x, int16_t y, int16_t n, const uint16_t* texture);  // up-right

// Clipped one-colour spans; alpha 255 writes the colour, 0 nothing, others blend.
void hSpan(Surface& s, int16_t x, int16_t y, int16_t n, uint16_t colour, uint16_t alpha);
void vSpan(Surface& s, int16_t x, int16_t y, int16_t n, uint16_t colour, uint16_t alpha);
void dSpan(Surface& s, int16_t x, int16_t y, int16_t n, uint16_t colour, uint16_t alpha);
void aSpan(Surface& s, int16_t x, int16_t y, int16_t n, uint16_t colour, uint16_t alpha);

// One colour per row (count rows of width w) or per column (count columns of height h).
void fillRowGradient(Surface& s, int16_t x, int16_t y, int16_t w, const uint16_t* colours, int16_t count);
void fillColumnGradient(Surface& s, int16_t x, int16_t y, int16_t h, const uint16_t* colours, int16_t count);

// The n x n square at (x, y), coloured by the rounded distance from the named
// corner; pixels at distance n or more are left alone. n is at most 128.
void fillQuarterDiscTL(Surface& s, int16_t x, int16_t y, const uint16_t* colours, int16_t n);
void fillQuarterDiscTR(Surface& s, int16_t x, int16_t y, const uint16_t* colours, int16_t n);
void fillQuarterDiscBL(Surface& s, int16_t x, int16_t y, const uint16_t* colours, int16_t n);
void fillQuarterDiscBR(Surface& s, int16_t x, int16_t y, const uint16_t* colours, int16_t n);

struct FillStyle {
  uint16_t colourA = 0, colourB = 0;
  // 1 solid, 2 across columns, 3 down rows, 4 diagonal, 5 anti-diagonal, 6 grey noise.
  uint8_t colourMode = 1;
  uint8_t alphaA = 0, alphaB = 0;
  // 0 opaque, 1 constant alphaA, 2-5 graded as the colour modes.
  uint8_t alphaMode = 0;
  // Pixels left out: 1 row and column, 2 row, 3 column, 4 both diagonals.
  uint8_t pattern = 0;
  uint8_t patternMask = 0;
};

// Advanced by every grey-noise pixel, kept from stage to stage.
extern CarryOver<uint16_t> fillNoiseSeed;

void fillRectStyled(Surface& s, const Rect& r, const FillStyle& style);
void drawBevelBox(Surface& s, int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t edgeA,
                  uint16_t edgeB);

// Disc between radii inner (included) and outer (excluded); mode 8 blends by
// alphas[r], any other mode adds colours[r].
void drawRing(Surface& s, int16_t cx, int16_t cy, uint8_t inner, uint8_t outer, const uint8_t* alphas,
              const uint16_t* colours, uint16_t mode);

struct SunburstStyle {
  int16_t cx = 0, cy = 0;
  uint16_t colour = 0;
  uint8_t alpha = 0;
  uint8_t bandWidth = 0;  // degrees
  uint8_t period = 0;     // degrees from one band to the next
  uint8_t phase = 0;      // degrees
};

void drawSunburst(Surface& s, const SunburstStyle& style);

// A texture swept along a line, one run per texture row spread over the
// steps; always drawn into renderTarget. The Back/Fwd, Flat/Steep variants
// draw only for one winding of the end points.
void drawBeamX(Surface& dst, const Surface& texture, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void drawBeamXBack(Surface& dst, const Surface& texture, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void drawBeamXFwd(Surface& dst, const Surface& texture, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void drawBeamY(Surface& dst, const Surface& texture, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void drawBeamYBack(Surface& dst, const Surface& texture, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void drawBeamYFwd(Surface& dst, const Surface& texture, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void drawBeamDiag(Surface& dst, const Surface& texture, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void drawBeamDiagFlat(Surface& dst, const Surface& texture, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void drawBeamDiagSteep(Surface& dst, const Surface& texture, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void drawBeamAnti(Surface& dst, const Surface& texture, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void drawBeamAntiBack(Surface& dst, const Surface& texture, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void drawBeamAntiFwd(Surface& dst, const Surface& texture, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
