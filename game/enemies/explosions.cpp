/*
 * Builds and runs the short-lived effects of combat, from explosions to the gems that bullets turn
 * into. spawnExplosion and the create functions return unattached sprites that the caller must
 * link, while emitters and blasts link their own particles as they update. The update methods
 * count age or frames, set the state to Remove when the effect is over, and then hand on to
 * Sprite::update. The CarryOver counters are shared by all instances: they limit repeated sounds
 * and rotate image sets and headings from one effect to the next. sweepIntoGem retires a bullet
 * and leaves a ScoreGem, which later pays the PlayerShip it reaches.
 */
#include "game/enemies/explosions.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/blitter.h"
#include "engine/draw.h"
#include "engine/image_set.h"
#include "engine/math_tables.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/sprites/glows.h"
#include "engine/surface.h"
#include "game/enemies/enemy_common.h"
#include "game/game_random.h"
#include "game/player.h"

CarryOver<uint16_t> explosionSoundTime{0};
CarryOver<uint16_t> explosionFrameCounter{0};
CarryOver<uint16_t> burstFrameCounter{0};
CarryOver<uint16_t> burstAngle{0};
CarryOver<uint16_t> gemSoundTime{0};

namespace {

constexpr int explosionSound = 1;
constexpr int gemSound = 8;

// Nine frames slowing by 1, then the trail shortens and is deleted.
constexpr int16_t trailWords[] = {6, 0, 9, 2, 4, -1, 8, 0, 3, 201, 1};
const MotionScript trailProgram{trailWords, sizeof trailWords / sizeof trailWords[0]};
// Frames 0-17, two updates each, then Destroy.
constexpr int16_t burstParticleWords[] = {6, 0, 18, 6, 1, 0, 16, 10001, 5, 2, 7, 1, 1, 8, 0, 6, 1};
const MotionScript burstParticleProgram{burstParticleWords, sizeof burstParticleWords / sizeof burstParticleWords[0]};

// Without an image set the count is 0, so FlamePuff and Debris are removed at their first
// animation step.
int frameCount(const Sprite& s) { return s.imageSet ? s.imageSet->count : 0; }

// Debris jitter: +1, -1 or 0 from the low five bits.
int jitter(int r) {
  // Of the 32 values, 21-31 give +1, 11-20 give -1 and 0-10 give 0.
  r &= 31;
  return r > 20 ? 1 : r > 10 ? -1 : 0;
}

}  // namespace

// ---- the standard explosion ------------------------------------------------------

Sprite* spawnExplosion(int x, int y, int speed, uint16_t direction, uint16_t noRing, uint16_t imageBase,
                       uint16_t size) {
  const uint16_t now = sceneTime();
  // Explosions outside these bounds are silent, and several at the same scene time share one
  // sound. The upper bound of -30 lets one just above the screen be heard.
  if (x > 0 && x < 240 && y > -30 && y < 320 && explosionSoundTime != now) {
    playSound(explosionSound, 0);
    explosionSoundTime = now;
  }
  // Advances before use: from 0, successive explosions with base 46 take sets 47, 48 and 46.
  explosionFrameCounter = static_cast<uint16_t>(explosionFrameCounter + 1 == 3 ? 0 : explosionFrameCounter + 1);

  auto* e = new (std::nothrow) Sprite(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(speed),
                                      direction, 0, static_cast<uint16_t>(imageBase + explosionFrameCounter));
  if (!e) return nullptr;
  e->growW = e->growH = static_cast<int16_t>(size);
  e->setScript(&explosionProgram);
  if (noRing == 0)
    if (auto* ring = new (std::nothrow) ShockRing(e->x, e->y)) e->addChildFront(ring);

  // Three trails 120 degrees apart or four 90 apart, each turned by a further 0-15 degrees. The
  // largest heading is 270 + 15 = 285, so no wrapping is needed.
  const int n = 3 + (gameRand() & 1);
  const int step = n == 3 ? 120 : 90;
  int a = 0;
  for (int i = 0; i < n; ++i, a += step) {
    // Both numbers are drawn before the allocation, so a failed trail does not shift the random
    // sequence for what follows.
    const int r1 = gameRand();
    const int r2 = gameRand();
    if (auto* t = new (std::nothrow)
            Trail(e->x, e->y, static_cast<int16_t>(10 + (r2 & 3)), static_cast<uint16_t>(a + (r1 & 15)), 0, 18)) {
      t->setScript(&trailProgram);
      e->addChildFront(t);
    }
  }
  return e;
}

