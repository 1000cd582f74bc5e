/*
 * Runs bomb sprites that act either as loose shards or as a growing wave. On update, the waves and
 * the shards still on screen hand themselves to the scene root's collide, and everything ends in
 * Sprite::update. Wave damage is a side effect of bounds, which applies shockWave to the object it
 * is asked about. One radius drives a wave's reach, its drawn ring and its removal at 68.
 */
#include "game/bomb_objects.h"

#include <new>

#include "engine/blitter.h"
#include "engine/draw.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/surface.h"
#include "game/bombs.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/explosions.h"
#include "game/player_shots.h"

namespace {

constexpr uint16_t bombImageSet = 51;

// The shock wave on one object that pairs with it: bullets under
// `bulletLimit` hit points become gems, the rest (a bullet that strong too)
// takes `hurt` damage for this frame.
void shockWave(const Sprite& wave, uint16_t radius, Sprite* other, uint16_t hurt, uint32_t bulletLimit) {
  if (!other) return;
  // Reach runs 20 ahead of the radius and stops at 80: radius 4 reaches 24, radius 60 and above
  // reach 80.
  int b = radius + 20;
  if (b > 80) b = 80;
  const int dx = other->x - wave.x, dy = other->y - wave.y;
  // The box test has to come first: it keeps dx and dy under 80, so the squares cannot overflow an
  // int as they could for positions far apart.
  if (dx <= -b || dx >= b || dy <= -b || dy >= b || dx * dx + dy * dy >= b * b) return;
  if (other->collisionLayer == CollisionLayer::EnemyShot && other->hitPoints < bulletLimit) {
    sweepIntoGem(*other);
  } else {
    // Set rather than added, so a second wave in the same frame replaces the value instead of
    // summing.
    other->damage = hurt;
  }
}

void drawWave(const Sprite& s, uint16_t radius, uint16_t oddColour, uint16_t evenColour) {
  if (!renderTarget) return;
  int len = radius + 20;
  // Takes over from radius 53 (74 against 73), after which the ring moves out two steps per unit
  // of radius.
  if (2 * radius - 32 > 72) len = 2 * radius - 32;
  uint8_t alphas[80];
  uint16_t colours[80];
  const uint16_t c = (sceneTime() & 1) ? oddColour : evenColour;
  for (int i = 0; i < 80; ++i) {
    // Alpha falls by 16 per step inwards from 239 at len - 1, which leaves a band of 15 entries.
    // Radius 4 gives len 24: entry 23 is 239, entry 9 is 15, entry 8 clamps to 0. From radius 63
    // the whole band lies beyond the drawn radii.
    const int a = i < len ? 16 * (i - len) + 255 : 0;
    alphas[i] = static_cast<uint8_t>(a < 0 ? 0 : a);
    colours[i] = c;
  }
  drawRing(*renderTarget, s.x, s.y, 0, 79, alphas, colours, 8);  // radii 0-78: the outer bound is exclusive
}

}  // namespace

// ---- BombShard ------------------------------------------------------------------------

BombShard::BombShard(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                     uint16_t imageSetId, bool big)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId) {
  collisionLayer = CollisionLayer::Blast;
  hitPoints = big ? 20 : 16;
  growW = growH = static_cast<int16_t>(big ? -2 : -8);
}
BombShard::~BombShard() = default;

bool BombShard::update() {
  const uint16_t now = sceneTime();
  if (shot_common::offScreen(*this, false)) {
    state = SpriteState::Remove;
  } else if (currentScene && currentScene->root && currentScene->root->collide(this)) {
    playSound(2, 0);
  }
  // Grows on three frames of four until growW is 17. Speed rises only on those frames and settles
  // at 21 at most, so a shard starting at 1 goes 3, 5, 7, 9, 11, then up by ones.
  if (growW <= 16 && now % 4 != 0) {
    ++growW;
    ++growH;
    if (speed <= 10)
      speed = static_cast<int16_t>(speed + 2);
    else if (speed <= 20)
      speed = static_cast<int16_t>(speed + 1);
  }
  blitParam = static_cast<int16_t>(now % 8 == 0 || now % 8 == 7 ? 0xFFFF : 0);
  return Sprite::update();
}
// Any event ends the shard, whatever its sender or code.
void BombShard::onEvent(Sprite*, int) { state = SpriteState::Remove; }

// ---- BombBurst ------------------------------------------------------------------------

BombBurst::BombBurst(int16_t x_, int16_t y_) : Sprite(x_, y_, 0, 0, 0, 0) {}
BombBurst::~BombBurst() = default;

