/*
 * Draws three animated full-screen backgrounds: a fire, a plasma and a grid of moving streaks.
 * Each update advances the pattern, then hands over to Sprite::update, and draw writes the result
 * to renderTarget. Fire and plasma keep their buffers in global state counted by instances, so the
 * first object allocates and the last one frees, and two live objects advance the same picture
 * twice a frame. The direct pixel writes need a target 240 pixels wide without padding and at
 * least 320 rows high.
 */
#include "engine/sprites/backgrounds.h"

#include <cstring>

#include "engine/color.h"
#include "engine/draw.h"
#include "engine/effect_random.h"
#include "engine/surface.h"

namespace {
constexpr int W = 240, H = 320;
}

// ---- FireEffect --------------------------------------------------------------

FireEffectState fireEffectState;

FireEffect::FireEffect() : Sprite(0, 0, 0, 0, 0, 0) {
  FireEffectState& f = fireEffectState;
  // The parentheses zero the buffers, so the fire starts cold and palette entry 255, which the
  // loop below does not reach, stays 0.
  if (f.instances++ == 0) {
    f.heat = new uint8_t[W * H]();
    f.palette = new uint16_t[256]();
  }
  // Black to red to yellow to white.
  for (int i = 0; i < 85; ++i) {
    // Three ramps of 85 entries fill 0 to 254, with a running from 0 to 252 in each.
    const unsigned a = 3u * i;
    f.palette[i] = blendColor(0x0000, 0xF800, a);
    f.palette[85 + i] = blendColor(0xF800, 0xFFE0, a);
    f.palette[170 + i] = blendColor(0xFFE0, 0xFFFF, a);
  }
}

FireEffect::~FireEffect() {
  FireEffectState& f = fireEffectState;
  if (--f.instances > 0) return;
  delete[] f.heat;
  delete[] f.palette;
  f.heat = nullptr;
  f.palette = nullptr;
}

bool FireEffect::update() {
  FireEffectState& f = fireEffectState;
  uint8_t* heat = f.heat;
  std::memset(heat, 0, W);
  // Growing before the modulo below means a width of 0 has become 10 by then, so there is no
  // division by zero. From 0 it takes 24 updates to reach 240.
  if (f.width < W) f.width = static_cast<uint16_t>(f.width + 10);
  for (int n = 0; n < 20; ++n) {
    // The second term centres the seeded span: a width of 10 is offset by 115, so the flames
    // spread out from the middle.
    const int start = effectRandom.next() % f.width + (W - f.width) / 2;
    const int count = effectRandom.next() & 15;
    for (int k = 0; k < count && start + k < W - 1; ++k) heat[start + k] = 254;
  }
  // In place, top to bottom: the rows above already hold this frame's values.
  // Neighbours are taken in linear order, so they wrap into the next row.
  for (int i = W; i < W * H; ++i) {
    // The guard matters for row 1, which has no row two above it; the two guards below cover that
    // row's first cells.
    const int twoUp = i - 2 * W >= 0 ? heat[i - 2 * W] : 0;
    const int up = i - W;
    const int left2 = up - 2 >= 0 ? heat[up - 2] : 0;
    const int left1 = up - 1 >= 0 ? heat[up - 1] : 0;
    // The weights add up to 8, so the shift gives an average that cannot exceed the seeded 254 and
    // stays within the palette. A cold cell in row 1 under five cells of 254 gets 1524 >> 3 = 190.
    heat[i] = static_cast<uint8_t>((twoUp + 2 * heat[up] + left2 + left1 + heat[up + 1] + heat[up + 2] + heat[i]) >> 3);
  }
  // Comes last because it may delete this object; its result goes straight to the caller.
  return Sprite::update();
}

void FireEffect::draw() {
  if (!renderTarget || !renderTarget->pixels) return;
  uint16_t* p = renderTarget->pixels;
  const uint8_t* heat = fireEffectState.heat;
  const uint16_t* pal = fireEffectState.palette;
  // These two rows get a fixed colour because the turned picture would need heat rows 321 and 320,
  // which do not exist. Row 2 shows heat row 319, and row 319 shows heat row 2.
  for (int i = 0; i < 2 * W; ++i) p[i] = 0x0001;
  // Turned by 180 degrees: the seeded row lies below the bottom edge.
  for (int y = 2; y < H; ++y)
    for (int x = 0; x < W; ++x) p[y * W + x] = pal[heat[(321 - y) * W + 239 - x]];
}

