/*
 * Moves the enemy shots that do more than fly straight, and lets beams hurt the ship. Bullets
 * count time by their own age or by the scene clock and leave the motion itself to the base class.
 * Those that burst put new shots into a display list, then take one more update to go, and a mark
 * left by the burst keeps it from happening twice. Beams are described by a moving head point and
 * a length, which drawing and collision both read. A beam that touches the ship only writes a
 * flash and a damage value into it.
 */
#include "game/enemies/projectiles.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/blitter.h"
#include "engine/draw.h"
#include "engine/math_tables.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/surface.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/explosions.h"
#include "game/game_random.h"
#include "game/game_state.h"

CarryOver<uint16_t> laserSoundTime{0};

namespace {

constexpr int laserSound = 21;

// Fixes the shot arguments that the bursts here have in common, so each pattern below varies only
// list, speed, angle, program, blit mode and growth.
void blink(const Sprite& s, int list, int speed, int angle, int program, int blit, int grow) {
  fireShot(list, 1, s.x, s.y, speed, angle, program, 4, 0x502, blit, grow);
}

// The ship a beam may hurt: the scene's subject, and only while it can be hit.
Sprite* vulnerableShip(Sprite* other) {
  Sprite* ship = currentScene ? currentScene->subject : nullptr;
  // Comparing with the scene's subject keeps beams from hurting other sprites, and the layer test
  // spares a ship that is not on the Player layer at the moment.
  if (!ship || other != ship || ship->collisionLayer != CollisionLayer::Player) return nullptr;
  return ship;
}

Rect shipBox(const Sprite& ship) {
  // Halves are whole pixels, so an odd size loses one: a ship 33 wide gets a box from x - 16 to x
  // + 16.
  return Rect::make(ship.x - ship.width / 2, ship.y - ship.height / 2, ship.x + ship.width / 2,
                    ship.y + ship.height / 2);
}

// Assigns the damage and does not add it, so two beams touching the ship in turn leave the later
// value, not the sum.
void hurt(Sprite& ship, uint16_t hp) {
  ship.hitFlash = 1;
  ship.damage = hp;
}

}  // namespace

// ---- SplitBullet -------------------------------------------------------------------

SplitBullet::SplitBullet(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t pattern_,
                         uint16_t imageSetId)
    : Bullet(x_, y_, speed_, direction_, 0, imageSetId, 1, 1), pattern(pattern_) {}

bool SplitBullet::update() {
  if (swept) return Bullet::update();  // a gem now: it only goes
  age = static_cast<uint16_t>(age + 1);
  // The burst below makes the bullet inert, so this branch removes it one update later and the
  // burst cannot run again.
  if (collisionLayer == CollisionLayer::Inert) {
    // The age test below is skipped on this path, so an inert bullet neither slows nor bursts.
    state = SpriteState::Remove;
  } else if ((age & 7) == 1) {
    // True at ages 1, 9, 17 and so on. A bullet of speed 3 slows at 1, 9 and 17 and bursts at 25,
    // so the starting speed sets the delay.
    if (speed > 0) {
      speed = static_cast<int16_t>(speed - 1);
      growW = static_cast<int16_t>(growW + 1);
      growH = static_cast<int16_t>(growH + 1);
    } else {
      collisionLayer = CollisionLayer::Inert;
      const int list = DisplayList::GroundShots;
      switch (pattern) {
        case 0: {
          // Three rings of 8, 6 and 5 shots at rising speeds. Each draws its own start angle from
          // 0 to 31, so the gaps of one ring do not line up with those of the next.
          int r = gameRand() & 31;
          for (int i = 0; i < 8; ++i) blink(*this, list, 8, r + 45 * i, 29, 4, -2);
          r = gameRand() & 31;
          for (int i = 0; i < 6; ++i) blink(*this, list, 9, r + 60 * i, 29, 4, -3);
          r = gameRand() & 31;
          for (int i = 0; i < 5; ++i) blink(*this, list, 10, r + 72 * i, 29, 4, -4);
          break;
        }
        case 1: {
          static constexpr int grows[5] = {-1, -2, -3, -4, -4};
          // Five pairs at speeds 2, 4, 6, 8 and 10 along the bullet's course. Each shot draws its
          // own error of -4 to +3 degrees, so the stream frays a little.
          for (int k = 0; k < 5; ++k)
            for (int j = 0; j < 2; ++j) blink(*this, list, 2 + 2 * k, direction + (gameRand() & 7) - 4, 28, 0, grows[k]);
          break;
        }
        case 2:
        case 3:
          // Eight shots leave at a right angle to the course with speeds 4 to 11, so they string
          // out into a line as they fly.
          for (int s = 4; s <= 11; ++s)
            blink(*this, list, s, direction + (pattern == 2 ? 90 : 270), 0, pattern == 3 ? 1 : 0, -3);
          break;
        default:
          break;
      }
    }
  }
  return Bullet::update();
}

