/*
 * Builds and steers three ground targets on top of AirEnemy. The factories return null when
 * allocation fails. update sets looks and fires, then hands on to AirEnemy::update; the fortress
 * runs on its own counter and uses its collision layer as the switch that lets it fire, while the
 * glow tank keeps to scene time. The onEvent handlers add blasts, craters, score or an item to
 * what AirEnemy::onEvent does.
 */
#include "game/enemies/fortresses.h"

#include <new>

#include "engine/blitter.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sprites/glows.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/turrets.h"
#include "game/game_state.h"
#include "game/item_objects.h"

namespace {

// Rings 0-18 ramped from alpha 200 to 0 in white, drawn on rings 0-8; then
// both bounds move out one ring a frame for eight frames, and it is gone.
constexpr int16_t exhaustWords[] = {GlowOp::SetRange, 0,   18, GlowOp::AlphaEnds, 200, 0, GlowOp::AlphaRamp,
                                    GlowOp::SetColours, -1, GlowOp::SetRange, 0, 8, MotionOp::SetReg, 0, 8,
                                    GlowOp::ShiftRange, 1, MotionOp::Yield, MotionOp::Loop, 0, 15,
                                    MotionOp::Destroy};

constexpr uint16_t glowRings = 18;
constexpr int blinkKind = 1, blinkImage = 4;
constexpr int speedUpProgram = 28, slowDownProgram = 29, pulseProgram = 30;

// A glow with the exhaust program at the head of display list 2.
void puffExhaust(int16_t x, int16_t y) {
  // Looked up before anything is allocated, so a missing scene or list leaves no glow without an
  // owner.
  Sprite* list = currentScene ? currentScene->layer(2) : nullptr;
  if (!list) return;
  auto* glow = new (std::nothrow) RadialGlow(x, y, glowRings, 0);
  if (!glow) return;
  glow->setScript(&heavy_programs::exhaust);
  list->addChildFront(glow);
}

Sprite* blink(int fx, int fy, int speed, int angle, int program, int blitMode) {
  return fireShot(DisplayList::GroundShots, blinkKind, fx, fy, speed, angle, program, blinkImage, 0x502, blitMode,
                  -4);
}

void explodeAt(Sprite& self, int dx, int dy, int speed, int direction) {
  if (Sprite* e = spawnObject(22, self.x + dx, self.y + dy, speed, direction, 0, 46, 0)) self.insertBefore(e);
}

}  // namespace

namespace heavy_programs {
// The second value counts words, not bytes. The header's extern declaration gives this const
// external linkage; without it the name would be local to this file.
const MotionScript exhaust{exhaustWords, sizeof exhaustWords / sizeof exhaustWords[0]};
}  // namespace heavy_programs

// ---- GroundFortress ------------------------------------------------------------------

GroundFortress::GroundFortress(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                               uint16_t imageSetId, uint16_t twin_)
    : AirEnemy(x_, y_, speed_, direction_, scriptId, imageSetId, 0), twin(twin_) {
  hitPoints = twin_ ? 140 : 80;
  collisionLayer = CollisionLayer::Inert;
}

bool GroundFortress::update() {
  // o is the count before this step and n the count after it, 0 and 1 on the first call. Speed is
  // therefore forced to 0 on each call from the 602nd, whatever a program sets in between.
  const uint16_t o = counter;
  counter = static_cast<uint16_t>(o + 1);
  const uint16_t n = counter;
  if (o > driftFrames) speed = 0;

  const int wide = twin ? 20 : 0;
  // Size follows n >> 4, so it changes once in 16 frames: the width and height offsets are -8 and
  // -24 at n = 1 and -1 and -3 at n = 127, with 20 more width for a twin. blitParam falls by 2 a
  // frame, from 253 to 1.
  if (n < landingFrame) {
    blitMode = BlitMode::KeyedAlpha;
    blitParam = static_cast<int16_t>(255 - 2 * n);
    growW = static_cast<int16_t>(wide + (n >> 4) - 8);
    growH = static_cast<int16_t>(3 * ((n >> 4) - 8));
  } else if (n == landingFrame) {
    // Clears what the rise left behind, or the last fade and the height offset of -3 would stay.
    // The Ground layer opens the firing block below on this same frame.
    blitMode = 0;
    collisionLayer = CollisionLayer::Ground;
    blitParam = 0;
    growH = 0;
    growW = static_cast<int16_t>(wide);
  } else if ((n & 3) == 1) {
    puffExhaust(x, static_cast<int16_t>(y + height / 2 - 5));
  }

  // An equality test, so this runs on a single frame. On a landed fortress the values last,
  // because the branches above no longer write them, and the Inert layer keeps the firing block
  // shut.
  if (sceneTime() == sinkTime) {
    blitParam = 16;
    collisionLayer = CollisionLayer::Inert;
    blitMode = BlitMode::KeyedAlpha;
    growH = -3;
    growW = static_cast<int16_t>(twin ? 15 : -1);
    return AirEnemy::update();
  }

  if (collisionLayer == CollisionLayer::Ground) {
    const int cycle = n & 127;
    if (twin) {
      // Ten pairs, on odd cycle values 1 to 19. Speed climbs from 6 to 10; turn is 1 or 3 degrees,
      // added on the left and taken off on the right, so the streams miss the exact aim by
      // opposite amounts.
      if ((n & 1) && cycle <= 20) {
        const int speedNow = ((n >> 2) & 31) + 6, turn = n & 3;
        blink(x - 5, y, speedNow, aimAngle(static_cast<int16_t>(x - 5), y) + turn, pulseProgram, 0);
        blink(x + 5, y, speedNow, aimAngle(static_cast<int16_t>(x + 5), y) - turn, pulseProgram, 0);
      }
      if (cycle == 64) {
        const int aim = aimAngle(x, y);
        // Five groups of three round one aim: k = 0 gives -63, -61 and -59 degrees, k = 2 gives
        // -3, -1 and 1, k = 4 gives 57, 59 and 61.
        for (int k = 0; k < 5; ++k)
          for (int j = 0; j < 3; ++j)
            blink(x, y, 9, aim - 63 + 30 * k + 2 * j, speedUpProgram, BlitMode::SwapRedBlue);
      }
    } else {
      // Eight shots, on odd cycle values 1 to 15, each aimed afresh, with speed rising from 4 to
      // 7.
      if ((n & 1) && cycle <= 16) blink(x, y, ((n >> 2) & 31) + 4, aimAngle(x, y), pulseProgram, 0);
      if (cycle == 64)
        for (int i = 0; i < 10; ++i) blink(x, y, 8, 36 * i, slowDownProgram, BlitMode::SwapRedBlue);
    }
  }
  return AirEnemy::update();
}

