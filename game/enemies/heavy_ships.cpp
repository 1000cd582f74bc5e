/*
 * Flies three large air craft built straight on Sprite. Each update advances a frame counter,
 * times its shots from that counter and ends in Sprite::update. Motion programs steer the gunship
 * and the warship, and the layer and size they set are what the gunship's update reads to tell
 * entering, fighting and wrecked apart. Wrecks end differently: the laser carrier stays until its
 * beams are gone, the gunship shrinks away and the warship goes at once.
 */
#include "game/enemies/heavy_ships.h"

#include <cstdlib>
#include <new>

#include "engine/blitter.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/projectiles.h"
#include "game/game_random.h"
#include "game/game_state.h"
#include "game/item_objects.h"

namespace {

using namespace MotionOp;

// Entry: inert and 40 pixels off its size for 40 frames, then back to size by
// 2 pixels every 4 frames; on the air layer it rests, then moves on.
constexpr int16_t riseWords[] = {SetCollisionLayer, 0, Grow, -40, Wait, 40, SetReg, 0, 20, Wait, 4, Grow, 2,
                                 Loop, 0, -4, SetSpeed, 0, SetCollisionLayer, 4, Wait, 200, SetSpeed, 1, Wait, 20,
                                 AddSpeed, 1, Halt};
// Twenty steps of 2 cancel the starting 40 exactly, and they must, because Gunship::scalingIn
// waits for growW to be 0. No Wait stands between the last Grow and SetCollisionLayer 4: a ship at
// full size but still inert would be taken by Gunship::update for a wreck.
constexpr int16_t descendWords[] = {SetCollisionLayer, 0, Grow, 40, Wait, 40, SetReg, 0, 20, Wait, 4, Grow, -2,
                                    Loop, 0, -4, SetSpeed, 0, SetCollisionLayer, 4, Wait, 200, SetSpeed, 1, Wait, 20,
                                    AddSpeed, 1, Halt};
constexpr int16_t riseLongRestWords[] = {SetCollisionLayer, 0, Grow, -40, Wait, 40, SetReg, 0, 20, Wait, 4, Grow, 2,
                                         Loop, 0, -4, SetSpeed, 0, SetCollisionLayer, 4, Wait, 230, SetSpeed, 1, Halt};
// The 120 frames at heading 165 undo the sideways drift of the two 60-frame legs at 15. The last
// heading, 270, is the one Warship::update checks before removing the ship.
constexpr int16_t warshipCourseWords[] = {Wait, 30, SetSpeed, 2, Wait, 90, SetSpeed, 0, Wait, 90, SetSpeed, 2,
                                          SetDirection, 15, Wait, 60, SetDirection, 165, Wait, 120, SetDirection, 15,
                                          Wait, 60, SetDirection, 270, SetSpeed, 4, Halt};

using script::view;

constexpr int blinkKind = 1, spinKind = 2;
constexpr int speedUpProgram = 28, slowDownProgram = 29;
constexpr int blinkImage = 4, spinImage = 3;

Sprite* blink(int list, int fx, int fy, int speed, int angle, int program, int blitMode = 0, int grow = 0) {
  return fireShot(list, blinkKind, fx, fy, speed, angle, program, blinkImage, 0x502, blitMode, grow);
}
Sprite* spin(int list, int fx, int fy, int speed, int angle, int program) {
  return fireShot(list, spinKind, fx, fy, speed, angle, program, spinImage);
}

// An explosion at (x, y) put at the head of display list n.
void explodeFirst(int n, int x, int y, int speed, int direction) {
  Sprite* list = currentScene ? currentScene->layer(static_cast<std::size_t>(n)) : nullptr;
  // Callers pass sums as high as 119 + 80 + 240 = 439, so the heading is wrapped here.
  Sprite* e = spawnObject(22, x, y, speed, wrapAngle(direction), 0, 46, 0);
  if (!e) return;
  // With no list to take it the explosion would have no owner, so it is deleted.
  if (!list) {
    delete e;
    return;
  }
  list->addChildFront(e);
}

// A heading offset 0-119, drawn once per blast so the debris differs each time.
int blastOffset() {
  int r = gameRand() & 127;
  // The rings are spaced 120 degrees apart, so folding 120-127 onto 0-7 loses no pattern.
  return r >= 120 ? r - 120 : r;
}

// The seven-explosion blast of a big ship: one at rest, two rings of three.
void bigBlast(const Sprite& s, int innerSpeed, int outerSpeed) {
  // With r = 10 the inner ring takes 50, 170 and 290 and the outer one 90, 210 and 330.
  const int r = blastOffset();
  explodeFirst(DisplayList::Effects, s.x, s.y, 0, 0);
  for (int k = 0; k < 3; ++k) explodeFirst(DisplayList::Effects, s.x, s.y, innerSpeed, r + 40 + 120 * k);
  for (int k = 0; k < 3; ++k) explodeFirst(DisplayList::Effects, s.x, s.y, outerSpeed, r + 80 + 120 * k);
}

}  // namespace