// ---- EmitterBullet -----------------------------------------------------------------

EmitterBullet::EmitterBullet(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t type_,
                             uint16_t imageSetId)
    : Bullet(x_, y_, speed_, direction_, 0, imageSetId, 1, 1), type(type_) {
  // Fixed once here and copied to every bullet dropped later, so those dropped at ages 1, 9 and 17
  // still burst together. One dropped after this time bursts at its first update.
  burstTime = static_cast<uint16_t>(sceneTime() + (type_ == 6 ? 60 : 30));
  if (type_ <= 2) blitMode = 3;
}

bool EmitterBullet::update() {
  if (swept) return Bullet::update();
  age = static_cast<uint16_t>(age + 1);
  if (type == 6) {
    // The turn eases off: 30 frames at 3 degrees, 30 at 2 and 30 at 1 make 90 + 60 + 30 = 180, so
    // the bullet ends up flying back the way it came.
    const int turn = age <= 30 ? 3 : age <= 60 ? 2 : age <= 90 ? 1 : 0;
    direction = wrapAngle(direction + turn);
  }
  if ((age & 7) == 1) {
    const int list = type <= 3 ? DisplayList::GroundShots : DisplayList::AirShots;
    if (type == 3) {
      // The fan covers 150 to 198 degrees from the heading, so it is thrown out behind the bullet.
      for (int i = 0; i < 5; ++i) blink(*this, list, 8, direction + 150 + 12 * i, 28, 4, -3);
    } else if (type == 4) {
      for (int i = 0; i < 8; ++i) blink(*this, list, 8, direction + 132 + 12 * i, 29, 4, -3);
    } else if (type <= 6) {
      // Types 0 to 2 double as the pattern number of what they drop; types 5 and 6 drop pattern 0.
      const uint16_t timedPattern = type >= 5 ? 0 : type;
      auto* t = new (std::nothrow) TimedBullet(x, y, 0, direction, timedPattern, 25, static_cast<uint16_t>(list));
      if (t) {
        // Must be set before the first update: the field starts at 0, which the scene time has
        // always reached, so the bullet would burst at once.
        t->burstTime = burstTime;
        t->growW = t->growH = -4;
        t->blitMode = 3;
        addToList(list, t);
      }
    }
  }
  return Bullet::update();
}

// ---- TimedBullet -------------------------------------------------------------------

TimedBullet::TimedBullet(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t pattern_,
                         uint16_t imageSetId, uint16_t list_)
    : Bullet(x_, y_, speed_, direction_, 0, imageSetId, 1, 1), pattern(pattern_), list(list_) {
  // The ship's place is read only here. The burst later aims from wherever the bullet is by then
  // to this fixed point, so it does not follow a ship that moves away.
  if (pattern_ == 4) {
    int16_t sx, sy;
    shipPosition(sx, sy);
    targetX = static_cast<int16_t>((sx + x_) >> 1);
    targetY = static_cast<int16_t>((sy + y_) >> 1);
  }
}