// ---- ShockRing ---------------------------------------------------------------------

ShockRing::ShockRing(int16_t x_, int16_t y_) : Sprite(x_, y_, 0, 0, 0, 0) {}

bool ShockRing::update() {
  age = static_cast<uint16_t>(age + 1);
  if (age == 16) state = SpriteState::Remove;
  // The step shrinks with age: 3 a frame for ages 1-4, 2 for 5-8, 1 for 9-12, then 0, so the
  // radius settles at 24.
  if (age < 16) radius = static_cast<uint8_t>(radius + ((16 - age) >> 2));
  return Sprite::update();
}

void ShockRing::draw() {
  if (age > 16 || !renderTarget) return;
  uint16_t colours[256] = {};
  // The band is six pixels wide and brightens outward by 4 a pixel. Pixels whose level has dropped
  // to 0 or less are always the innermost ones, so moving first outward skips them: at age 14 the
  // levels run -4, 0, 4, 8, 12, 16 and the ring starts at radius + 2.
  int first = radius;
  int level = 80 - 6 * age;
  for (int i = 0; i < 6; ++i, level += 4) {
    if (level > 0) {
      // Packs the level as a grey with 5, 6 and 5 bits: level 80 gives red and blue 10, green 20.
      const uint16_t rb = static_cast<uint16_t>(level >> 3), g = static_cast<uint16_t>(level >> 2);
      colours[radius + i] = static_cast<uint16_t>(rb << 11 | g << 5 | rb);
    } else {
      ++first;
    }
  }
  drawRing(*renderTarget, x, y, static_cast<uint8_t>(first), static_cast<uint8_t>(radius + 6), nullptr, colours,
           BlitMode::Additive);
}

// ---- BigExplosion ------------------------------------------------------------------

BigExplosion::BigExplosion(int16_t x_, int16_t y_) : Sprite(x_, y_, 0, 0, 0, 0) { playSound(explosionSound, 0); }

bool BigExplosion::update() {
  age = static_cast<uint16_t>(age + 1);
  if (age == 120) state = SpriteState::Remove;
  // Passes at ages 1, 5, 9, 13, 17 and 21, making six bursts of nine particles. Nine steps of 40
  // degrees close a full circle, so burstAngle ends each burst where it began and the bursts share
  // the same headings.
  if ((age & 3) == 1 && age < 23) {
    for (int i = 0; i < 9; ++i) {
      burstFrameCounter = static_cast<uint16_t>(burstFrameCounter + 1 == 3 ? 0 : burstFrameCounter + 1);
      burstAngle = static_cast<uint16_t>(burstAngle + 40);
      if (burstAngle >= 360) burstAngle = static_cast<uint16_t>(burstAngle - 360);
      // Later bursts fly faster: 0-1 at age 1, 2-3 at age 21.
      const int speed_ = (gameRand() & 1) + age / 8;
      auto* p = new (std::nothrow) Sprite(x, y, static_cast<int16_t>(speed_), burstAngle, 0,
                                          static_cast<uint16_t>(46 + burstFrameCounter));
      // Drawn before the null test, so a failed allocation uses up as many random numbers as a
      // successful one.
      const int grow = gameRand() & 7;
      if (!p) continue;
      p->growW = p->growH = static_cast<int16_t>(grow);
      p->setScript(&burstParticleProgram);
      addChildFront(p);
    }
  }
  return Sprite::update();
}

