/*
 * Runs the guns that ride on larger craft and ground structures, from choosing a target to leaving
 * a wreck. Gun turrets swing toward the ship and fire by type and pattern when a cooldown runs
 * out, laser turrets keep a fixed angle, and roof turrets pick a routine from a table and mostly
 * fire by the scene clock. Shots go into display lists and do not belong to the turret. When
 * destroyed, a turret places its wreck beside itself in its group before it is marked for removal.
 */
#include "game/enemies/turrets.h"

#include <cstdlib>
#include <new>

#include "engine/math_tables.h"
#include "engine/sound.h"
#include "engine/sprites/glows.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/explosions.h"
#include "game/enemies/projectiles.h"
#include "game/game_random.h"
#include "game/game_state.h"
#include "game/item_objects.h"

namespace {

// Alphas falling from 200 over rings 0-33 in white, drawn on rings 10-15; the
// band moves out by 2 a frame for 9 frames, then the glow is deleted.
constexpr int16_t wreckGlowWords[] = {304, 0, 33, 303, 200, 0, 309, 300, -1, 304, 10, 15,
                                      6,   0, 9,  307, 2,   2, 8,   0,   15, 1};
const MotionScript wreckGlowProgram{wreckGlowWords, sizeof wreckGlowWords / sizeof wreckGlowWords[0]};

constexpr int explosionSound = 1;

Sprite* blink(int list, int fromX, int fromY, int speed, int angle, int program, int blit = 0,
              int grow = 0) {
  return fireShot(list, 1, fromX, fromY, speed, angle, program, 4, 0x502, blit, grow);
}

}  // namespace

void addTurretWreck(Sprite& turret, int craterGrow) {
  // Only a turret inside a group has a place to leave its wreck.
  if (!turret.parent) return;
  int16_t px, py;
  anchorOffset(turret.parent, px, py);
  // The pieces become neighbours of the turret in its group, so their positions are taken relative
  // to the parent's anchor.
  const int16_t bx = static_cast<int16_t>(turret.x - px), by = static_cast<int16_t>(turret.y - py);
  if (auto* glow = new (std::nothrow) RadialGlow(bx, by, 48, 0)) {
    glow->setScript(&wreckGlowProgram);
    // Each piece goes in directly after the turret, so they end up in reverse order: crater,
    // smoke, wreck, glow. A failed allocation loses just that piece.
    turret.insertAfter(glow);
  }
  if (auto* wreck = new (std::nothrow) Sprite(bx, by, 0, 0, 0, 46)) {
    wreck->setScript(&explosionProgram);
    turret.insertAfter(wreck);
  }
  if (auto* smoke = new (std::nothrow) SmokeEmitter(bx, by)) turret.insertAfter(smoke);
  if (auto* crater = new (std::nothrow) Sprite(bx, by, 0, 0, 18, 30)) {
    crater->growW = crater->growH = static_cast<int16_t>(craterGrow);
    turret.insertAfter(crater);
  }
}

// ---- GunTurret ---------------------------------------------------------------------

GunTurret::GunTurret(int16_t x_, int16_t y_, uint16_t type_, uint16_t pattern_)
    : Sprite(x_, y_, 0, 0, 0, type_), type(type_), pattern(pattern_) {
  collisionLayer = type_ == 26 ? CollisionLayer::Inert : CollisionLayer::Ground;
  hitPoints = 25;
  if (type_ == 29) {
    static constexpr uint16_t ringHitPoints[4] = {40, 30, 35, 25};
    // Patterns beyond the table keep the 25 set above.
    if (pattern_ < 4) hitPoints = ringHitPoints[pattern_];
    if (pattern_ == 1) growW = growH = -10;
  }
}

void GunTurret::fireRing() {
  const uint16_t aim = aimAngle(x, y);
  switch (pattern) {
    case 0:
      cooldown = 30;
      // Alternates between 0 and 15, half the gap of 30, so each ring fills the gaps of the one
      // before.
      spinAngle = spinAngle == 0 ? 15 : 0;
      for (int i = 0; i < 12; ++i)
        fireShot(DisplayList::GroundShots, 2, x, y, 8, spinAngle + 30 * i, 0, 3, 0x502);
      break;
    case 1:
      cooldown = 80;
      // Five shots from aim - 8 to aim + 8, the middle one straight at the ship.
      for (int i = 0; i < 5; ++i) blink(DisplayList::GroundShots, x, y, 10, aim - 8 + 4 * i, 29);
      break;
    case 2:
      cooldown = 30;
      for (int i = 0; i < 5; ++i) blink(DisplayList::GroundShots, x, y, 8, aim - 16 + 8 * i, 29, 4, -2);
      break;
    case 3: {
      // Reaches 0 again at the next update, so this pattern runs every frame and the scene clock
      // does the timing. It fires five rings, at frames 0, 2, 4, 6 and 8 of each 32, and the next
      // group is turned by 15 degrees.
      cooldown = 1;
      const uint16_t t = sceneTime();
      if ((t & 31) < 10 && (t & 1) == 0) {
        const int start = (t & 32) ? 0 : 15;
        for (int i = 0; i < 12; ++i)
          fireShot(DisplayList::GroundShots, 2, x, y, 8, start + 30 * i, 29, 3, 0x502);
      }
      break;
    }
    default:
      break;
  }
}