namespace heavy_programs {
const MotionScript gunshipRise = view(riseWords);
const MotionScript gunshipDescend = view(descendWords);
const MotionScript gunshipRiseLongRest = view(riseLongRestWords);
const MotionScript warshipCourse = view(warshipCourseWords);
}  // namespace heavy_programs

// ---- LaserCarrier --------------------------------------------------------------------

LaserCarrier::LaserCarrier(int16_t x_, int16_t y_, int16_t speed_, uint16_t imageSetId)
    : Sprite(x_, y_, speed_, 90, 0, imageSetId) {
  growW = 56;
  growH = -10;
  hitPoints = 30;
  collisionLayer = CollisionLayer::Air;
}

bool LaserCarrier::update() {
  blitMode = static_cast<int16_t>(blitMode == 0 ? BlitMode::SwapRedBlue : 0);

  // Brakes by 1 an update while counter is 0. Once the counter has moved this branch stays shut,
  // so the speed set after firingFrames is not braked away again.
  if (counter == 0 && speed > 0) {
    speed = static_cast<int16_t>(speed - 1);
  } else {
    counter = static_cast<uint16_t>(counter + 1);
    const uint16_t n = counter;
    if (n < firingFrames && (n & 7) == 0 && hitPoints > 0) {
      static constexpr int8_t gunX[4] = {-23, -33, 23, 33};
      for (int8_t gx : gunX)
        if (auto* beam = new (std::nothrow) Laser(static_cast<int16_t>(x + gx), static_cast<int16_t>(y + 2), 12, 90))
          addChild(beam, 1);
    }
    if (n == 20) {
      spinAngle = aimAngle(x, y);
      // Seven headings from -18 to 18 degrees about the aim, with two shots on each. One row slows
      // from 10 to 4 across the fan while the other rises from 4 to 10; both are 7 in the middle,
      // so the rows cross.
      for (int i = 0; i < 7; ++i) {
        const int angle = spinAngle - 18 + 6 * i;
        blink(DisplayList::AirShots, x, y, 10 - i, angle, speedUpProgram, BlitMode::SwapRedBlue, -4);
        blink(DisplayList::AirShots, x, y, i + 4, angle, speedUpProgram, BlitMode::SwapRedBlue, -4);
      }
    }
    if (n >= firingFrames) speed = static_cast<int16_t>(((n - firingFrames) >> 3) + 1);
  }

  // A wreck is kept as the parent of its beams until the last child is gone.
  if ((hitPoints == 0 && !firstChild) || y > 330) state = SpriteState::Remove;
  return Sprite::update();
}

void LaserCarrier::onEvent(Sprite*, int) {
  // Inert marks a carrier already wrecked, so blast and score come once. state is left alone here;
  // update removes the wreck later.
  if (collisionLayer == CollisionLayer::Inert) return;
  collisionLayer = CollisionLayer::Inert;
  explodeBefore(*this);
  scoreCounter = static_cast<uint16_t>(scoreCounter + 8);
  chainGauge = static_cast<uint16_t>(chainGauge + 30);
}

void LaserCarrier::draw() {
  // Wrecked, only the beams it already fired are left to see.
  if (collisionLayer != CollisionLayer::Inert)
    Sprite::draw();
  else
    drawChildren();
}

// ---- Gunship -------------------------------------------------------------------------

Gunship::Gunship(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t entry, uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, 0, imageSetId), imageId(imageSetId) {
  collisionLayer = CollisionLayer::Air;
  hitPoints = imageSetId == 70 ? 180 : 120;
  spinAngle = 90;
  static const MotionScript* const entries[3] = {&heavy_programs::gunshipRise, &heavy_programs::gunshipDescend,
                                                 &heavy_programs::gunshipRiseLongRest};
  // An entry of 3 or more sets no program, so there is no entering phase to wait for.
  if (entry < 3) setScript(entries[entry]);
}

bool Gunship::scalingIn() const {
  // A wreck shrinks on its own, whatever its counter. Before its program's
  // first step the ship is already entering, though not yet resized.
  if (hitPoints == 0 || counter >= 20) return false;
  // Before the program starts growW is still 0, and without the second test the ship would pass
  // for arrived.
  return growW != 0 || (script && pc == 0 && waitCount == 0);
}