void BigExplosion::draw() {
  Sprite::draw();
  if (!renderTarget) return;
  // L is the outer edge of a white wave. It grows by 1 a frame up to 70 at age 50, then by 2, and
  // the two formulas meet there without a jump.
  const int L = age + 20 > 70 ? 2 * age - 30 : age + 20;
  uint8_t alphas[79];
  uint16_t colours[79];
  for (int i = 0; i < 79; ++i) {
    // Alpha is 247 just inside the edge and loses 8 a pixel inward, reaching 0 after 32 pixels.
    // Once L passes 79 the bright edge lies beyond the drawn disc and only the tail shows; at age
    // 70 L is 110 and nothing is left.
    alphas[i] = static_cast<uint8_t>(i < L ? std::max(0, 255 - 8 * (L - i)) : 0);
    colours[i] = 0xFFFF;
  }
  drawRing(*renderTarget, x, y, 0, 79, alphas, colours, BlitMode::Alpha);
}

// ---- FlamePuff ---------------------------------------------------------------------

FlamePuff::FlamePuff(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                     uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId) {
  blitMode = BlitMode::Additive;
  hitPoints = 2;
  collisionLayer = CollisionLayer::EnemyShot;
}

bool FlamePuff::update() {
  // Stepping on scene time rather than an own counter makes all puffs change frame together.
  if ((sceneTime() & 3) == 0) {
    frame = static_cast<uint16_t>(frame + 1);
    // Past the last frame there is nothing left to show.
    if (frame >= frameCount(*this)) state = SpriteState::Remove;
  }
  // Set from the frame rather than added to, so the growth is 0, 2, 4 and so on, whatever it was
  // before.
  growW = growH = static_cast<int16_t>(2 * frame);
  // Speed goes on falling below zero; the stop at -1000 keeps it from running down until the
  // 16-bit value wraps.
  if (speed > -1000) speed = static_cast<int16_t>(speed - 1);
  return Sprite::update();
}

// ---- SmokeEmitter ------------------------------------------------------------------

SmokeEmitter::SmokeEmitter(int16_t x_, int16_t y_) : Sprite(x_, y_, 0, 0, 0, 0) {}

bool SmokeEmitter::update() {
  if (y > 450) state = SpriteState::Remove;
  pc += 1;
  if (pc >= 5) {
    pc = 0;
    int16_t px, py;
    // The smoke becomes a sibling in the same group, which shifts its children by the anchor's
    // projection. Taking the shift off first avoids applying it twice: x = 100 with px = 30 is
    // stored as 70.
    anchorOffset(parent, px, py);
    if (auto* d = new (std::nothrow)
            Debris(static_cast<int16_t>(x - px), static_cast<int16_t>(y - py), 3, 0, 0, 22))
      insertAfter(d);
  }
  return Sprite::update();
}

// ---- Debris ------------------------------------------------------------------------

Debris::Debris(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
               uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId) {
  growW = growH = static_cast<int16_t>(gameRand() & 7);
}

bool Debris::update() {
  if ((sceneTime() & 3) == 0) {
    x = static_cast<int16_t>(x + jitter(gameRand()));
    y = static_cast<int16_t>(y + jitter(gameRand()));
    if (frame + 1 >= frameCount(*this))
      state = SpriteState::Remove;
    else
      frame = static_cast<uint16_t>(frame + 1);
  }
  // Measured from the centre of the playfield, so the debris drifts away from (120, 160), faster
  // the farther out it is.
  const int16_t dx = static_cast<int16_t>(x - 120), dy = static_cast<int16_t>(y - 160);
  // The remainder, with the halving below, keeps both table indexes at 127 or less.
  const int a = std::abs(static_cast<int>(dx)) % 256, b = std::abs(static_cast<int>(dy)) % 256;
  if (a < 128 && b < 128)
    speed = static_cast<int16_t>(distanceTable[b * 128 + a] >> 5);
  else
    speed = static_cast<int16_t>(distanceTable[(b >> 1) * 128 + (a >> 1)] >> 4);
  direction = wrapAngle(angleOf(dx, dy));
  if (y > 1000) state = SpriteState::Remove;
  return Sprite::update();
}

void Debris::draw() { drawSelf(); }

// ---- HitSpark ----------------------------------------------------------------------

HitSpark::HitSpark(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                   uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId) {
  blitMode = BlitMode::Additive;
  growW = growH = -2;
}