bool GunTurret::update() {
  if (cooldown > 0) --cooldown;
  // Type 29 fires only through fireRing: on the frames it passes this test it does not turn, and
  // while it cools down the patterns below add no shots.
  if (type == 29 && cooldown == 0) {
    fireRing();
    return Sprite::update();
  }

  const int b = aimAngle(x, y);
  // Turns 5 degrees a frame the shorter way. From 350 toward an aim of 10 the gap is over 185, so
  // it goes up to 355. With the ship 175 to 185 degrees away, almost straight behind, it stays
  // still.
  int c = direction;
  if (c > b) {
    if (c < b + 175)
      c -= 5;
    else if (c > b + 185)
      c += 5;
  } else if (c < b) {
    if (b < c + 175)
      c += 5;
    else if (b > c + 185)
      c -= 5;
  }
  direction = wrapAngle(c);

  if (std::abs(static_cast<int>(direction) - b) <= 5) {
    // Shots leave along the barrel and not along the exact aim, so they can miss by up to 5
    // degrees.
    const int d = direction;
    switch (pattern) {
      case 0:
        if (cooldown != 0) break;
        cooldown = 100;
        if (type == 26) {
          blink(DisplayList::GroundShots, x, y, 6, d, 0, 4, -4);
        } else if (type == 27) {
          for (int s = 6; s <= 8; ++s) blink(DisplayList::GroundShots, x, y, s, d, 0);
        } else if (type == 28) {
          int16_t ox, oy;
          polarOffset(wrapAngle(d + 90), 8, ox, oy);
          // Two barrels, one on each side of the line of fire. On difficulty 2 each adds shots
          // turned 30 degrees inward, so the two streams cross.
          for (int side = 1; side >= -1; side -= 2) {
            const int bx = x + side * ox, by = y + side * oy;
            for (int i = 0; i < 4; ++i) {
              blink(DisplayList::GroundShots, bx, by, 6 + i, d, 0);
              if (difficulty == 2) blink(DisplayList::GroundShots, bx, by, 6 + i, d - 30 * side, 0);
            }
          }
        }
        break;
      case 1:
        if (type == 29) break;
        // The count restarts only once the gun is on target. It then fires at 28, 24 and so on
        // down to 4, seven shots if it stays on target; 0 never fires because it has just become
        // 100.
        if (cooldown == 0) cooldown = 100;
        if (cooldown <= 30 && cooldown % 4 == 0) blink(DisplayList::AirShots, x, y, 10, d, 29);
        break;
      case 2:
        if (cooldown != 0) break;
        cooldown = 20;
        blink(DisplayList::GroundShots, x, y, 6, d, 0, 4, -4);
        break;
      default:
        break;
    }
  }
  return Sprite::update();
}

void GunTurret::onEvent(Sprite*, int) {
  // Guns that cannot be hit, stand alone or ride an ArmedEnemy leave nothing behind.
  if (type == 26 || !parent || !parent->parent || (type == 27 && growW == -6)) {
    state = SpriteState::Remove;
    return;
  }
  // Comes before the removal because the pieces are inserted next to the turret in its list.
  addTurretWreck(*this, -8);
  playSound(explosionSound, 0);
  scoreCounter = static_cast<uint16_t>(scoreCounter + 3);
  state = SpriteState::Remove;
  dropItem(0, this);
}

// ---- LaserTurret -------------------------------------------------------------------

LaserTurret::LaserTurret(int16_t x_, int16_t y_, uint16_t type_, uint16_t angle) : GunTurret(x_, y_, type_, 0) {
  hitPoints = 40;
  direction = angle;
}