bool Gunship::update() {
  // Must come first: an entering ship is inert too, and the test below would take it for a wreck
  // and shrink it away. The counter also stands still meanwhile, so entering uses up none of the
  // firing cycle.
  if (scalingIn()) return Sprite::update();

  counter = static_cast<uint16_t>(counter + 1);
  const uint16_t c = counter;
  if (y > height / 2 + 320) state = SpriteState::Remove;

  if (collisionLayer == CollisionLayer::Inert) {
    growW = static_cast<int16_t>(growW - 4);
    growH = static_cast<int16_t>(growH - 4);
    // Shrinking by 4 from 0, the wreck lasts ten updates; the first two, at -4 and -8, each throw
    // another ring of three.
    if (growW <= -40) {
      state = SpriteState::Remove;
      return Sprite::update();
    }
    if (growW == -4 || growW == -8) {
      const int speedOut = growW == -4 ? 4 : 3;
      const int r = blastOffset();
      for (int k = 0; k < 3; ++k) explodeFirst(DisplayList::Effects, x, y, speedOut, r + 120 * k);
    }
    return Sprite::update();
  }

  switch (imageId) {
    case 68:
      fireTwinGuns(c);
      break;
    case 69:
      fireScissorFan(c);
      break;
    case 83:
      fireStreamAndSweep(c);
      break;
    default:
      fireSideGuns(c);
      break;
  }
  return Sprite::update();
}

// Five volleys, 4 frames apart, in a 64-frame cycle. Both guns aim at e = 0 and keep that aim, so
// later volleys do not follow the ship. The outer shots open by t = 16, 8, 0, 8 and 16 degrees
// while speed goes from 5 to 9.
void Gunship::fireTwinGuns(uint16_t c) {
  const int e = (c >> 2) & 15;
  if ((c & 3) != 1 || e >= 5) return;
  const int gy = y + 20, lx = x - 30, rx = x + 30;
  if (e == 0) {
    leftAim = aimAngle(static_cast<int16_t>(lx), static_cast<int16_t>(gy));
    rightAim = aimAngle(static_cast<int16_t>(rx), static_cast<int16_t>(gy));
  }
  const int t = std::abs(2 - e) * 8;
  for (int gun = 0; gun < 2; ++gun) {
    const int gx = gun == 0 ? lx : rx;
    const int aim = gun == 0 ? leftAim : rightAim;
    blink(DisplayList::AirShots, gx, gy, e + 5, aim, speedUpProgram);
    blink(DisplayList::AirShots, gx - 3, gy, e + 5, aim + t, speedUpProgram);
    blink(DisplayList::AirShots, gx + 3, gy, e + 5, aim - t, speedUpProgram);
  }
}

// Timed like fireTwinGuns, with one aim for the burst. At e = 0 the slow shots go 7 degrees either
// side and the fast ones 1; at e = 4 it is 39 and 33, so the fan opens by 8 degrees a volley.
void Gunship::fireScissorFan(uint16_t c) {
  const int e = (c >> 2) & 15;
  if ((c & 3) != 1 || e >= 5) return;
  const int gy = y + 20;
  if (e == 0) spinAngle = aimAngle(x, static_cast<int16_t>(gy));
  const int slow = (e >> 1) + 5, fast = (e >> 1) + 8;
  blink(DisplayList::AirShots, x, gy, slow, spinAngle + 8 * e + 7, speedUpProgram, BlitMode::SwapRedBlue);
  blink(DisplayList::AirShots, x, gy, slow, spinAngle - 8 * e - 7, speedUpProgram, BlitMode::SwapRedBlue);
  blink(DisplayList::AirShots, x, gy, fast, spinAngle + 8 * e + 1, slowDownProgram, BlitMode::SwapRedBlue);
  blink(DisplayList::AirShots, x, gy, fast, spinAngle - 8 * e - 1, slowDownProgram, BlitMode::SwapRedBlue);
}

// Even frames of a 64-frame cycle. In the first half four shots follow the aim at f = 0 to 6,
// pairs at 15 degrees overlap them at f = 4 to 10, and pairs at 30 degrees end it at f = 8 to 16.
void Gunship::fireStreamAndSweep(uint16_t c) {
  if (c & 1) return;
  const int f = c & 31;
  if ((c & 32) == 0) {
    if (f == 0) spinAngle = aimAngle(x, y);
    auto shot = [&](int angle) { blink(DisplayList::AirShots, x, y, 10, angle, speedUpProgram, BlitMode::SwapRedBlue); };
    if (f <= 6) shot(spinAngle);
    if (f > 3 && f <= 10) {
      shot(spinAngle + 15);
      shot(spinAngle - 15);
    }
    if (f > 7 && f <= 16) {
      shot(spinAngle + 30);
      shot(spinAngle - 30);
    }
  } else if (f <= 8) {
    static constexpr int8_t offsetX[6] = {35, 40, 45, -35, -40, -45};
    // The last three mirror the first three about straight down: f = 8 gives 83, 98 and 113 on the
    // right and 97, 82 and 67 on the left. Both sides swing inwards by 8 degrees over five
    // volleys.
    const int angles[6] = {f + 75, f + 90, f + 105, 105 - f, 90 - f, 75 - f};
    for (int i = 0; i < 6; ++i)
      blink(DisplayList::AirShots, x + offsetX[i], y + 10, 9, angles[i], slowDownProgram, 1, -4);
  }
}