bool HitSpark::update() {
  // A frame lasts two scene ticks, and the spark goes at frame 5 whatever its image set holds.
  if (sceneTime() & 1) {
    frame = static_cast<uint16_t>(frame + 1);
    if (frame >= 5) state = SpriteState::Remove;
  }
  return Sprite::update();
}

// ---- ScoreGem ----------------------------------------------------------------------

ScoreGem::ScoreGem(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                   uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId) {}

bool ScoreGem::update() {
  Sprite* ship = currentScene ? currentScene->layer(DisplayList::Ship) : nullptr;
  int16_t dx = 0, dy = 0;
  // The largest value fails both range tests, so without a ship the gem just falls.
  uint32_t d2 = 0xFFFFFFFFu;  // no ship: as if far away
  if (ship) {
    dx = static_cast<int16_t>(ship->x - x);
    dy = static_cast<int16_t>(ship->y - y);
    // Each square fits an int, but the sum of two can reach 2147483648, so they are added as
    // unsigned.
    d2 = static_cast<uint32_t>(dx * dx) + static_cast<uint32_t>(dy * dy);
  }
  // The cap limits the fall below to 32 / 4 = 8 pixels a frame; for ages 1-3 the gem does not fall
  // at all.
  if (age < 32) age = static_cast<uint16_t>(age + 1);

  // Reaching the ship and dropping off the bottom both end the gem with a sound, but only contact
  // pays.
  if (d2 <= contactRange2 || y > 320) {
    state = SpriteState::Remove;
    const uint16_t now = sceneTime();
    // The absolute difference also lets the sound play when scene time has restarted below the
    // stored value, such as 3 after 5000.
    if (std::abs(static_cast<int>(now) - static_cast<int>(gemSoundTime)) > 2) {
      playSound(gemSound, 0);
      gemSoundTime = now;
    }
    if (d2 <= contactRange2)
      if (auto* player = dynamic_cast<PlayerShip*>(ship)) player->addItemScore(1);
  } else if (d2 > homingRange2) {
    y = static_cast<int16_t>(y + age / 4);
  } else {
    direction = wrapAngle(angleOf(dx, dy));
    // Starting from 0, the speed climbs by 2 a frame and stops at 18, since 16 still passes the
    // test.
    if (speed <= 16) speed = static_cast<int16_t>(speed + 2);
  }
  return Sprite::update();
}

void ScoreGem::draw() {
  if (!imageSet || !renderTarget) return;
  Surface* f = imageSet->frame(0);
  if (!f || !f->pixels) return;
  static constexpr int16_t pulse[4] = {0, 1, 2, 1};
  static constexpr uint16_t tint[4] = {0, 0xFC00, 0xFFFF, 0xFB00};
  const unsigned p = sceneTime() & 3;
  // The half-size runs 5, 6, 7, 6 over four ticks, so the gem throbs between 10 and 14 pixels
  // whatever the size of its picture.
  const int r = 5 + pulse[p];
  blitScaled(*renderTarget, *f, Rect::make(x - r, y - r, x + r, y + r), Rect::make(0, 0, f->width, f->height),
             BlitMode::KeyedCopy, tint[p], 0);
}

bool sweepIntoGem(Sprite& bullet) {
  if (bullet.swept) return false;
  // Marked before anything else, so a second sweep in the same frame finds the flag and makes no
  // second gem.
  bullet.swept = true;
  bullet.state = SpriteState::Remove;
  // A gem now: nothing pairs with it, not the ship later in this frame's walks
  // nor before it goes at its next update.
  bullet.collisionLayer = CollisionLayer::Inert;
  addToList(DisplayList::Effects, new (std::nothrow) ScoreGem(bullet.x, bullet.y, 0, 0, 0, 15));
  return true;
}

// ---- factories ---------------------------------------------------------------------

Sprite* createDebris(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                     uint16_t) {
  // Null when allocation fails. The unnamed last parameter keeps the signature registerObjectKind
  // shares among the factories.
  return new (std::nothrow) Debris(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(speed),
                                   direction, scriptId, imageSetId);
}

Sprite* createScoreGem(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                       uint16_t) {
  return new (std::nothrow) ScoreGem(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(speed),
                                     direction, scriptId, imageSetId);
}