// ---- PlasmaBackground ----------------------------------------------------------

PlasmaState plasmaState;
const int16_t plasmaSteps[8] = {1, 2, 1, 2, -1, 3, 1, -2};

namespace {

// 30 sin(i pi / 64), whole parts: the half wave.
constexpr int8_t halfSine[64] = {0,  1,  2,  4,  5,  7,  8,  10, 11, 12, 14, 15, 16, 17, 19, 20,
                                 21, 22, 23, 24, 24, 25, 26, 27, 27, 28, 28, 29, 29, 29, 29, 29,
                                 30, 29, 29, 29, 29, 29, 28, 28, 27, 27, 26, 25, 24, 24, 23, 22,
                                 21, 20, 19, 17, 16, 15, 14, 12, 11, 10, 8,  7,  5,  4,  2,  1};

// Eight blends of 32 entries fill the palette, and the first and last colours match, so index 255
// runs on into 0 without an edge. The sine table holds two full periods of 128, so a uint8_t phase
// wraps without a jump.
void buildPlasmaTables(PlasmaState& s) {
  static constexpr uint16_t ends[9] = {0x0008, 0x0010, 0x0400, 0x0410, 0x4410, 0x0410, 0x0400, 0x0010, 0x0008};
  for (int i = 0; i < 32; ++i)
    for (int k = 0; k < 8; ++k) s.palette[32 * k + i] = blendColor(ends[k], ends[k + 1], 8u * i);
  for (int i = 0; i < 64; ++i) {
    s.sine[i] = halfSine[i];
    s.sine[64 + i] = static_cast<int16_t>(-halfSine[i]);
    s.sine[128 + i] = halfSine[i];
    s.sine[192 + i] = static_cast<int16_t>(-halfSine[i]);
  }
  s.tablesBuilt = true;
}

}  // namespace

PlasmaBackground::PlasmaBackground() : Sprite(0, 0, 0, 0, 0, 0) {
  PlasmaState& s = plasmaState;
  // The tables outlive the instances and are built once; only the value buffer follows the count.
  if (!s.tablesBuilt) buildPlasmaTables(s);
  if (s.instances++ == 0) s.values = new uint8_t[128 * 128]();
}

PlasmaBackground::~PlasmaBackground() {
  PlasmaState& s = plasmaState;
  if (--s.instances == 0) {
    delete[] s.values;
    s.values = nullptr;
  }
}

// Sums four sine waves per cell, two running down the rows (a, b) and two along the columns (c,
// d), the latter restarting on each row. The steps are whole numbers, so 128 cells cover whole
// periods and the tile repeats without a seam.
bool PlasmaBackground::update() {
  PlasmaState& s = plasmaState;
  const int16_t* S = plasmaSteps;
  uint8_t a = s.phase[0], b = s.phase[1];
  for (int row = 0; row < 128; ++row) {
    uint8_t c = s.phase[2], d = s.phase[3];
    for (int col = 0; col < 128; ++col) {
      // The sum lies between -120 and 120. The cast turns -1 into 255, which the circular palette
      // places next to 0.
      s.values[row * 128 + col] = static_cast<uint8_t>(s.sine[d] + s.sine[c] + s.sine[b] + s.sine[a]);
      c = static_cast<uint8_t>(c + S[0]);
      d = static_cast<uint8_t>(d + S[1]);
    }
    a = static_cast<uint8_t>(a + S[2]);
    b = static_cast<uint8_t>(b + S[3]);
  }
  s.phase[0] = static_cast<uint8_t>(s.phase[0] + S[6]);
  s.phase[1] = static_cast<uint8_t>(s.phase[1] + S[7]);
  s.phase[2] = static_cast<uint8_t>(s.phase[2] + S[4]);
  s.phase[3] = static_cast<uint8_t>(s.phase[3] + S[5]);
  return Sprite::update();
}