// A 128-frame cycle that fires on 3 frames in 8 while f is 0 to 10. s falls from 90 to 0 at f = 5
// and climbs back, so the left gun's first shot swings from 40 degrees past its aim to 50 short of
// it and returns; the right gun swings the opposite way.
void Gunship::fireSideGuns(uint16_t c) {
  const int f = (c >> 3) & 15;
  if ((c & 7) >= 3 || f > 10) return;
  const int s = std::abs(f - 5) * 18;
  const int gy = y - 5, lx = x - 50, rx = x + 50;
  if (f == 0) {
    leftAim = aimAngle(static_cast<int16_t>(lx), static_cast<int16_t>(gy));
    rightAim = aimAngle(static_cast<int16_t>(rx), static_cast<int16_t>(gy));
  }
  for (int i = 0; i < 3; ++i) spin(DisplayList::AirShots, lx, gy, 9, leftAim - 50 + s + 3 * i, speedUpProgram);
  for (int i = 0; i < 3; ++i) spin(DisplayList::AirShots, rx, gy, 9, rightAim + 50 - s + 3 * i, speedUpProgram);
}

void Gunship::onEvent(Sprite*, int) {
  bigBlast(*this, 5, 6);
  // Inert sends update into its shrinking branch. state is not set to Remove here, since the wreck
  // still has two rings to throw.
  collisionLayer = CollisionLayer::Inert;
  speed = 0;
  scoreCounter = static_cast<uint16_t>(scoreCounter + 10);
  chainGauge = static_cast<uint16_t>(chainGauge + 40);
  dropItem(0, this);
}

// ---- Warship -------------------------------------------------------------------------

Warship::Warship() : Sprite(120, -80, 4, 90, 0, 16) {
  growW = 80;
  growH = 50;
  blitMode = BlitMode::RotateChannels;
  hitPoints = 400;
  collisionLayer = CollisionLayer::Air;
  setScript(&heavy_programs::warshipCourse);
}

bool Warship::update() {
  counter = static_cast<uint16_t>(counter + 1);
  const uint16_t c = counter;
  // The ship also starts at y -80, so the heading is tested too; 270 comes with the last leg of
  // the course.
  if (direction == 270 && y < -80) state = SpriteState::Remove;

  // Difficulty lengthens the burst: at 0 it covers even values 0 to 10, six volleys in 32 frames;
  // at 2 it covers 0 to 14, eight volleys.
  if ((c & 31) < (difficulty + 6) * 2 && (c & 1) == 0) {
    for (int side = -1; side <= 1; side += 2) {
      const int16_t gx = static_cast<int16_t>(x + 32 * side), gy = static_cast<int16_t>(y - 20);
      spinAngle = aimAngle(gx, gy);
      spin(DisplayList::Effects, gx, gy, 10, spinAngle, 0);
    }
  }
  if ((c & 127) == 0 || (difficulty == 2 && (c & 63) == 0)) {
    for (int i = 0; i < 12; ++i) blink(DisplayList::Effects, x, y, 12, 30 * i, 0, 0, -2);
  }
  return Sprite::update();
}

void Warship::onEvent(Sprite*, int) {
  bigBlast(*this, 3, 5);
  speed = 0;
  // No wreck phase: the blast sits in the Effects list and not under the ship, so the ship can go
  // at once.
  state = SpriteState::Remove;
  scoreCounter = static_cast<uint16_t>(scoreCounter + 20);
  chainGauge = static_cast<uint16_t>(chainGauge + 40);
  dropItem(0, this);
}

// ---- factories -----------------------------------------------------------------------

Sprite* createLaserCarrier(int x, int y, int speed, uint16_t, uint16_t, uint16_t imageSetId, uint16_t) {
  return new (std::nothrow)
      LaserCarrier(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(speed), imageSetId);
}

Sprite* createGunship(int x, int y, int speed, uint16_t direction, uint16_t entry, uint16_t imageSetId,
                      uint16_t warship) {
  // The other arguments are dropped, as the warship's constructor fixes its place, speed and
  // course.
  if (warship != 0) return new (std::nothrow) Warship;
  return new (std::nothrow) Gunship(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(speed),
                                    direction, entry, imageSetId);
}
