/*
 * Runs the ship's pods, the sparks they fire and the rings around an arriving ship. A pod is
 * placed relative to its parent ship, whose charged flag picks the pod's mode: uncharged it fires
 * by the scene clock, charged it sweeps small enemy bullets into gems through a collision pass and
 * draws a glow. New shots join the scene's layer 11. The aura fades by its own age and finally
 * puts its parent on the Player collision layer.
 */
#include "game/scouts.h"

#include <cstdlib>
#include <new>

#include "engine/blitter.h"
#include "engine/color.h"
#include "engine/draw.h"
#include "engine/image_set.h"
#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/surface.h"
#include "game/enemies/explosions.h"
#include "game/player.h"

namespace {

constexpr int16_t flameWords[] = {6, 0, 3, 6, 1, 0, 16, 10001, 2, 7, 1, 1, 8, 0, 6, 11, 0};

uint16_t sceneTime() { return currentScene ? currentScene->time : 0; }

// Shots, gems and sparks of the player's side go to list 11 as first children.
bool addToEffects(Sprite* s) {
  // Takes over s: without a scene or layer 11 it is deleted, so callers set its fields beforehand
  // and must not touch it afterwards.
  Sprite* list = currentScene ? currentScene->layers.get(11) : nullptr;
  if (!list) {
    delete s;
    return false;
  }
  list->addChild(s, 1);
  return true;
}

}  // namespace

const MotionScript scoutFlameProgram{flameWords, sizeof flameWords / sizeof flameWords[0]};

// ---- Scout ---------------------------------------------------------------------------

Scout::Scout(int16_t x_, int16_t y_) : Sprite(x_, y_, 0, 0, 0, imageSetId) {
  hitPoints = 1000;
  growW = growH = -12;
  collisionLayer = CollisionLayer::Player;
  flame = new (std::nothrow) Sprite(x_, y_, 0, 0, 0, 19);
  if (flame) {
    flame->growW = flame->growH = -14;
    flame->blitMode = BlitMode::SwapRedBlue;
    flame->setScript(&scoutFlameProgram);
    addChildFront(flame);
  }
}

Scout::~Scout() = default;

// The cast is unchecked, so a pod's parent must be a PlayerShip or null.
PlayerShip* Scout::ship() const { return static_cast<PlayerShip*>(parent); }
bool Scout::shipCharged() const { return parent && ship()->charged; }

void Scout::setAngle(uint16_t a) {
  direction = a;
  int16_t dx, dy;
  polarOffset(a, radius, dx, dy);
  if (parent) {
    x = static_cast<int16_t>(parent->x + 2 * dx);
    y = static_cast<int16_t>(parent->y + 2 * dy);
  }
  if (flame) {
    flame->x = x;
    flame->y = y;
  }
}

void Scout::setWeapon(uint16_t k) {
  // weaponKind starts at 0, so a first setWeapon(0) already upgrades.
  if (k == weaponKind && !upgraded)
    upgraded = 1;
  else
    weaponKind = k;
}

void Scout::fire() {
  uint16_t now = sceneTime();
  if (weaponKind == 1) {
    // Upgraded sparks leave on every odd tick, others on every fourth. With now & 3 at 1 or 3,
    // upgraded ones alternate between straight and 2 degrees on: direction 359 gives 359, then 361
    // wrapped to 1.
    if ((now & (upgraded ? 1 : 3)) != 1) return;
    int d = direction + (now & 3) - 1;
    if (d < 0) d += 360;
    if (d >= 360) d -= 360;
    Sprite* s = new (std::nothrow) ScoutShot(x, y, upgraded ? 16 : 14, static_cast<uint16_t>(d));
    if (s) addToEffects(s);
  } else if (weaponKind == 0) {
    if ((now & (upgraded ? 3 : 7)) != 1) return;
    Sprite* s = spawnObject(19, x, y, 28, direction, 0, 14, 0);
    if (!s) return;
    s->blitMode = BlitMode::SwapRedBlue;
    addToEffects(s);
  }
}

bool Scout::update() {
  if (shipCharged()) {
    // The pass hits nothing (bounds are empty); bounds sweeps bullets into gems.
    if (currentScene && currentScene->root) currentScene->root->collide(this);
  } else {
    fire();
  }
  return Sprite::update();
}

// Works by side effect: the rectangle stays empty and the result 0. A bullet is swept only with at
// most 2 hit points, a grown width of at most 24 and under 6 pixels' distance on both axes.
int Scout::bounds(Rect& out, Sprite* other) {
  out = Rect{};
  if (!other || !shipCharged() || other->collisionLayer != CollisionLayer::EnemyShot) return 0;
  if (other->hitPoints > 2) return 0;
  if (static_cast<int>(other->width) + other->growW > 24) return 0;
  if (std::abs(other->x - x) >= 6 || std::abs(other->y - y) >= 6) return 0;
  sweepIntoGem(*other);
  return 0;
}

void Scout::onEvent(Sprite*, int) {}