void PlasmaBackground::draw() {
  if (!renderTarget || !renderTarget->pixels) return;
  uint16_t* p = renderTarget->pixels;
  const PlasmaState& s = plasmaState;
  // One 128 x 128 tile, copied right and down to fill the screen.
  for (int y = 0; y < 128; ++y) {
    uint16_t* row = p + y * W;
    for (int x = 0; x < 128; ++x) row[x] = s.palette[s.values[y * 128 + x]];
    // 128 + 112 columns fill the 240; below, 128 + 128 + 64 rows fill the 320.
    std::memcpy(row + 128, row, 112 * sizeof(uint16_t));
  }
  std::memcpy(p + 128 * W, p, 128 * W * sizeof(uint16_t));
  std::memcpy(p + 256 * W, p, 64 * W * sizeof(uint16_t));
}

// ---- StreakGrid ----------------------------------------------------------------

namespace {
// Gives 3 to 10 pixels per frame. It is never 0, so the sign alone tells a streak's direction.
int16_t streakSpeed() { return static_cast<int16_t>((effectRandom.next() & 7) + 3); }
}  // namespace

StreakGrid::StreakGrid() : Sprite(0, 0, 0, 0, 0, 0) {
  for (int i = 0; i < 32; ++i) {
    // The two ramps mirror each other, so one of them has its bright end in front whichever way a
    // streak moves.
    rising[i] = lerpColor(0x87F0, 0x0200, static_cast<uint16_t>(31 - i), 32);
    falling[31 - i] = rising[i];
  }
  for (int i = 0; i < 32; ++i) {
    Streak& s = horizontal[i];
    s.y = static_cast<int16_t>(10 * i);
    if (i % 2 == 0) {
      // Starts already past its exit edge, so the first update sends it to the entry side with a
      // new speed.
      s.x = 240;
      s.speed = streakSpeed();
    } else {
      s.x = -31;
      s.speed = static_cast<int16_t>(-streakSpeed());
    }
  }
  for (int i = 0; i < 24; ++i) {
    Streak& s = vertical[i];
    s.x = static_cast<int16_t>(10 * i);
    if (i % 2 == 0) {
      s.y = 320;
      s.speed = streakSpeed();
    } else {
      s.y = -31;
      s.speed = static_cast<int16_t>(-streakSpeed());
    }
  }
}

bool StreakGrid::update() {
  for (Streak& s : horizontal) {
    s.x = static_cast<int16_t>(s.x + s.speed);
    if (s.speed < 1) {
      // A streak is 32 long, so at -31 one pixel still shows and at -32 none. The new speed keeps
      // its sign, so a streak never turns round.
      if (s.x <= -32) {
        s.x = 240;
        s.speed = static_cast<int16_t>(-streakSpeed());
      }
    } else if (s.x > 239) {
      s.x = -31;
      s.speed = streakSpeed();
    }
    s.y = static_cast<int16_t>(s.y >= 319 ? 0 : s.y + 1);
  }
  for (Streak& s : vertical) {
    s.y = static_cast<int16_t>(s.y + s.speed);
    if (s.speed < 1) {
      if (s.y <= -32) {
        s.y = 320;
        s.speed = static_cast<int16_t>(-streakSpeed());
      }
    } else if (s.y > 319) {
      s.y = -31;
      s.speed = streakSpeed();
    }
    s.x = static_cast<int16_t>(s.x >= 239 ? 0 : s.x + 1);
  }
  return Sprite::update();
}

void StreakGrid::draw() {
  if (!renderTarget || !renderTarget->pixels) return;
  Surface& t = *renderTarget;
  t.fill(0x0001);
  // Grid lines go down first so that the streaks cover them.
  for (const Streak& s : horizontal) hLine(t, 0, s.y, 239, 0x0200);
  for (const Streak& s : vertical) vLine(t, s.x, 0, 319, 0x0200);
  // The bright end leads.
  for (const Streak& s : horizontal) hRun(t, s.x, s.y, 32, s.speed > 0 ? rising : falling);
  for (const Streak& s : vertical) vRun(t, s.x, s.y, 32, s.speed > 0 ? rising : falling);
}