bool TimedBullet::update() {
  // Second half of a burst: the update that fires marks the bullet, and the next one removes it
  // here.
  if (state == 1 || hasBurst) {
    state = SpriteState::Remove;
  } else if (!swept && sceneTime() >= burstTime) {
    const int d = direction;
    switch (pattern) {
      case 0:
      case 1: {
        // Pattern 0 fires to both sides of the heading, pattern 1 sends both pairs at the ship.
        const int a = pattern == 0 ? d + 90 : aimAngle(x, y);
        const int b = pattern == 0 ? d + 270 : a;
        blink(*this, list, 12, a, 29, 1, -3);
        blink(*this, list, 9, a, 29, 1, -3);
        blink(*this, list, 12, b, 29, 1, -3);
        blink(*this, list, 9, b, 29, 1, -3);
        break;
      }
      case 2:
        for (int i = 0; i < 12; ++i) blink(*this, list, 12, 30 * i, 29, 3, -3);
        break;
      case 3: {
        // The start angle comes from the scene clock, so bullets that burst in the same frame
        // throw matching rings and the angle shifts from one frame to the next.
        const int c = sceneTime() & 31;
        for (int i = 0; i < 6; ++i)
          for (int s = 6; s <= 8; ++s) blink(*this, list, s, c + 60 * i, 28, 4, -3);
        break;
      }
      case 4: {
        // Six shots share one angle at speeds from the bullet's own upward, so they spread out
        // into a line.
        const int a = angleOf(static_cast<int16_t>(targetX - x), static_cast<int16_t>(targetY - y));
        for (int i = 0; i < 6; ++i) blink(*this, list, speed + i, a, 28, 4, -3);
        break;
      }
      default:
        break;
    }
    state = 1;
    hasBurst = true;
  }
  return Bullet::update();
}

// ---- Laser -------------------------------------------------------------------------

Laser::Laser(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_) : Laser(x_, y_, speed_, direction_, 120) {}

Laser::Laser(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t maxLength_)
    : Sprite(x_, y_, speed_, direction_, 0, 0), maxLength(maxLength_) {
  collisionLayer = CollisionLayer::EnemyShot;
  // For a beam this is the damage dealt: collide copies it to the ship.
  hitPoints = static_cast<uint16_t>(difficulty + 2);
  const uint16_t now = sceneTime();
  // Beams made in the same frame share one sound: the first stores the scene time and the others
  // find it equal.
  if (laserSoundTime != now) {
    playSound(laserSound, 0);
    laserSoundTime = now;
  }
}

bool Laser::update() {
  // Grows by half the speed while a whole speed step still fits. At speed 20 and a limit of 120 it
  // gains 10 a frame, passes the test for the last time at 100 and stays at 110.
  if (length + speed <= maxLength) {
    const int grow = speed >= 0 ? speed / 2 : -((1 - speed) / 2);  // halves toward minus infinity
    length = static_cast<uint16_t>(length + grow);
  }
  // The head may leave the screen while the beam behind it still shows, so the margin along the
  // beam is its full length: a vertical beam with a limit of 120 goes once y passes 440.
  const int m = maxLength;
  const bool vertical = direction == 90 || direction == 270;
  if (vertical ? (y > m + 320 || y + m < 0 || x < -60 || x > 300)
               : (x > m + 240 || x + m < 0 || y < -30 || y > 350))
    state = SpriteState::Remove;
  return Sprite::update();
}

namespace {

// Where the beam starts along its axis; it runs `length` pixels from there.
int beamStart(const Laser& l) {
  // Gives the end with the smaller coordinate, so spans run right or down. Beams heading right (0)
  // or down (90) have their head at the far end, hence the subtraction.
  switch (l.direction) {
    case 0:
      return l.x - l.length;
    case 90:
      return l.y - l.length;
    case 270:
      return l.y;
    default:
      return l.x;  // 180
  }
}

}  // namespace

