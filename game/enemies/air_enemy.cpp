/*
 * Runs the plain enemy craft. Each update ages it, tests whether it may leave, turns it toward the
 * ship when homing, and lets the image 81 craft lay mines or shoot before Sprite::update takes
 * over. A call to onEvent kills it: it explodes, pays score and chain, tells its parent and may
 * fire parting shots. What it fires follows from imageId, kept from construction.
 */
#include "game/enemies/air_enemy.h"

#include <new>

#include "engine/scene.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/ground_enemies.h"
#include "game/game_state.h"

namespace {

// The stage 5 mine layer: lays mines, or fires aimed shots when it comes in a wedge (blit mode 3).
constexpr uint16_t mineLayerImage = 81;

void fireBlink(Sprite& s, int speed, uint16_t angle, int grow) {
  fireShot(DisplayList::BigCraft, 1, s.x, s.y, speed, angle, 28, 4, 0x502, 1, grow);
}

}  // namespace

AirEnemy::AirEnemy(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                   uint16_t imageSetId, int16_t blitMode_)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId), imageId(imageSetId) {
  collisionLayer = CollisionLayer::Air;
  hitPoints = 1;
  blitMode = blitMode_;
  // The mine layer flying alone takes 60 hits' worth of points; in a wedge it keeps the 1 set
  // above.
  if (imageSetId == mineLayerImage && blitMode_ != 3) hitPoints = 60;
}

AirEnemy::~AirEnemy() = default;

bool AirEnemy::update() {
  age = static_cast<uint16_t>(age + 1);

  // The age test keeps a craft created far outside the margin alive long enough to fly in.
  if (age >= minimumAge &&
      outsidePlayfield(x, y, width / 2 + offScreenMargin, height / 2 + offScreenMargin))
    state = SpriteState::Remove;

  if (state == AirEnemyState::Homing) {
    int a = aimAngle(x, y), c = direction;
    // Lifting a by a full turn makes a - c the turn from the heading up to the target. With c =
    // 350 and a = 10, a becomes 370, which is below 525, so the heading goes to 352. From 175 to
    // 185 the target lies behind and the heading is kept.
    if (a < c) a += 360;
    if (a > c + 185)
      direction = wrapAngle(c - 2);
    else if (a < c + 175)
      direction = wrapAngle(c + 2);
  }

  if (imageId == mineLayerImage) {
    if (blitMode == 3) {
      // Fires at age 31 and then once in 32 updates.
      if ((age & 31) == 31) {
        spinAngle = aimAngle(x, y);
        fireBlink(*this, 12, spinAngle, -4);
      }
    } else if ((age & 7) == 0 && x >= 0 && x <= 240) {
      addToList(DisplayList::BigCraft, newMine(x, y, 1, 90, 86));
    }
  }

  return Sprite::update();
}

void AirEnemy::onEvent(Sprite*, int) {
  explodeBefore(*this);
  state = SpriteState::Remove;
  scoreCounter = static_cast<uint16_t>(scoreCounter + 2);
  chainGauge = static_cast<uint16_t>(chainGauge + 10);
  if (parent) parent->onEvent(this, SpriteEvent::Destroyed);

  if (imageId == mineLayerImage) {
    // Three parting shots, one at the ship and one 10 degrees to either side.
    spinAngle = aimAngle(x, y);
    fireBlink(*this, 8, spinAngle, -4);
    fireBlink(*this, 8, wrapAngle(spinAngle + 10), -4);
    fireBlink(*this, 8, wrapAngle(spinAngle - 10), -4);
  }
  if (difficulty == 2 && (imageId == 10 || imageId == 11)) {
    spinAngle = aimAngle(x, y);
    fireBlink(*this, 8, spinAngle, -6);
  }
}

Sprite* createAirEnemy(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                       uint16_t blitMode) {
  return new (std::nothrow) AirEnemy(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(speed),
                                     direction, scriptId, imageSetId, static_cast<int16_t>(blitMode));
}
