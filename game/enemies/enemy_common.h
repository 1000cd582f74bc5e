// What every enemy shares: the aim toward the ship, headings kept in 0-359,
// shots attached to the scene's display lists, the standard explosion and the
// crater a ground unit leaves.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"
#include "engine/rect.h"

class Sprite;

// The game scene's display lists an enemy uses.
namespace DisplayList {
enum : int {
  Timeline = 0,
  GroundMap = 1,
  GroundGroup = 3,
  GroundShots = 4,
  BigCraft = 9,
  AirShots = 10,
  Effects = 11,
  Ship = 12,
};
}

uint16_t sceneTime();

// Any heading brought into 0-359.
constexpr uint16_t wrapAngle(int a) {
  a %= 360;
  return static_cast<uint16_t>(a < 0 ? a + 360 : a);
}

// Heading from (x, y) toward the scene's subject; straight down without one.
uint16_t aimAngle(int16_t x, int16_t y);
// Where the ship is, or (120, 320) at the bottom centre without one.
void shipPosition(int16_t& sx, int16_t& sy);

// Attaches s to display list n of the current scene, not shifted by its
// parallax. A list that is gone (or no scene) drops the object: false.
bool addToList(int n, Sprite* s);

// spawnObject(kind, x, y, speed, direction, program, image, p5), then its blit
// mode and size change, attached to list n. Returns the shot or null.
Sprite* fireShot(int list, int kind, int x, int y, int speed, int direction, int program, int image,
                 int p5 = 0x502, int blitMode = 0, int grow = 0);

// The standard explosion spawnObject(22, x, y, speed, direction, 0, 46, size),
// linked into self's ring just before self.
void explodeBefore(Sprite& self, int size = 0, int speed = 0, int direction = 0);

// A ground unit's crater pair: the smoke Emitter (program 17) into `smokeList`
// and the crater picture (program 18, image 30, size change `craterGrow`) into
// `craterList`.
void addCraterPair(int16_t x, int16_t y, int craterGrow, int smokeList = 3, int craterList = 1);

// The fixed playfield, so that removal never depends on what was drawn.
inline Rect playfield() { return Rect::make(0, 0, 240, 320); }
// True when the box x - hw .. x + hw, y - hh .. y + hh misses the playfield.
bool outsidePlayfield(int x, int y, int hw, int hh);

// The projected place of the anchor of the group a sprite sits in: roof
// groups and raised tile blocks shift their children there while updating
// them. (0, 0) for any other parent.
void anchorOffset(const Sprite* group, int16_t& px, int16_t& py);

// The 18-frame explosion program (one frame per update, then Destroy).
extern const MotionScript explosionProgram;