void Scout::draw() {
  if (!shipCharged()) {
    Sprite::draw();
    return;
  }
  if (++glowCounter >= 30) glowCounter = 0;
  if (!renderTarget) return;
  Surface& dst = *renderTarget;
  static constexpr uint16_t sparkColours[3] = {0xF800, 0x07E0, 0x001F};
  ImageSet* sparkles = getImageSet(37);
  for (int i = 0; i < 3; ++i) {
    // Steps of 12 degrees close the circle in 30 draws. The offset of 10 steps sets the three
    // colours 120 degrees apart, and each further sparkle trails by 20 degrees.
    int b = (12 * (glowCounter + 10 * i)) % 360;
    for (uint16_t j = 0; j < 4; ++j) {
      int16_t phase = 0, dx, dy;
      polarStep(phase, b, 10, dx, dy);
      if (Surface* f = sparkles ? sparkles->frame(j) : nullptr)
        blit(dst, *f, static_cast<int16_t>(x + dx - 3), static_cast<int16_t>(y + dy - 3), nullptr,
             BlitMode::OrColour, sparkColours[i], 0);
      b = (b + 340) % 360;
    }
  }
  uint16_t ring[8];
  for (int r = 0; r < 8; ++r) {
    // Gives 128, 96, 64, 32, 0, 32, 64, 96: bright at both ends, dark at r = 4.
    int a = (32 * std::abs(4 - r)) % 256;
    switch (glowCounter % 4) {
      case 0:
        ring[r] = static_cast<uint16_t>((a >> 3) << 11);
        break;
      case 1:
        ring[r] = static_cast<uint16_t>((a >> 2) << 5);
        break;
      case 2:
        ring[r] = static_cast<uint16_t>(a >> 3);
        break;
      default:  // the fourth beat glows white
        ring[r] = rgb565(a, a, a);
        break;
    }
  }
  drawRing(dst, x, y, 0, 8, nullptr, ring, BlitMode::Additive);
}

// ---- ScoutShot -----------------------------------------------------------------------

ScoutShot::ScoutShot(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_)
    : Sprite(x_, y_, speed_, direction_, 0, imageSetId) {
  collisionLayer = CollisionLayer::PlayerShot;
  hitPoints = 1;
  blitMode = BlitMode::Additive;
  growW = growH = -2;
}

ScoutShot::~ScoutShot() = default;

bool ScoutShot::update() {
  // Every fourth tick steps the picture instead of testing for hits; running out of frames removes
  // the shot.
  if ((sceneTime() & 3) == 0) {
    ++frame;
    uint16_t frames = imageSet ? imageSet->count : 0;
    if (frame >= frames) state = SpriteState::Remove;
  } else if (currentScene && currentScene->root && currentScene->root->collide(this)) {
    if (Sprite* spark = new (std::nothrow) HitSpark(x, y, 0, 0, 0, imageSetId)) {
      if (parent)
        insertBefore(spark);
      else
        delete spark;
    }
    playSound(2, 0);
    state = SpriteState::Remove;
  }
  // The size follows the frame, from -6 at frame 0 to 0 at frame 3, replacing the constructor's
  // -2.
  growW = growH = static_cast<int16_t>(2 * (frame - 3));
  speed = static_cast<int16_t>(speed - 1);
  return Sprite::update();
}

void ScoutShot::onEvent(Sprite*, int) { state = SpriteState::Remove; }

// ---- WarpAura ------------------------------------------------------------------------

WarpAura::WarpAura(int16_t x_, int16_t y_, uint8_t shipType) : Sprite(x_, y_, 0, 0, 0, 0) {
  for (int i = 0; i < 32; ++i) {
    alphas[i] = static_cast<uint8_t>(6 * i + 5);
    // Entries 0-15 keep the pure ship colour; from there v climbs from 7 to 247, nearly white.
    int v = i < 16 ? 0 : 16 * i - 249;
    switch (shipType) {
      case 1:
        colours[i] = rgb565(v, 255, v);
        break;
      case 2:
        colours[i] = rgb565(v, v, 255);
        break;
      default:
        colours[i] = rgb565(255, v, v);
        break;
    }
  }
}

WarpAura::~WarpAura() = default;

bool WarpAura::update() {
  ++age;
  if (age >= lifetime) {
    state = SpriteState::Remove;
    if (parent) parent->collisionLayer = CollisionLayer::Player;
  } else if (age < 255 && (age & 1)) {
    // Odd ages up to 253 make 127 steps, so the strongest ring falls from 191 to 64, while weak
    // ones stop at 0 instead of wrapping.
    for (uint8_t& a : alphas)
      if (a > 0) --a;
  }
  return Sprite::update();
}

void WarpAura::ringsForFrame(uint8_t* a, uint16_t* c) const {
  // The peak, entry 31, sits at ring n and moves outward by one each update, starting over every
  // 32. For n = 10, rings 0-10 take entries 21-31, rings 10-20 take 31 back down to 21, and rings
  // 21-30 keep their own.
  const int n = age % 32;
  for (int j = 0; j <= n; ++j) {
    a[j] = alphas[31 - n + j];
    c[j] = colours[31 - n + j];
  }
  const int k1 = (31 - n) >> 1;
  for (int k = 0; k <= k1; ++k) {
    a[n + k] = alphas[31 - k];
    c[n + k] = colours[31 - k];
  }
  for (int j = k1 + 1; j <= 30 - n; ++j) {
    a[n + j] = alphas[n + j];
    c[n + j] = colours[n + j];
  }
  // Tapers the outer edge whatever the turn: 160 at ring 28 gives 80, 40 and 20.
  a[29] = static_cast<uint8_t>(a[28] >> 1);
  a[30] = static_cast<uint8_t>(a[28] >> 2);
  a[31] = static_cast<uint8_t>(a[28] >> 3);
}

void WarpAura::draw() {
  if (!renderTarget) return;
  uint8_t a[32];
  uint16_t c[32];
  ringsForFrame(a, c);
  drawRing(*renderTarget, x, y, 0, 30, a, c, BlitMode::Alpha);
  drawChildren();
}
