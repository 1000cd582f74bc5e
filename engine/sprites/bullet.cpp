/*
 * Moves, tints and retires the engine's projectiles. The three bullets settle their own state
 * first (off-screen removal, tint, spin) and then return the result of Sprite::update, so a
 * removal mark is already set when the base runs. Beam leaves the base update out and keeps only a
 * heading and a slide, from which draw rebuilds the ray. Burst fires its ring in the constructor
 * and afterwards only watches it. Sprites here end by a change of state, not by deleting
 * themselves.
 */
#include "engine/sprites/bullet.h"

#include <new>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/surface.h"

namespace {

constexpr uint16_t flashTint = 0xFE59;

// Without a scene the time reads 0, a multiple of eight, so bulletStep keeps the tint on.
uint16_t sceneTime() { return currentScene ? currentScene->time : 0; }

// An event that names a sender is ignored; only the senderless one ends the sprite.
void removeWhenOutOfHitPoints(Sprite& s, Sprite* sender, int code) {
  if (!sender && code == SpriteEvent::OutOfHitPoints) s.state = SpriteState::Remove;
}

// Grace, off-screen test and the every-eighth-frame tint shared by Bullet and SpinBullet.
void bulletStep(Sprite& s, uint16_t& graceFrames) {
  // The countdown comes before the test: a grace of 3 skips the test on two updates and makes it
  // on the third, so 1 acts like 0.
  if (graceFrames > 0) --graceFrames;
  if (graceFrames == 0 && offScreen(s)) s.state = SpriteState::Remove;
  s.blitParam = static_cast<int16_t>(sceneTime() % 8 == 0 ? flashTint : 0);
}

}  // namespace

bool offScreen(const Sprite& s) {
  // Without a render target there is no screen to leave.
  if (!renderTarget) return false;
  const int hw = s.width / 2, hh = s.height / 2;
  // Halves are rounded down: a width of 7 reaches 3 to each side. clip reports true when nothing
  // of the box is left.
  Rect box = Rect::make(s.x - hw, s.y - hh, s.x + hw, s.y + hh);
  return box.clip(renderTarget->clip);
}

// ---- Bullet ----------------------------------------------------------------------

Bullet::Bullet(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId, uint16_t imageSetId,
               uint16_t strength, uint16_t extra_)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId), extra(extra_) {
  collisionLayer = CollisionLayer::EnemyShot;
  hitPoints = strength;
}

Bullet::~Bullet() = default;

bool Bullet::update() {
  bulletStep(*this, graceFrames);
  return Sprite::update();
}

void Bullet::onEvent(Sprite* sender, int code) { removeWhenOutOfHitPoints(*this, sender, code); }

// ---- SpinBullet ------------------------------------------------------------------

SpinBullet::SpinBullet(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                       uint16_t imageSetId, uint16_t strength, uint16_t spinStep_)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId), spinStep(spinStep_) {
  collisionLayer = CollisionLayer::EnemyShot;
  hitPoints = strength;
  spinFlag = 1;
}

SpinBullet::~SpinBullet() = default;

bool SpinBullet::update() {
  // One subtraction is enough for steps up to 360; createSpinBullet passes at most 255, so 359 +
  // 255 = 614 becomes 254.
  spinAngle = static_cast<uint16_t>(spinAngle + spinStep);
  if (spinAngle >= 360) spinAngle = static_cast<uint16_t>(spinAngle - 360);
  bulletStep(*this, graceFrames);
  return Sprite::update();
}

void SpinBullet::onEvent(Sprite* sender, int code) { removeWhenOutOfHitPoints(*this, sender, code); }

// ---- BlinkBullet -----------------------------------------------------------------

BlinkBullet::BlinkBullet(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                         uint16_t imageSetId, uint16_t strength, uint16_t extra_)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId), extra(extra_) {
  collisionLayer = CollisionLayer::EnemyShot;
  hitPoints = strength;
}

BlinkBullet::~BlinkBullet() = default;

bool BlinkBullet::update() {
  // There is no grace here: a blinking bullet created outside the screen is marked on its first
  // update.
  if (offScreen(*this)) state = SpriteState::Remove;
  const uint16_t c = blinkCount;
  // White on counts 0, 1, 3, 7, 11 and so on: two frames at the start, then one in four.
  const bool white = c <= 1 || static_cast<uint16_t>(c + 1) % 4 == 0;
  blitParam = static_cast<int16_t>(white ? 0xFFFF : 0);
  blinkCount = static_cast<uint16_t>(c + 1);
  return Sprite::update();
}

void BlinkBullet::onEvent(Sprite* sender, int code) { removeWhenOutOfHitPoints(*this, sender, code); }

// ---- Beam ------------------------------------------------------------------------

Beam::Beam(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId, uint16_t imageSetId,
           uint16_t value_)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId), value(value_) {}

Beam::~Beam() = default;

bool Beam::update() {
  direction = static_cast<uint16_t>(direction + 5);
  if (direction >= 360) direction = static_cast<uint16_t>(direction - 360);
  phase = static_cast<int16_t>(phase + 5);
  // The slide restarts once it has covered one spacing: at width 16 the spacing is 12, so phase
  // runs 0, 5, 10, 0.
  if (phase >= static_cast<int>(width) - 4) phase = 0;
  return true;
}