void Laser::draw() {
  if (!renderTarget) return;
  Surface& s = *renderTarget;
  const uint16_t t = sceneTime();
  const bool odd = t & 1;
  const bool vertical = direction == 90 || direction == 270;
  static constexpr uint16_t hOdd[4] = {0xFFFF, 0x651F, 0x641F, 0x631F}, hEven[3] = {0xA514, 0x2414, 0x2314};
  static constexpr uint16_t vOdd[4] = {0xFFFF, 0xFD00, 0xFC00, 0xFB00}, vEven[3] = {0xA514, 0xA400, 0xA300};
  const uint16_t* colours = vertical ? (odd ? vOdd : vEven) : (odd ? hOdd : hEven);
  // Must match the palette picked above, which has four colours on odd frames and three on even
  // ones.
  const int lines = odd ? 4 : 3;
  const int start = beamStart(*this), n = length;
  auto span = [&](int along, int across, int count, uint16_t colour, uint16_t alpha) {
    if (vertical)
      vSpan(s, static_cast<int16_t>(x + across), static_cast<int16_t>(along), static_cast<int16_t>(count), colour,
            alpha);
    else
      hSpan(s, static_cast<int16_t>(along), static_cast<int16_t>(y + across), static_cast<int16_t>(count), colour,
            alpha);
  };
  // The middle line is drawn once and the others on both sides, which makes the beam 7 pixels
  // thick on odd frames and 5 on even ones.
  for (int i = 0; i < lines; ++i) {
    span(start, i, n, colours[i], 255);
    if (i) span(start, -i, n, colours[i], 255);
  }
  // Sparkles: short spans across the beam, sliding along it.
  const uint16_t alpha = odd ? 128 : 64;
  auto cross = [&](int p) {
    if (vertical)
      hSpan(s, static_cast<int16_t>(x - 1), static_cast<int16_t>(p), 3, 0xFFF0, alpha);
    else
      vSpan(s, static_cast<int16_t>(p), static_cast<int16_t>(y - 1), 3, 0xFFF0, alpha);
  };
  // The sparkles are 16 pixels apart and move 4 a frame. After 8 frames the offset wraps at 32,
  // two whole gaps, so their spacing keeps its rhythm.
  for (int p = start + (t & 7) * 4; p <= start + n; p += 16) {
    cross(p);
    if (p < start + n) cross(p + 1);
  }
}

// Compares the boxes first and only then the ship's picture, so the costlier pixel test runs just
// for a near hit.
bool Laser::collide(Sprite* other) {
  Sprite* ship = vulnerableShip(other);
  if (!ship) return false;
  const Rect sb = shipBox(*ship);
  const int start = beamStart(*this);
  const bool vertical = direction == 90 || direction == 270;
  const Rect bb = vertical ? Rect::make(x - 2, start, x + 2, start + length)
                           : Rect::make(start, y - 2, start + length, y + 2);
  if (sb.empty || bb.empty) return false;
  Rect hit;
  // A true result means the two boxes do not meet.
  if (Rect::intersect(sb, bb, hit)) return false;

  uint8_t flags = 0;
  Surface* f = ship->currentFrame(false, flags);
  if (!f || !f->pixels) return false;
  // The overlap of the ship's opaque pixels with the beam's box.
  static std::vector<uint16_t> store;
  // Kept between calls to save allocations. The store only grows, and since growing can move it,
  // the pixel pointer is set again on each call.
  static Surface scratch;
  const std::size_t need = static_cast<std::size_t>(hit.width()) * hit.height();
  if (store.size() < need) store.resize(need);
  scratch.pixels = store.data();
  scratch.width = static_cast<uint16_t>(hit.width());
  scratch.height = static_cast<uint16_t>(hit.height());
  scratch.resetClip();
  scratch.fill(0xFFFF);
  // The ship's frame is placed relative to the overlap: with its left edge at 100 and the
  // overlap's at 110 it is drawn at -10, so its column 10 meets scratch column 0. A non-zero
  // result counts as a miss.
  if (blit(scratch, *f, static_cast<int16_t>(sb.left - hit.left), static_cast<int16_t>(sb.top - hit.top), nullptr,
           BlitMode::OverlapTest, 0, flags) != 0)
    return false;
  hurt(*ship, hitPoints);
  return true;
}

