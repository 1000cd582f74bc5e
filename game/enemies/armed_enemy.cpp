/*
 * Builds enemies whose armament depends on the image they are created with. The constructor picks
 * layer, hit points, child guns or turrets and sometimes a course that replaces the given script;
 * update adds volleys fired directly by the body for images 31 and 39. Guns made as Emitters run
 * their own programs as children. onEvent works once: it explodes the craft, leaves a crater for
 * the ground images, pays score, tells the parent and drops an item.
 */
#include "game/enemies/armed_enemy.h"

#include <new>

#include "engine/sprites/emitter.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/turrets.h"
#include "game/game_random.h"
#include "game/game_state.h"
#include "game/item_objects.h"

namespace {

constexpr int16_t heavyBurstGunWords[] = {111, 1, 100, 1, 28, 0x502, 4, 108, 10004, 103, 8, 106,
                                          103, 9, 106, 103, 10, 106, 5, 20, 11, 7};
constexpr int16_t heavyCourseWords[] = {5, 300, 4, 1, 5, 290, 3, 0, 20, 0, 22};
constexpr int16_t tankPincerGunWords[] = {111, 1, 5,  120, 100, 2,     0,     0x502, 3, 108, 10004,
                                          103, 6, 6,  1,   40,  6,     2,     340,   6, 0,   5,
                                          105, 2, 10001, 10002, 7, 1, -8, 7, 2, 4, 104, 1, 5, 2, 8,
                                          0,   22, 5, 30,  11,  9};
constexpr int16_t tankSpiralGunWords[] = {111, 1,  5,   120, 100, 1, 28, 0x502, 4, 103, 6,  108, 10004, 6,
                                          0,   20, 106, 109, 20,  5, 2,  8,     0, 16,  5,  100, 11,    9};
constexpr int16_t tankCourseWords[] = {5, 100, 6, 0, 3, 3, 3, 5, 130, 3, 7, 5, 130, 8, 0, 5, 3, 3, 5, 100, 20, 0,
                                       3, 0, 22};

using script::view;

// These two compare exactly, so a slanted heading such as 45 is neither across nor along. Image 39
// on such a heading gets its single gun but no course and no volleys.
bool acrossPath(uint16_t d) { return d == 90 || d == 270; }
bool alongPath(uint16_t d) { return d == 0 || d == 180; }

// Adds a gun as a child of owner. A program given by address is set after construction, and the
// callers that use one pass 0 as programId. The result is null when memory runs out, and the enemy
// then goes without that gun.
Emitter* addGun(Sprite& owner, int16_t x, int16_t y, uint16_t programId, uint16_t target, int layer = 0,
                const MotionScript* program = nullptr) {
  auto* gun = new (std::nothrow) Emitter(x, y, 0, 0, programId, 0, target);
  if (!gun) return nullptr;
  if (program) gun->setScript(program);
  gun->collisionLayer = layer;
  owner.addChildFront(gun);
  return gun;
}

// A turret that cannot be made is left out; the enemy itself is still usable.
void addTurret(Sprite& owner, int16_t x, int16_t y, uint16_t type, uint16_t pattern) {
  auto* t = new (std::nothrow) GunTurret(x, y, type, pattern);
  if (!t) return;
  t->growW = t->growH = -6;
  owner.addChildFront(t);
}

}  // namespace

namespace armed_programs {
const MotionScript heavyBurstGun = view(heavyBurstGunWords);
const MotionScript heavyCourse = view(heavyCourseWords);
const MotionScript tankPincerGun = view(tankPincerGunWords);
const MotionScript tankSpiralGun = view(tankSpiralGunWords);
const MotionScript tankCourse = view(tankCourseWords);
}  // namespace armed_programs

void addStretchedCrater(int16_t x, int16_t y, int growW, int growH, int smokeList, int craterList) {
  addToList(smokeList, new (std::nothrow) Emitter(x, y, 0, 0, 17, 0, Emitter::ownChildren));
  // The crater is checked for null because its growth is written before it is handed to the list.
  // It does not depend on the smoke above.
  if (auto* crater = new (std::nothrow) Sprite(x, y, 0, 0, 18, 30)) {
    crater->growW = static_cast<int16_t>(growW);
    crater->growH = static_cast<int16_t>(growH);
    addToList(craterList, crater);
  }
}

ArmedEnemy::ArmedEnemy(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                       uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId), imageId(imageSetId) {
  using namespace armed_programs;
  // The default; the ground images overwrite it in their cases. An image without a case stays an
  // unarmed air target with the hit points Sprite gave it.
  collisionLayer = CollisionLayer::Air;
  switch (imageSetId) {
    case 16:
      addGun(*this, x, static_cast<int16_t>(y - 6), 31, DisplayList::AirShots);
      hitPoints = 10;
      break;
    case 17:
      addGun(*this, x, y, 34, DisplayList::AirShots);
      addGun(*this, x, y, 32, DisplayList::AirShots);
      hitPoints = 10;
      break;
    case 31:
      collisionLayer = CollisionLayer::Ground;
      addTurret(*this, x, y, 27, 0);
      hitPoints = 24;
      if (direction == 90 || direction == 180) {
        hitPoints = 30;
        blitMode = 3;
      }
      break;
    case 39:
      hitPoints = 100;
      collisionLayer = CollisionLayer::Ground;
      // The guns sit on the ground layer so that the course's ChildScript 0 reaches them.
      addGun(*this, x, y, 36, alongPath(direction) ? 6 : 4, CollisionLayer::Ground);
      // Along the path image 39 carries a second gun and follows its own course. Across it, the
      // one gun is joined by the volleys in update.
      if (alongPath(direction)) {
        addGun(*this, x, static_cast<int16_t>(y - 5), 0, 6, CollisionLayer::Ground, &heavyBurstGun);
        blitMode = 5;
        // This takes the place of the script id passed to the constructor.
        setScript(&heavyCourse);
      }
      break;
    case 40:
      hitPoints = 230;
      blitMode = 5;
      collisionLayer = CollisionLayer::Ground;
      // Two guns at the same spot run different programs side by side, so their patterns overlap.
      addGun(*this, x, y, 0, 8, CollisionLayer::Ground, &tankPincerGun);
      addGun(*this, x, y, 0, 8, CollisionLayer::Ground, &tankSpiralGun);
      setScript(&tankCourse);
      break;
    case 41:
      collisionLayer = CollisionLayer::Ground;
      addTurret(*this, static_cast<int16_t>(x - 3), y, 26, 1);
      // Difficulty 2, for example, gives 46 hit points.
      hitPoints = static_cast<uint16_t>(30 + 8 * difficulty);
      break;
    default:
      break;
  }
}