void Beam::draw() {
  // Segments are width - 4 half pixels apart: no spacing at all would never
  // reach the edge, and more than the step table holds has no step to take.
  if (width <= 4 || width > 67) return;
  if (!imageSet || !renderTarget) return;
  uint8_t flags = 0;
  Surface* f = imageSet->frameFor(direction, flags);
  if (!f || !f->pixels) return;
  const int16_t hw = static_cast<int16_t>(f->width / 2), hh = static_cast<int16_t>(f->height / 2);
  auto segment = [&](int16_t px, int16_t py) {
    blit(*renderTarget, *f, static_cast<int16_t>(px - hw), static_cast<int16_t>(py - hh), nullptr,
         BlitMode::KeyedCopy, 0, flags);
  };
  segment(x, y);
  int16_t stepPhase_ = 0, dx = 0, dy = 0;
  // The first step covers only the slide, later ones a full spacing, both in half pixels: width 16
  // puts the copies 6 pixels apart, so they overlap. stepPhase_ runs through the whole chain and
  // must not be reset between steps.
  polarStep(stepPhase_, direction, phase, dx, dy);
  int16_t px = static_cast<int16_t>(x + dx), py = static_cast<int16_t>(y + dy);
  const int spacing = width - 4;
  for (;;) {
    Rect box = Rect::make(px, py, px + width, py + height);
    if (box.clip(renderTarget->clip)) break;
    segment(px, py);
    polarStep(stepPhase_, direction, spacing, dx, dy);
    px = static_cast<int16_t>(px + dx);
    py = static_cast<int16_t>(py + dy);
  }
}

void Beam::onEvent(Sprite* sender, int code) { removeWhenOutOfHitPoints(*this, sender, code); }

// ---- Burst -----------------------------------------------------------------------

Burst::Burst(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId, uint16_t imageSetId,
             uint16_t spawnScriptId)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId) {
  // An unknown id leaves the ring empty, so the first update marks the burst for removal.
  const MotionScript* spawn = getMotionScript(spawnScriptId);
  if (!spawn) return;
  int kind = 0, a = 0, b = 0, c = 0, childSpeed = 0;
  for (int64_t at = 0;;) {
    auto word = [&](int i) { return static_cast<int>(spawn->at(at + i)); };
    // The words have the numbers and lengths of SetShot, SetShotSpeed and Fan in EmitterOp, but
    // operands are taken literally, not through valueOrReg. Any other word leaves the switch and
    // reaches the break that ends the program.
    switch (word(0)) {
      case 100:
        kind = static_cast<uint16_t>(word(1));
        a = word(2);
        b = word(3);
        c = word(4);
        at += 5;
        continue;
      case 103:
        childSpeed = word(1);
        at += 2;
        continue;
      case 105: {
        const int n = word(1), step = word(2);
        // With direction 300, count 4, step 90 and offset 0 the children head for 300, 30, 120 and
        // 210. The single fold holds the range for steps from -360 to 360.
        int angle = foldAngleOnce(direction + word(3));
        for (int i = 0; i < n; ++i) {
          if (Sprite* child = spawnObject(kind, x, y, childSpeed, angle, a, c, b)) addChildFront(child);
          angle = foldAngleOnce(angle + step);
        }
        at += 4;
        continue;
      }
      default:
        break;
    }
    break;
  }
  // The spawn program was read through its own cursor; pc belongs to the sprite's own program,
  // which starts at word 0.
  pc = 0;
}

Burst::~Burst() = default;

bool Burst::update() {
  // Tested before the base update, so children that leave during that call are noticed one update
  // later.
  if (!firstChild) state = SpriteState::Remove;
  return Sprite::update();
}

// ---- factories -------------------------------------------------------------------

Sprite* createBullet(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                     uint16_t p5) {
  return new (std::nothrow) Bullet(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(speed),
                                   direction, scriptId, imageSetId, p5 & 0xFF, p5 >> 8);
}

Sprite* createBlinkBullet(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                          uint16_t p5) {
  return new (std::nothrow) BlinkBullet(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                        static_cast<int16_t>(speed), direction, scriptId, imageSetId, p5 & 0xFF,
                                        p5 >> 8);
}

Sprite* createSpinBullet(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                         uint16_t p5) {
  // The high byte is the turn per frame: 0x2803 gives strength 3 and 40 degrees, a full turn in 9
  // updates.
  return new (std::nothrow) SpinBullet(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                       static_cast<int16_t>(speed), direction, scriptId, imageSetId, p5 & 0xFF,
                                       p5 >> 8);
}

Sprite* createBeam(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                   uint16_t p5) {
  return new (std::nothrow) Beam(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(speed),
                                 direction, scriptId, imageSetId, p5);
}

Sprite* createBurst(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                    uint16_t p5) {
  return new (std::nothrow) Burst(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(speed),
                                  direction, scriptId, imageSetId, p5);
}