bool BombBurst::update() {
  ++age;
  // Rings leave at ages 1, 5, 9 and 13. Age is also their speed and turns each ring by 4 * age, so
  // they start at 4, 20, 36 and 52 degrees and do not line up.
  if (age % 4 == 1) {
    Sprite* list = currentScene ? currentScene->layer(DisplayList::Effects) : nullptr;
    for (int i = 0; i < 8; ++i) {
      const auto d = static_cast<uint16_t>((45 * i + 4 * age) % 360);
      auto* s = new (std::nothrow) BombShard(x, y, static_cast<int16_t>(age), d, 0, bombImageSet, false);
      if (!s) continue;
      // The shards belong to the effects list, not to the burst, so they do not depend on its
      // short life.
      if (list)
        list->addChildFront(s);
      else
        delete s;
    }
  }
  if (age == 15) state = SpriteState::Remove;
  return Sprite::update();
}

// ---- BombBlast ------------------------------------------------------------------------

BombBlast::BombBlast(int16_t x_, int16_t y_) : Sprite(x_, y_, 0, 0, 0, 0) {
  collisionLayer = CollisionLayer::Blast;
}
BombBlast::~BombBlast() = default;

bool BombBlast::update() {
  // Fast, then slower: 4 to 36 in nine updates, 38 to 50 in seven, 51 to 68 in eighteen, 34 in
  // all.
  radius = static_cast<uint16_t>(radius + (radius <= 32 ? 4 : radius <= 48 ? 2 : 1));
  if (radius >= 68) state = SpriteState::Remove;
  if (currentScene && currentScene->root) currentScene->root->collide(this);
  return Sprite::update();
}

int BombBlast::bounds(Rect& out, Sprite* other) {
  shockWave(*this, radius, other, 1, 0x10000);  // every bullet, however strong
  return Sprite::bounds(out, other);
}

void BombBlast::draw() { drawWave(*this, radius, 0xA51F, 0x841F); }

// ---- MegaBomb -------------------------------------------------------------------------

MegaBomb::MegaBomb(int16_t x_, int16_t y_) : Sprite(x_, y_, 24, 270, 0, bombImageSet) {
  script = nullptr;
  hitPoints = 40;
}
MegaBomb::~MegaBomb() = default;

bool MegaBomb::update() {
  // Speed is both the flight clock and the state: 24 updates count it down to 0, and from then on
  // the sprite is a wave. Changing speed elsewhere would move the moment of the blast.
  if (speed >= 1) {
    ++radius;
    --speed;
    if (speed == 0) {
      // The flight count has to be cleared, or the wave would start at 24 instead of 0.
      radius = 0;
      collisionLayer = CollisionLayer::Blast;
    }
    blitParam = static_cast<int16_t>(radius % 2 == 0 ? 0xFFFF : 0);
  } else {
    radius = static_cast<uint16_t>(radius + (radius <= 16 ? 4 : radius <= 32 ? 2 : 1));
    growW = growH = static_cast<int16_t>(radius / 2);
    if (radius >= 68) state = SpriteState::Remove;
  }
  if (currentScene && currentScene->root) currentScene->root->collide(this);
  return Sprite::update();
}

int MegaBomb::bounds(Rect& out, Sprite* other) {
  if (speed == 0) shockWave(*this, radius, other, 2, 99);
  // Only the centre point is reported; the circle test in shockWave decides what the wave reaches.
  out = Rect::make(x, y, x, y);
  return 1;
}

void MegaBomb::draw() {
  if (state == SpriteState::Hidden) return;
  if (speed >= 1) {
    Sprite::draw();
    return;
  }
  drawWave(*this, radius, 0xFFFF, 0xFC10);
  if (radius < 60) {
    // The override is for this one draw, so both blit values are put back afterwards.
    const int16_t savedMode = blitMode, savedParam = blitParam;
    blitMode = (sceneTime() & 1) ? 11 : 0;
    blitParam = static_cast<int16_t>(0xFFFF);
    drawSelf();
    blitMode = savedMode;
    blitParam = savedParam;
  }
}

// ---- makers ---------------------------------------------------------------------------

Sprite* newBombBurst(int16_t x, int16_t y) { return new (std::nothrow) BombBurst(x, y); }
Sprite* newMegaBomb(int16_t x, int16_t y) { return new (std::nothrow) MegaBomb(x, y); }
Sprite* newBombBlast(int16_t x, int16_t y) { return new (std::nothrow) BombBlast(x, y); }
Sprite* newBombShard(int16_t x, int16_t y, uint16_t direction, bool big) {
  return new (std::nothrow) BombShard(x, y, 12, direction, 0, bombImageSet, big);
}