void GroundFortress::onEvent(Sprite* sender, int code) {
  // Heading 90 is down the screen and 270 up, so each blast moves away from the centre on its own
  // side; the twin's lean 10 degrees out towards the corners.
  if (twin) {
    explodeAt(*this, -3, -3, 4, 260);
    explodeAt(*this, -3, 3, 4, 100);
    explodeAt(*this, 3, -3, 4, 280);
    explodeAt(*this, 3, 3, 4, 80);
  } else {
    explodeAt(*this, 0, -5, 3, 270);
    explodeAt(*this, 0, 5, 3, 90);
  }
  scoreCounter = static_cast<uint16_t>(scoreCounter + (twin ? 30 : 15));
  AirEnemy::onEvent(sender, code);
  dropItem(0, this);
}

// ---- TurretCarrier -------------------------------------------------------------------

TurretCarrier::TurretCarrier(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                             uint16_t imageSetId, uint16_t variant)
    : AirEnemy(x_, y_, speed_, direction_, scriptId, imageSetId, 0) {
  collisionLayer = CollisionLayer::Ground;
  hitPoints = 2;
  if (variant == 2) {
    growW = growH = 8;
    blitMode = BlitMode::SwapRedGreen;
    hitPoints = 25;
  }
  // The gun gets the same variant number. If this allocation fails the carrier drives on unarmed.
  if (auto* gun = new (std::nothrow) GunTurret(x_, y_, 26, variant)) addChildBack(gun);
}

void TurretCarrier::onEvent(Sprite* sender, int code) {
  AirEnemy::onEvent(sender, code);
  addCraterPair(x, y, 0, DisplayList::GroundGroup, DisplayList::GroundMap);
}

// ---- GlowTank ------------------------------------------------------------------------

GlowTank::GlowTank(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                   uint16_t imageSetId)
    : AirEnemy(x_, y_, speed_, direction_, scriptId, imageSetId, 0) {
  collisionLayer = CollisionLayer::Ground;
  hitPoints = 12;
}

// Timed by the scene, so tanks on screen together puff and fire on the same frames. A firing
// frame, 1 past a multiple of 32, is also a puffing frame, 1 past a multiple of 4.
bool GlowTank::update() {
  const uint16_t time = sceneTime();
  if ((time & 3) == 1) puffExhaust(x, y);
  if ((time & 31) == 1) {
    const int aim = aimAngle(x, y);
    blink(x, y, 9, aim, 0, BlitMode::RotateChannelsBack);
    blink(x, y, 11, aim, 0, BlitMode::RotateChannelsBack);
  }
  return AirEnemy::update();
}

void GlowTank::onEvent(Sprite* sender, int code) {
  AirEnemy::onEvent(sender, code);
  scoreCounter = static_cast<uint16_t>(scoreCounter + 3);
}

// ---- factories -----------------------------------------------------------------------

Sprite* createGroundFortress(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                             uint16_t twin) {
  // Callers get a fortress whose counter is already 1, or null when allocation failed or the first
  // step ended it.
  auto* f = new (std::nothrow) GroundFortress(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                              static_cast<int16_t>(speed), direction, scriptId, imageSetId, twin);
  // Its first step runs at once, so it is already shrunk and faded when first
  // drawn. Run here rather than in the constructor: a program may end it.
  if (f && !f->update()) return nullptr;
  return f;
}

Sprite* createTurretCarrier(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                            uint16_t variant) {
  return new (std::nothrow) TurretCarrier(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                          static_cast<int16_t>(speed), direction, scriptId, imageSetId, variant);
}

Sprite* createGlowTank(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                       uint16_t) {
  return new (std::nothrow) GlowTank(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(speed),
                                     direction, scriptId, imageSetId);
}