// Ends in Sprite::update and not in GunTurret's, which would swing the gun toward the ship and off
// the exact angles the switch needs.
bool LaserTurret::update() {
  if (cooldown > 0) --cooldown;
  if (cooldown == 0) {
    cooldown = 50;
    Sprite* beam = nullptr;
    switch (direction) {
      case 0:
        // The beam's head starts a little ahead of the turret, on the side it fires to.
        beam = new (std::nothrow) Laser(static_cast<int16_t>(x + 10), y, 20, 0);
        break;
      case 45:
        beam = new (std::nothrow) DiagonalLaser(static_cast<int16_t>(x + 6), static_cast<int16_t>(y + 6), 20, 45);
        break;
      case 90:
        beam = new (std::nothrow) Laser(x, static_cast<int16_t>(y + 10), 20, 90);
        break;
      case 135:
        beam = new (std::nothrow) DiagonalLaser(static_cast<int16_t>(x - 6), static_cast<int16_t>(y + 6), 20, 135);
        break;
      case 180:
        beam = new (std::nothrow) Laser(static_cast<int16_t>(x - 10), y, 20, 180);
        break;
      default:
        break;
    }
    addToList(DisplayList::GroundShots, beam);
  }
  return Sprite::update();
}

// ---- RoofTurret --------------------------------------------------------------------

const RoofTurretRoutine roofTurretPatterns[5] = {
    [](RoofTurret& t) { t.fireFlame(); },       [](RoofTurret& t) { t.fireFanBlink(); },
    [](RoofTurret& t) { t.fireMissileLate(); }, [](RoofTurret& t) { t.fireFan(); },
    [](RoofTurret& t) { t.fireMissileEarly(); }};

RoofTurret::RoofTurret(int16_t x_, int16_t y_, uint16_t pattern_) : Sprite(x_, y_, 0, 0, 0, 75), pattern(pattern_) {
  hitPoints = static_cast<uint16_t>(30 + 8 * difficulty);
  collisionLayer = CollisionLayer::Ground;
  frame = 1;
  spinAngle = 90;
}

bool RoofTurret::update() {
  // The range test guards the table, and a turret that is off the Ground layer holds its fire.
  if (collisionLayer == CollisionLayer::Ground && pattern < 5) roofTurretPatterns[pattern](*this);
  return Sprite::update();
}

void RoofTurret::fireFlame() {
  const int s = spinAngle;
  int a = aimAngle(x, y);
  // Moves one degree a frame the shorter way round. From 350 with the ship at 20, the aim becomes
  // 380 and the flame goes to 351. It lags behind a quick ship, and each puff strays up to 7
  // degrees more.
  if (a < s) a += 360;
  spinAngle = wrapAngle(a > s + 180 ? s - 1 : s + 1);
  const int spread = gameRand() & 7;
  addToList(DisplayList::GroundShots,
            new (std::nothrow) FlamePuff(x, y, 26, wrapAngle(spinAngle + spread), 0, 23));
}

void RoofTurret::fireFanBlink() {
  // Fires once in 64 frames by the scene clock, so turrets with this pattern fire together.
  if ((sceneTime() & 63) != 0) return;
  // Five shots 30 degrees apart starting at aim - 60 put the third straight at the ship.
  const int s = aimAngle(x, y) - 60;
  for (int i = 0; i < 5; ++i) blink(DisplayList::GroundShots, x, y, 10, s + 30 * i, 29, 4, -2);
}

void RoofTurret::fireMissileLate() {
  if ((sceneTime() & 63) != 20) return;
  addToList(DisplayList::GroundShots, new (std::nothrow) EnemyMissile(x, y, 2, aimAngle(x, y), 0, 60));
}

void RoofTurret::fireFan() {
  if ((sceneTime() & 63) != 0) return;
  const int s = aimAngle(x, y) - 60;
  for (int i = 0; i < 5; ++i) fireShot(DisplayList::AirShots, 0, x, y, 10, s + 30 * i, 29, 25, 0x504, 4, 2);
}

void RoofTurret::fireMissileEarly() {
  // Ten frames before the late variant, so a mix of both staggers its missiles.
  if ((sceneTime() & 63) != 10) return;
  addToList(DisplayList::GroundShots, new (std::nothrow) EnemyMissile(x, y, 2, aimAngle(x, y), 0, 60));
}

void RoofTurret::onEvent(Sprite*, int) {
  addTurretWreck(*this, 0);
  playSound(explosionSound, 0);
  scoreCounter = static_cast<uint16_t>(scoreCounter + 4);
  state = SpriteState::Remove;
  // Pattern 0 gives its item only on difficulty 0, pattern 3 on all of them; the rest drop
  // nothing.
  if (pattern == 0 && difficulty == 0) dropItem(3, this);
  if (pattern == 3) dropItem(0, this);
}
