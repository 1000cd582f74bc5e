/*
 * Builds the angle, distance and step tables and answers direction and movement queries from them.
 * initMathTables has to run before angleOf, polarStep or polarOffset. The tables cover only a
 * quarter or an eighth of the circle; the functions fold their input into that part and mirror the
 * result back.
 */
#include "engine/math_tables.h"

#include <cmath>
#include <cstdlib>

uint8_t* atanTable = nullptr;
uint8_t* distanceTable = nullptr;
int16_t polarStepTable[46][64][2];

void initMathTables() {
  if (!atanTable) atanTable = static_cast<uint8_t*>(std::malloc(128 * 128));
  if (!distanceTable) distanceTable = static_cast<uint8_t*>(std::malloc(128 * 128));
  for (int r = 0; r < 128; ++r)
    for (int c = 0; c < 128; ++c) {
      // Adding 0.5 before truncation rounds to the nearest whole. Angles reach 90 and distances
      // 180, so both fit a byte.
      atanTable[r * 128 + c] =
          (r == 0 && c == 0) ? 0 : static_cast<uint8_t>(static_cast<int>(std::atan2(r, c) * 57.29578 + 0.5));
      distanceTable[r * 128 + c] = static_cast<uint8_t>(static_cast<int>(std::sqrt(r * r + c * c) + 0.5));
    }
  const double k = 3.1415926535 / 180;
  for (int a = 0; a < 46; ++a)
    for (int r = 0; r < 64; ++r) {
      // Entry r is r half pixels along the angle, rounded to whole pixels.
      polarStepTable[a][r][0] = static_cast<int16_t>(static_cast<int>((r * std::cos(a * k) + 1) * 0.5));
      polarStepTable[a][r][1] = static_cast<int16_t>(static_cast<int>((r * std::sin(a * k) + 1) * 0.5));
    }
}

uint16_t angleOf(int16_t dx, int16_t dy) {
  int ax = std::abs(static_cast<int>(dx)), ay = std::abs(static_cast<int>(dy));
  // Halving both sides keeps their ratio, and so the angle, roughly intact: (300, -300) becomes
  // 75, 75, looks up 45 and returns 315.
  while (ax >= 128 || ay >= 128) {
    ax >>= 1;
    ay >>= 1;
  }
  int a = atanTable[ay * 128 + ax];
  if (dx < 0) a = 180 - a;
  if (dy < 0) a = 360 - a;
  return static_cast<uint16_t>(a);
}

void polarStep(int16_t& phase, int angle, int speed, int16_t& dx, int16_t& dy) {
  // Outside input (recorded scripts) can hold any word; valid values are unchanged.
  angle %= 360;
  if (angle < 0) angle += 360;
  if (speed > 63) speed = 63;
  if (speed < 0) speed = 0;
  int p = phase;
  if (p < 0 || p > 63) p = 0;
  bool flipY = false, flipX = false, swap = false;
  // Folds the angle into 0-45. 120 becomes 60 with flipX, then 30 with swap; the flags are undone
  // below in reverse order.
  if (angle >= 181) {
    angle = 360 - angle;
    flipY = true;
  }
  if (angle >= 91) {
    angle = 180 - angle;
    flipX = true;
  }
  if (angle >= 46) {
    angle = 90 - angle;
    swap = true;
  }
  const int16_t(*t)[2] = polarStepTable[angle];
  int s = p + speed;
  int mx, my;
  // Subtracting table positions keeps rounding errors from adding up: at angle 0 and speed 1 the
  // moves are 1, 0, 1, 0. Past 63 the walk starts over from entry 0, so phase 60 at speed 10 ends
  // at phase 7.
  if (s <= 63) {
    mx = t[s][0] - t[p][0];
    my = t[s][1] - t[p][1];
    p = s;
  } else {
    mx = t[63][0] + t[s - 63][0] - t[p][0];
    my = t[63][1] + t[s - 63][1] - t[p][1];
    p = s - 63;
  }
  if (swap) {
    int tmp = mx;
    mx = my;
    my = tmp;
  }
  if (flipX) mx = -mx;
  if (flipY) my = -my;
  phase = static_cast<int16_t>(p);
  dx = static_cast<int16_t>(mx);
  dy = static_cast<int16_t>(my);
}

void polarOffset(int angle, int radius, int16_t& dx, int16_t& dy) {
  int16_t phase = 0;
  // Radii up to 126 use the two-piece form; beyond that the table has no answer.
  if (radius > 126) radius = 126;
  if (radius < 0) radius = 0;
  if (radius <= 63) {
    polarStep(phase, angle, radius, dx, dy);
    return;
  }
  // polarStep clamps speed to 63, so feed the two pieces through the phase.
  phase = 0;
  int16_t ax, ay, bx, by;
  polarStep(phase, angle, 63, ax, ay);   // phase now 63
  polarStep(phase, angle, radius - 63, bx, by);
  // From phase 63, s = 63 + (radius-63) > 63 gives T[63] + T[r-63] - T[63].
  dx = static_cast<int16_t>(ax + bx);
  dy = static_cast<int16_t>(ay + by);
}
