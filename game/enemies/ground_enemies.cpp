/*
 * Builds and runs four small enemies, two on AirEnemy and two on plain Sprite. The patrol tank
 * gets its course, gun and top in its constructor and has no update of its own, while the mine and
 * the drone are stepped by theirs. Each onEvent first ignores a sprite already marked Remove, then
 * leaves its crater, shots, explosion, score or item.
 */
#include "game/enemies/ground_enemies.h"

#include <new>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/glows.h"
#include "engine/surface.h"
#include "game/enemies/armed_enemy.h"
#include "game/enemies/enemy_common.h"
#include "game/game_random.h"
#include "game/game_state.h"
#include "game/item_objects.h"

namespace {

constexpr int16_t patrolWords[] = {3, 2, 5, 75, 3, 0, 5, 30, 3, 4, 5, 50, 102, 180, 3, 3, 5, 100, 3, 0, 5, 60, 3, 2,
                                   5, 200, 102, 180, 3, 2, 5, 75, 3, 0, 5, 30, 3, 4, 5, 50, 11, 0};
constexpr int16_t spiralGunWords[] = {111, 1,   100, 1,  29, 0x502, 4,   108, 10004, 6, 0, 40,  103, 12, 105, 3, 30, 330,
                                      104, 1,   105, 3,  30, 330,   109, 20,  5,     3, 8, 0,   12,  5,  100, 11, 7};
constexpr int16_t ringGunWords[] = {111, 1, 100, 2, 0, 0x502, 3, 103, 6, 108, 10004, 6, 0, 5, 105,
                                    9,   40, 0,  104, 1, 5,   2, 8,   0, 14,  5,     80, 11, 7};
// 0xCE5F does not fit a signed 16-bit word and braces forbid narrowing a constant, hence the cast.
constexpr int16_t droneGlowWords[] = {304, 0, 33, 303, 255, 0, 309, 300, static_cast<int16_t>(0xCE5F), 304, 23, 33,
                                      6,   0, 11, 307, -3,  2, 8,   0,   15, 1};

using script::view;

bool isOdd(uint16_t t) { return (t & 1) != 0; }

}  // namespace

namespace ground_programs {
const MotionScript patrol = view(patrolWords);
const MotionScript spiralGun = view(spiralGunWords);
const MotionScript ringGun = view(ringGunWords);
const MotionScript droneGlow = view(droneGlowWords);
}  // namespace ground_programs

// ---- PatrolTank ----------------------------------------------------------------

PatrolTank::PatrolTank(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                       uint16_t imageSetId)
    : AirEnemy(x_, y_, speed_, direction_, scriptId, imageSetId, 0) {
  hitPoints = 100;
  collisionLayer = CollisionLayer::Ground;
  if (auto* top = new (std::nothrow) Sprite(x, y, 0, 0, 0, 29)) {
    top->growW = top->growH = -12;
    addChildFront(top);
  }
  if (auto* gun = new (std::nothrow) Emitter(x, y, 0, 0, 0, 0, DisplayList::GroundShots)) {
    // The heading is read once, here, so later turns on the patrol course do not swap the gun.
    gun->setScript(direction == 0 ? &ground_programs::spiralGun : &ground_programs::ringGun);
    addChildFront(gun);
  }
  blitMode = direction == 0 ? 2 : 5;
  setScript(&ground_programs::patrol);
}

void PatrolTank::onEvent(Sprite* sender, int code) {
  // Without this, a repeated event on a tank already marked Remove would add a second crater, 10
  // more points and another item.
  if (state == SpriteState::Remove) return;
  AirEnemy::onEvent(sender, code);
  addStretchedCrater(x, y, 20, 8, 3, 1);
  scoreCounter = static_cast<uint16_t>(scoreCounter + 10);
  dropItem(0, this);
}

// ---- GroundEnemy ---------------------------------------------------------------

GroundEnemy::GroundEnemy(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                         uint16_t imageSetId)
    : AirEnemy(x_, y_, speed_, direction_, scriptId, imageSetId, 0) {
  if (direction == 0) blitFlags = 1;
  collisionLayer = CollisionLayer::Ground;
  hitPoints = 2;
}

// Draws frame 0 as a silhouette first and the sprite over it. x and y are the centre: for a 32 by
// 32 sprite at (100, 100) the corner is (84, 84) and the shadow's is (86, 87). A missing image or
// target drops the shadow but still reaches Sprite::draw.
void GroundEnemy::draw() {
  if (state == SpriteState::Hidden) return;
  Surface* f = imageSet ? imageSet->frame(0) : nullptr;
  if (f && f->pixels && renderTarget)
    blit(*renderTarget, *f, static_cast<int16_t>(x - width / 2 + 2), static_cast<int16_t>(y - height / 2 + 3),
         nullptr, BlitMode::Silhouette, 0x10A2, blitFlags);
  Sprite::draw();
}

