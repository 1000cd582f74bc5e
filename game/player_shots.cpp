/*
 * Moves the ship's straight shots and builds them on request. Three of the four constructors
 * derive hit points and looks from a strength or grade. Each update first runs the shared step,
 * which marks a shot that has left the screen for removal or else tests it for a hit, and then
 * always hands on to Sprite::update, so the base also runs for a shot just marked.
 */
#include "game/player_shots.h"

#include <new>

#include "engine/scene.h"
#include "engine/sound.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/explosions.h"

namespace shot_common {

// The margin is the sprite's own size, and the comparisons are strict: with a height of 16, y =
// -16 still counts as on screen and y = -17 does not.
bool offScreen(const Sprite& s, bool topOnly) {
  const int h = s.height, w = s.width;
  if (s.y < -h) return true;
  if (topOnly) return false;
  return s.y > 320 + h || s.x < -w || s.x > 240 + w;
}

bool strike(Sprite& s) {
  // Without a current scene or a root there is nothing to hit, so this counts as a miss and the
  // shot flies on.
  if (!currentScene || !currentScene->root || !currentScene->root->collide(&s)) return false;
  // A failed allocation costs only the spark; the sound and the removal below still happen.
  if (Sprite* spark = new (std::nothrow) HitSpark(s.x, s.y, 0, 0, 0, 23)) {
    // The spark needs the list the shot hangs in. A shot without a parent has none, so the spark
    // is still owned here and must be deleted.
    if (s.parent)
      s.insertBefore(spark);
    else
      delete spark;
  }
  playSound(2, 0);
  s.state = SpriteState::Remove;
  return true;
}

// The shared step of every straight shot.
void step(Sprite& s, bool topOnly) {
  if (offScreen(s, topOnly))
    s.state = SpriteState::Remove;
  else
    strike(s);
}

}  // namespace shot_common

// ---- PlayerShot -----------------------------------------------------------------------

PlayerShot::PlayerShot(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                       uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId) {
  collisionLayer = CollisionLayer::PlayerShot;
  hitPoints = 1;
}
PlayerShot::~PlayerShot() = default;
bool PlayerShot::update() {
  // This shot takes its direction from the caller and can leave by any edge, so all four are
  // tested. The other classes are launched at 270 and test only the top.
  shot_common::step(*this, false);
  return Sprite::update();
}
// Sender and code are ignored: any event removes the shot, and hitPoints is not counted down here.
void PlayerShot::onEvent(Sprite*, int) { state = SpriteState::Remove; }

// ---- PowerShot ------------------------------------------------------------------------

PowerShot::PowerShot(int16_t x_, int16_t y_, int16_t speed_, uint16_t strength_, uint16_t scriptId,
                     uint16_t imageSetId)
    : Sprite(x_, y_, speed_, 270, scriptId, imageSetId), strength(strength_) {
  collisionLayer = CollisionLayer::PlayerShot;
  // Half the strength, rounded up: strengths 3 and 4 both give 2, and strength 0 gives 0.
  hitPoints = static_cast<uint16_t>((strength + 1) / 2);
  growW = static_cast<int16_t>(2 * strength);
  growH = static_cast<int16_t>(4 * strength);
}
PowerShot::~PowerShot() = default;
bool PowerShot::update() {
  shot_common::step(*this, true);
  return Sprite::update();
}
void PowerShot::onEvent(Sprite*, int) { state = SpriteState::Remove; }

// ---- FlashShot ------------------------------------------------------------------------

FlashShot::FlashShot(int16_t x_, int16_t y_, int16_t speed_, uint16_t strength_, uint16_t scriptId,
                     uint16_t imageSetId)
    : Sprite(x_, y_, speed_, 270, scriptId, imageSetId), strength(strength_) {
  collisionLayer = CollisionLayer::PlayerShot;
  hitPoints = strength;
  // Growth is zero at strength 4 and negative below it: strength 3 gives -2 and -4, strength 8
  // gives 8 and 16. The sum is done in int, so the unsigned strength does not wrap.
  growW = static_cast<int16_t>(2 * strength - 8);
  growH = static_cast<int16_t>(4 * strength - 16);
  blitMode = 5;
}
FlashShot::~FlashShot() = default;
bool FlashShot::update() {
  // The lowest bit of the scene time picks the value, so it alternates between -1 (0xFFFF as
  // int16_t) and 0 from one time value to the next.
  blitParam = static_cast<int16_t>((sceneTime() & 1) ? 0xFFFF : 0);
  shot_common::step(*this, true);
  return Sprite::update();
}
void FlashShot::onEvent(Sprite*, int) { state = SpriteState::Remove; }

// ---- GradeShot ------------------------------------------------------------------------

GradeShot::GradeShot(int16_t x_, int16_t y_, int16_t speed_, uint16_t grade_, uint16_t scriptId,
                     uint16_t imageSetId)
    : Sprite(x_, y_, speed_, 270, scriptId, imageSetId), grade(grade_) {
  collisionLayer = CollisionLayer::PlayerShot;
  // One more than the grade, so grade 0 still has a hit point; the grade itself picks the frame.
  hitPoints = static_cast<uint16_t>(grade + 1);
  frame = grade;
}
GradeShot::~GradeShot() = default;
bool GradeShot::update() {
  shot_common::step(*this, true);
  return Sprite::update();
}
void GradeShot::onEvent(Sprite*, int) { state = SpriteState::Remove; }

// ---- factories ------------------------------------------------------------------------

Sprite* createPlayerShot(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                         uint16_t) {
  // Null when memory runs out. Coordinates and speed are narrowed to 16 bits, so callers must keep
  // them in that range.
  return new (std::nothrow) PlayerShot(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                       static_cast<int16_t>(speed), direction, scriptId, imageSetId);
}
Sprite* createPowerShot(int x, int y, int speed, uint16_t strength, uint16_t scriptId, uint16_t imageSetId,
                        uint16_t extra) {
  auto* s = new (std::nothrow) PowerShot(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                         static_cast<int16_t>(speed), strength, scriptId, imageSetId);
  // Only the low byte of extra is used, 0x0112 giving 0x12; the other three factories ignore the
  // argument.
  if (s) s->blitFlags = static_cast<uint8_t>(extra & 0xFF);
  return s;
}
Sprite* createFlashShot(int x, int y, int speed, uint16_t strength, uint16_t scriptId, uint16_t imageSetId,
                        uint16_t) {
  return new (std::nothrow) FlashShot(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                      static_cast<int16_t>(speed), strength, scriptId, imageSetId);
}
Sprite* createGradeShot(int x, int y, int speed, uint16_t grade, uint16_t scriptId, uint16_t imageSetId,
                        uint16_t) {
  return new (std::nothrow) GradeShot(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                      static_cast<int16_t>(speed), grade, scriptId, imageSetId);
}