// ---- DiagonalLaser -----------------------------------------------------------------

DiagonalLaser::DiagonalLaser(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_)
    : Laser(x_, y_, speed_, direction_, 80) {}

bool DiagonalLaser::update() {
  // Growth is measured against the old x plus moveX, so a shift by moveX alone does not lengthen
  // the beam. From x 100 with moveX 1 to a new x of 108 it gains 7.
  const int b = x + moveX;
  if (!Sprite::update()) return false;
  const int grown = length + std::abs(b - x);
  // Length counts pixels along one axis, so a full beam spans 80 across and 80 down.
  length = static_cast<uint16_t>(grown > maxLength ? maxLength : grown);
  const int n = length;
  if (y > n + 320 || y + n < 0 || x < -n || x > n + 240) state = SpriteState::Remove;
  return true;
}

void DiagonalLaser::draw() {
  if (!renderTarget) return;
  Surface& s = *renderTarget;
  const uint16_t t = sceneTime();
  const bool odd = t & 1;
  const int n = length;
  // 45 and 225 run down-right, 135 and 315 up-right, from their start point.
  const bool downRight = direction == 45 || direction == 225;
  // Spans run left to right, so the start is the left end. Beams heading right (45 and 315) have
  // their head at the right end and step back by the length; for 135 and 225 the head is the
  // start.
  int sx = x, sy = y;
  if (direction == 45) {
    sx = x - n;
    sy = y - n;
  } else if (direction == 315) {
    sx = x - n;
    sy = y + n;
  }
  auto span = [&](int px, int py, int count, uint16_t colour, uint16_t alpha) {
    if (downRight)
      dSpan(s, static_cast<int16_t>(px), static_cast<int16_t>(py), static_cast<int16_t>(count), colour, alpha);
    else
      aSpan(s, static_cast<int16_t>(px), static_cast<int16_t>(py), static_cast<int16_t>(count), colour, alpha);
  };
  // Side-line offsets of the up-right beam; the down-right one mirrors them top to bottom.
  static constexpr int offsets[4][2][2] = {{{1, 0}, {0, -1}}, {{1, 1}, {-1, -1}}, {{2, 1}, {-1, -2}},
                                           {{2, 2}, {-2, -2}}};
  static constexpr uint16_t oddColours[5] = {0xCE59, 0x4654, 0x4650, 0x464C, 0x4648};
  static constexpr uint16_t evenColours[4] = {0xA514, 0x3510, 0x350C, 0x3508};
  const uint16_t* colours = odd ? oddColours : evenColours;
  // One colour goes to the centre line and one to each pair, so this is one less than the size of
  // the palette in use.
  const int pairs = odd ? 4 : 3;
  span(sx, sy, n, colours[0], 255);
  const int flip = downRight ? -1 : 1;
  for (int i = 0; i < pairs; ++i)
    for (int side = 0; side < 2; ++side)
      span(sx + offsets[i][side][0], sy + flip * offsets[i][side][1], n, colours[i + 1], 255);
  // Sparkles across the beam.
  const uint16_t alpha = odd ? 128 : 64;
  const int stepY = downRight ? 1 : -1;
  for (int b = (t & 7) * 4; b <= n; b += 16) {
    const int px = sx + b, py = sy + stepY * b;
    // Across a down-right beam runs up-right, and the other way round.
    auto cross = [&](int cx, int cy, int count) {
      if (downRight)
        aSpan(s, static_cast<int16_t>(cx), static_cast<int16_t>(cy), static_cast<int16_t>(count), 0xFFF0, alpha);
      else
        dSpan(s, static_cast<int16_t>(cx), static_cast<int16_t>(cy), static_cast<int16_t>(count), 0xFFF0, alpha);
    };
    // Three pixels centred on the point, then two more beside them that fill the gaps a one-pixel
    // diagonal leaves.
    cross(px - 1, py - (downRight ? -1 : 1), 3);
    if (b < n) cross(px, py - (downRight ? -1 : 1), 2);
  }
}