void GroundEnemy::onEvent(Sprite* sender, int code) {
  if (state == SpriteState::Remove) return;
  AirEnemy::onEvent(sender, code);
  addStretchedCrater(x, y, 0, 0, 3, 1);
}

// ---- Mine ----------------------------------------------------------------------

Mine::Mine(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, 0, imageSetId) {
  hitPoints = 10;
  collisionLayer = CollisionLayer::Air;
}

bool Mine::update() {
  // Scene time drives the flash, so mines blink together, one frame in four. The cast is there
  // because 0xF800 is above the int16_t maximum.
  blitParam = (sceneTime() & 3) == 0 ? static_cast<int16_t>(0xF800) : 0;
  // onEvent ignores its sender, so null will do, and a low mine bursts by the same path as one
  // that is shot.
  if (y > 300) onEvent(nullptr, 0);
  return Sprite::update();
}

void Mine::onEvent(Sprite*, int) {
  if (state == SpriteState::Remove) return;
  // The ring starts 0 to 15 degrees round, which keeps its headings below 360: at scene time 37, a
  // is 5 and the shots go to 5, 35 and on to 335.
  int a = sceneTime() & 15;
  for (int i = 0; i < 12; ++i) fireShot(DisplayList::AirShots, 1, x, y, 8, a + 30 * i, 29, 4, 0x502, 4, -3);
  state = SpriteState::Remove;
}

// ---- DiveDrone -----------------------------------------------------------------

DiveDrone::DiveDrone(int16_t x_, int16_t y_, uint16_t imageSetId) : Sprite(x_, y_, 0, 0, 0, imageSetId) {
  // Shifts each axis by -16 to 15. This must come before the aim and the glow below, which use the
  // shifted position.
  x = static_cast<int16_t>(x + (gameRand() & 31) - 16);
  y = static_cast<int16_t>(y + (gameRand() & 31) - 16);
  collisionLayer = CollisionLayer::Inert;
  hitPoints = 4;
  blitMode = isOdd(sceneTime()) ? 4 : 1;
  growW = growH = -20;
  direction = aimAngle(x, y);
  if (auto* glow = new (std::nothrow) RadialGlow(x, y, 34, 0)) {
    glow->setScript(&ground_programs::droneGlow);
    addChildFront(glow);
  }
}

bool DiveDrone::update() {
  // From -20 the size takes 20 updates to reach 0, with the aim renewed each time. The 21st opens
  // the Air layer, and from then on the heading is left alone.
  if (growW < 0) {
    growW = static_cast<int16_t>(growW + 1);
    growH = static_cast<int16_t>(growH + 1);
    direction = aimAngle(x, y);
  } else {
    collisionLayer = CollisionLayer::Air;
    if (isOdd(sceneTime()) && speed < 18) speed = static_cast<int16_t>(speed + 1);
  }
  // Sets Remove directly and not through onEvent, so leaving the field brings no explosion, score
  // or parting shot.
  if (x > 300 || x < -60 || y > 380 || y < -60) state = SpriteState::Remove;
  return Sprite::update();
}

void DiveDrone::onEvent(Sprite*, int) {
  if (state == SpriteState::Remove) return;
  explodeBefore(*this);
  state = SpriteState::Remove;
  scoreCounter = static_cast<uint16_t>(scoreCounter + 1);
  chainGauge = static_cast<uint16_t>(chainGauge + 30);
  fireShot(DisplayList::AirShots, 1, x, y, 8, direction, 28, 4, 0x502, 4, -4);
}

// ---- factories -----------------------------------------------------------------

Sprite* createPatrolTank(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                         uint16_t) {
  return new (std::nothrow) PatrolTank(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                       static_cast<int16_t>(speed), direction, scriptId, imageSetId);
}

Sprite* createGroundEnemy(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                          uint16_t blitMode) {
  auto* e = new (std::nothrow) GroundEnemy(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                           static_cast<int16_t>(speed), direction, scriptId, imageSetId);
  // Set after construction because the constructor takes no blit mode.
  if (e) e->blitMode = static_cast<int16_t>(blitMode);
  return e;
}

// Speed, heading and script arguments are ignored: a drone starts at rest and aims itself.
Sprite* createDiveDrone(int x, int y, int, uint16_t, uint16_t, uint16_t imageSetId, uint16_t) {
  return new (std::nothrow) DiveDrone(static_cast<int16_t>(x), static_cast<int16_t>(y), imageSetId);
}

Sprite* newMine(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t imageSetId) {
  return new (std::nothrow) Mine(x, y, speed, direction, imageSetId);
}
