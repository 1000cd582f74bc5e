/*
 * Turns polled key and stylus state into key events, headings and field positions. padAngle and
 * stylusAngle each give a heading or -1 and share stylusTarget, so using the pad cancels a stylus
 * target. keyPressed keeps its tracked key and timing between calls, so it has to be polled while
 * the key is held and once after its release; resetKeyRepeat forgets that state and the stylus
 * target.
 */
#include "engine/input.h"

#include "engine/math_tables.h"
#include "engine/surface.h"

uint16_t lastKeyCode = 0;
char lastTypedLetter = 0;
uint16_t stylusDownX = 0, stylusDownY = 0;
uint8_t doubleTapFlag = 0;
StylusTarget stylusTarget;

namespace {
uint32_t trackedKey = 0;
uint32_t trackedTime = 0;
uint8_t firstRepeat = 1;
}  // namespace

// 0 is "no key": never down, never pressed (the tracked key is 0 when none is
// tracked, so a release of key 0 would otherwise be reported every frame).
bool isKeyDown(uint16_t vk) { return vk != 0 && platform::isKeyHeld(vk); }

bool keyPressed(uint16_t vk) {
  if (vk == 0) return false;
  uint32_t now = platform::tickCount();
  if (isKeyDown(vk)) {
    if (vk != trackedKey) {
      trackedKey = vk;
      trackedTime = now;
      return false;
    }
    uint32_t delay = firstRepeat ? 250 : 100;
    // The signed difference stays right when the tick counter wraps. A key first seen at 1000
    // reports from 1251 on, then each time more than 100 ms have passed since the last report.
    if (static_cast<int32_t>(now - (trackedTime + delay)) > 0) {
      trackedTime = now;
      firstRepeat = 0;
      return true;
    }
    return false;
  }
  if (vk == trackedKey) {
    trackedKey = 0;
    trackedTime = 0;
    firstRepeat = 1;
    return true;
  }
  return false;
}

void resetKeyRepeat() {
  trackedKey = 0;
  trackedTime = 0;
  firstRepeat = 1;
  stylusTarget.x = 0;
}

int padAngle() {
  bool up = isKeyDown(VK::Up) || isKeyDown('2');
  bool down = isKeyDown(VK::Down) || isKeyDown('8');
  bool left = isKeyDown(VK::Left) || isKeyDown('4');
  bool right = isKeyDown(VK::Right) || isKeyDown('6');
  int a = -1;
  if (up)
    a = left ? 225 : right ? 315 : 270;
  else if (down)
    a = left ? 135 : right ? 45 : 90;
  else if (left)
    a = 180;
  else if (right)
    a = 0;
  // Without this the old stylus target would steer again as soon as the pad is let go.
  if (a != -1) stylusTarget.x = 0;
  return a;
}

void mapStylus(int16_t devX, int16_t devY, uint16_t& x, uint16_t& y) {
  x = static_cast<uint16_t>(devX);
  y = static_cast<uint16_t>(devY);
  if (displayMode != 2) return;
  // 1365 / 1024 is about 4 / 3: devX 120 gives 90 * 1365 >> 10 = 119. The left margin maps to 1,
  // since a target x of 0 means no target.
  if (devX <= 30)
    x = 1;
  else if (devX >= 209)
    x = 239;
  else
    x = static_cast<uint16_t>(((devX - 30) * 1365) >> 10);
  if (devY >= 239)
    y = 319;
  else
    y = static_cast<uint16_t>((devY * 1365) >> 10);
}

void stylusPos(uint16_t& x, uint16_t& y) {
  int16_t dx, dy;
  platform::stylusPosition(dx, dy);
  mapStylus(dx, dy, x, y);
}

int stylusAngle(int16_t x, int16_t y) {
  if (isKeyDown(VK::LButton)) {
    uint16_t sx, sy;
    stylusPos(sx, sy);
    stylusTarget.x = static_cast<int16_t>(sx);
    stylusTarget.y = static_cast<int16_t>(sy);
  }
  // The target outlives the touch, so the heading continues after the stylus is lifted.
  if (stylusTarget.x == 0) return -1;
  int16_t dx = static_cast<int16_t>(stylusTarget.x - x);
  int16_t dy = static_cast<int16_t>(stylusTarget.y - y);
  // Arrival within 2 pixels on both axes ends the pursuit.
  if (dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2) {
    stylusTarget.x = 0;
    return -1;
  }
  return angleOf(dx, dy);
}

bool takeDoubleTap() {
  bool f = doubleTapFlag != 0;
  doubleTapFlag = 0;
  return f;
}

// Unlike takeDoubleTap, leaves the flag set until the stylus is up.
bool doubleTapHeld() {
  if (!doubleTapFlag) return false;
  if (isKeyDown(VK::LButton)) return true;
  doubleTapFlag = 0;
  return false;
}

std::filesystem::path appDirectory() { return platform::dataDirectory(); }
std::filesystem::path appFilePath(const std::filesystem::path& name) { return appDirectory() / name; }
