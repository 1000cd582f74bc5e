#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "engine/blit_pixel.h"
#include "engine/draw.h"
#include "engine/math_tables.h"

void drawRing(Surface& s, int16_t cx, int16_t cy, uint8_t inner, uint8_t outer, const uint8_t* alphas,
              const uint16_t* colours, uint16_t mode) {
  if (!s.pixels || !colours || (mode == 8 && !alphas)) return;
  if (!distanceTable) initMathTables();
  const int L = std::max({cx - outer, static_cast<int>(s.clip.left), 0});
  const int T = std::max({cy - outer, static_cast<int>(s.clip.top), 0});
  const int R = std::min({cx + outer + 1, static_cast<int>(s.clip.right), static_cast<int>(s.width)});
  const int B = std::min({cy + outer + 1, static_cast<int>(s.clip.bottom), static_cast<int>(s.height)});
  for (int y = T; y < B; ++y) {
    uint16_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.width;
    const int ady = std::abs(y - cy);
    for (int x = L; x < R; ++x) {
      const int adx = std::abs(x - cx);
      // Half resolution beyond the table. The radius stays wide: cut to 8 bits
      // the far corners of a big ring would wrap to small radii and be painted.
      const int r = adx < 128 && ady < 128 ? distanceTable[ady * 128 + adx]
                                           : 2 * distanceTable[(ady / 2) * 128 + adx / 2];
      if (r < inner || r >= outer) continue;
      if (mode == 8)
        row[x] = blitpx::packedBlend(row[x], colours[r], alphas[r] >> 3);
      else
        row[x] = blitpx::saturatingAdd(colours[r], row[x]);
    }
  }
}

void drawSunburst(Surface& s, const SunburstStyle& st) {
  if (!s.pixels) return;
  if (!atanTable) initMathTables();
  const int period = st.period;
  for (int y = 0; y < s.height; ++y) {
    uint16_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.width;
    const int16_t dy = static_cast<int16_t>(y - st.cy);
    for (int x = 0; x < s.width; ++x) {
      int b = angleOf(static_cast<int16_t>(x - st.cx), dy) - st.phase;
      // One period added once brings every phase below a + period into range;
      // a larger phase keeps adding (it stayed negative and undrawn before), and
      // a zero period does not repeat at all.
      if (period > 0) {
        while (b < 0) b += period;
        while (b > period) b -= period;
      }
      if (b >= 0 && b < st.bandWidth) row[x] = blitpx::packedBlend(row[x], st.colour, st.alpha >> 3u);
    }
  }
}

namespace {

// The texture rows in order along the beam; the index never passes the last row.
struct Rows {
  const Surface& t;
  int row = 0;
  const uint16_t* get() const { return t.pixels + static_cast<ptrdiff_t>(row) * t.width; }
  void next() {
    if (row + 1 < t.height) ++row;
  }
};

bool usable(const Surface& texture) { return renderTarget && texture.pixels && texture.width && texture.height; }

// One run per step across x (vRun) or, with `alongY`, across y (hRun).
void straightBeam(const Surface& tex, int x0, int y0, int x1, int y1, bool alongY) {
  if (!usable(tex)) return;
  Surface& dst = *renderTarget;
  const int W = tex.width, H = tex.height;
  if (alongY) {
    std::swap(x0, y0);
    std::swap(x1, y1);
    if ((x0 < 0 && x1 < 0) || (x0 > 320 && x1 > 320) || (y0 > 240 && y1 > 240) || (y0 < -W && y1 < -W)) return;
  } else if ((x0 < 0 && x1 < 0) || (x0 > 240 && x1 > 240) || (y0 > 320 && y1 > 320) || (y0 < -W && y1 < -W)) {
    return;
  }
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
  int y = y0, e = 0, tr = 0;
  Rows rows{tex};
  for (int x = x0; x != x1; x += sx) {
    if (alongY)
      hRun(dst, static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(W), rows.get());
    else
      vRun(dst, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(W), rows.get());
    e += dy;
    while (e > dx) y += sy, e -= dx;
    tr += H;
    while (tr > dx) tr -= dx, rows.next();
  }
}

// Runs (dRun, or aRun when `anti`) from a four-connected staircase of start
// points, the texture rows spread over all its dx + dy steps.
void diagonalBeam(const Surface& tex, int x0, int y0, int x1, int y1, bool anti) {
  if (!usable(tex)) return;
  Surface& dst = *renderTarget;
  const int W = tex.width, H = tex.height;
  if ((x0 < -W && x1 < -W) || (x0 > 240 && x1 > 240)) return;
  if (anti ? ((y0 < 0 && y1 < 0) || (y0 > 320 + W && y1 > 320 + W))
           : ((y0 < -W && y1 < -W) || (y0 > 320 && y1 > 320)))
    return;
  auto runAt = [&](int x, int y, const uint16_t* t) {
    if (anti)
      aRun(dst, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(W), t);
    else
      dRun(dst, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(W), t);
  };
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
  const int t = dx + dy;
  int e = 0, k = 0;
  Rows rows{tex};
  if (dx == 0) {
    for (int y = y0; y != y1; y += sy) {
      runAt(x0, y, rows.get());
      e += H;
      while (e > dy) e -= dy, rows.next();
    }
    return;
  }
  int y = y0;
  for (int x = x0; x != x1; x += sx) {
    runAt(x, y, rows.get());
    e += H;
    while (e > t) e -= t, rows.next();
    k += dy;
    // The step down (or up) comes after the extra run, inside this loop: a
    // 45-degree beam from (0, 0) to (2, 2) starts its runs at (0, 0), (1, 0), (2, 0).
    while (k > dx) {
      k -= dx;
      runAt(x + sx, y, rows.get());
      e += H;
      while (e > t) e -= t, rows.next();
      y += sy;
    }
  }
}

}  // namespace

void drawBeamX(Surface&, const Surface& t, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  straightBeam(t, x0, y0, x1, y1, false);
}
void drawBeamXBack(Surface& d, const Surface& t, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  if (x1 < x0) drawBeamX(d, t, x0, y0, x1, y1);
}
void drawBeamXFwd(Surface& d, const Surface& t, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  if (x0 < x1) drawBeamX(d, t, x0, y0, x1, y1);
}
void drawBeamY(Surface&, const Surface& t, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  straightBeam(t, x0, y0, x1, y1, true);
}
void drawBeamYBack(Surface& d, const Surface& t, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  if (y1 < y0) drawBeamY(d, t, x0, y0, x1, y1);
}
void drawBeamYFwd(Surface& d, const Surface& t, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  if (y0 < y1) drawBeamY(d, t, x0, y0, x1, y1);
}
void drawBeamDiag(Surface&, const Surface& t, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  diagonalBeam(t, x0, y0, x1, y1, false);
}
void drawBeamDiagFlat(Surface& d, const Surface& t, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  if (y1 - y0 < x1 - x0) drawBeamDiag(d, t, x0, y0, x1, y1);
}
void drawBeamDiagSteep(Surface& d, const Surface& t, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  if (x1 - x0 < y1 - y0) drawBeamDiag(d, t, x0, y0, x1, y1);
}
void drawBeamAnti(Surface&, const Surface& t, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  diagonalBeam(t, x0, y0, x1, y1, true);
}
void drawBeamAntiBack(Surface& d, const Surface& t, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  if (x1 + y1 < x0 + y0) drawBeamAnti(d, t, x0, y0, x1, y1);
}
void drawBeamAntiFwd(Surface& d, const Surface& t, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  if (x0 + y0 < x1 + y1) drawBeamAnti(d, t, x0, y0, x1, y1);
}