bool DiagonalLaser::collide(Sprite* other) {
  Sprite* ship = vulnerableShip(other);
  if (!ship) return false;
  const int n = length;
  // Finds the top left corner of the square whose diagonal is the beam; for 225 that is the head
  // itself.
  int cx = x, cy = y;  // 225
  if (direction == 45) {
    cx = x - n;
    cy = y - n;
  } else if (direction == 135) {
    cy = y - n;
  } else if (direction == 315) {
    cx = x - n;
  }
  const Rect bb = Rect::make(cx + 2, cy + 2, cx + n - 2, cy + n - 2);
  const Rect sb = shipBox(*ship);
  if (bb.empty || sb.empty) return false;
  Rect hit;
  if (Rect::intersect(sb, bb, hit)) return false;
  const bool falling = direction == 45 || direction == 225;
  // y - x is constant along a falling line and x + y along a rising one, so the difference tells
  // how far the ship's centre is off the beam. With the head at (100, 100) heading 45, a ship at
  // (90, 105) is off by 15 and is hit.
  const int off = falling ? (ship->y - ship->x) - (y - x) : (x + y) - (ship->x + ship->y);
  if (std::abs(off) >= 20) return false;
  hurt(*ship, hitPoints);
  return true;
}

// ---- EnemyMissile ------------------------------------------------------------------

EnemyMissile::EnemyMissile(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                           uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId) {
  collisionLayer = CollisionLayer::EnemyShot;
  hitPoints = static_cast<uint16_t>(difficulty + 4);
}

bool EnemyMissile::update() {
  if (swept) return Sprite::update();  // no trail from a gem
  age = static_cast<uint16_t>(age + 1);
  if (outsidePlayfield(x, y, 32, 32)) {
    state = SpriteState::Remove;
  } else if (age < 90) {
    // One step at every eighth frame up to 8: a missile launched at speed 2 reaches it at age 48.
    if ((age & 7) == 0 && speed < 8) speed = static_cast<int16_t>(speed + 1);
    const int c = direction;
    int d = aimAngle(x, y);
    // Lifts the aim to at least the heading so that one comparison finds the shorter way round.
    // Heading 350 and aim 10 become 350 and 370, which turns it up to 355. Within 5 degrees it
    // keeps its course.
    if (d < c) d += 360;
    if (c + 5 < d && d < c + 355) direction = wrapAngle(d > c + 180 ? c - 5 : c + 5);
  } else if (age > 120 && (age & 31) == 0) {
    speed = static_cast<int16_t>(speed + 1);
  }
  // The spark starts behind the missile and flies the opposite way.
  int16_t dx, dy;
  polarOffset(direction, 16, dx, dy);
  if (auto* spark = new (std::nothrow) HitSpark(static_cast<int16_t>(x - dx), static_cast<int16_t>(y - dy), 8,
                                                wrapAngle(direction + 180), 0, 23)) {
    spark->growW = spark->growH = -12;
    insertBefore(spark);
  }
  return Sprite::update();
}

void EnemyMissile::onEvent(Sprite* sender, int code) {
  // Only running out of hit points, reported without a sender, removes it; other events are
  // ignored.
  if (!sender && code == SpriteEvent::OutOfHitPoints) state = SpriteState::Remove;
}