bool ArmedEnemy::update() {
  // Measured from the centre and used for all barrels, so the six shots of image 31 start apart
  // but keep a fixed pattern of angles.
  uint16_t a = aimAngle(x, y);
  constexpr int shots = DisplayList::GroundShots;

  if (imageId == 31 && !acrossPath(direction)) {
    if (age % 45 == 1)
      for (int dy : {-10, 0, 10})
        for (int dx : {-16, 16}) fireShot(shots, 2, x + dx, y + dy, 5, a, 0, 3);
  } else if (imageId == 31) {
    // First fires at age 1 and then once in 64 updates. As the age is raised further down, that is
    // the second update.
    if ((age & 63) == 1) {
      struct Gun {
        int dx, dy, turn;
      } guns[] = {{-12, -12, 12}, {-12, 0, 6}, {-12, 12, 0}, {12, -12, -12}, {12, 0, -6}, {12, 12, 0}};
      // The left barrels add 12, 6 and 0 degrees to the aim and the right ones subtract the same,
      // so the volley is symmetrical about the line to the ship.
      for (const Gun& g : guns) fireShot(shots, 2, x + g.dx, y + g.dy, 4, a + g.turn, 28, 3);
    }
  } else if (imageId == 39 && acrossPath(direction)) {
    // The age passes 600 one step at a time, so an equality test is enough to stop the craft; its
    // volleys go on.
    if (age == 600) speed = 0;
    // Six volleys 16 updates apart, at ages 0 to 80, then quiet until the age reaches 256 and the
    // pattern starts over.
    if ((age & 15) == 0 && ((age >> 4) & 15) <= 5) {
      // c is also the sweep in degrees: it grows by 16 a volley, so the right gun goes from 30 to
      // 110 while the left goes from 150 down to 70, and the two streams cross. The three shots of
      // each gun differ in speed, 7 to 9, and string out into a line.
      int c = age & 0xF0;
      for (int i = 0; i < 3; ++i) {
        fireShot(shots, 1, x + 15, y - 5, 7 + i, c + 30, 0, 4);
        fireShot(shots, 1, x - 15, y - 5, 7 + i, 150 - c, 0, 4);
      }
    }
  }

  age = static_cast<uint16_t>(age + 1);
  // The same leave rule as AirEnemy: old enough and 100 pixels beyond the screen.
  if (age >= 200 && outsidePlayfield(x, y, width / 2 + 100, height / 2 + 100)) state = SpriteState::Remove;
  return Sprite::update();
}

void ArmedEnemy::onEvent(Sprite*, int) {
  if (state == SpriteState::Remove) return;  // a later hit on a wreck already counted
  // Random base angle from 0 to 119 after the fold below, so the three bursts stay evenly spaced
  // but point differently each time.
  int b = gameRand() & 127;
  if (b >= 120) b -= 120;
  for (int i = 0; i < 3; ++i) explodeBefore(*this, 0, 2, b + 120 * i);

  // The score given here comes on top of the 2 points added below: image 40 pays 32 in all, images
  // 16 and 17 just the 2.
  switch (imageId) {
    case 31:
      addStretchedCrater(x, y, 8, 4, 3, 2);
      scoreCounter = static_cast<uint16_t>(scoreCounter + 3);
      break;
    case 41:
      addStretchedCrater(x, y, 8, 4, 9, 9);
      scoreCounter = static_cast<uint16_t>(scoreCounter + 5);
      break;
    case 39: {
      // The crater's stretch and its list follow the heading: 20 by 12 along the path, 12 by 20
      // across it.
      bool along = alongPath(direction);
      int list = along ? 5 : 2;
      addStretchedCrater(x, y, along ? 20 : 12, along ? 12 : 20, list, list);
      scoreCounter = static_cast<uint16_t>(scoreCounter + 10);
      break;
    }
    case 40:
      addStretchedCrater(x, y, 20, 40, 7, 7);
      scoreCounter = static_cast<uint16_t>(scoreCounter + 30);
      break;
    default:
      break;
  }

  // Set before the parent is told and the item is dropped, so a call that comes back here ends at
  // the guard.
  state = SpriteState::Remove;
  scoreCounter = static_cast<uint16_t>(scoreCounter + 2);
  chainGauge = static_cast<uint16_t>(chainGauge + 30);
  if (parent) parent->onEvent(this, SpriteEvent::Destroyed);
  dropItem(0, this);
}

Sprite* createArmedEnemy(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                         uint16_t) {
  return new (std::nothrow) ArmedEnemy(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                       static_cast<int16_t>(speed), direction, scriptId, imageSetId);
}
