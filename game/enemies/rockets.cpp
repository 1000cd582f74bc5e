/*
 * Flies two craft that keep gaining speed until they leave the screen or are destroyed. Their
 * updates use the scene clock, so craft of both sorts quicken in the same frames, whenever they
 * were created. Drawing adds a flickering flame borrowed from the ship's pictures. An event ends a
 * craft once: it leaves its blast, pays score and chain, and is marked for removal.
 */
#include "game/enemies/rockets.h"

#include <new>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/rect.h"
#include "engine/surface.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/projectiles.h"
#include "game/game_random.h"
#include "game/game_state.h"
#include "game/missiles.h"


namespace {

// Image set 9 (the ship's) carries the engine flame in frames 3 and 4.
Surface* flameFrame() {
  ImageSet* set = getImageSet(9);
  // Switches between the two frames on alternate scene frames. A missing set or picture gives
  // null, and the callers then draw no flame.
  Surface* f = set ? set->frame(3 + (sceneTime() & 1)) : nullptr;
  return f && f->pixels ? f : nullptr;
}

// Every 8 frames one half-pixel a frame faster.
void accelerate(Sprite& s) {
  if ((sceneTime() & 7) == 1) s.speed = static_cast<int16_t>(s.speed + 1);
}

}  // namespace

// ---- Rocket ----------------------------------------------------------------------

Rocket::Rocket(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId, uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId) {
  collisionLayer = CollisionLayer::Air;
  // 6, 8 or 10 for difficulty 0, 1 or 2; the bomber's factor of 4 doubles that.
  hitPoints = static_cast<uint16_t>((difficulty + 3) * 2);
  if (direction == 270) blitFlags = 2;  // the picture points down
}

bool Rocket::update() {
  accelerate(*this);
  if (y > 340 || y < -20) state = SpriteState::Remove;
  return Sprite::update();
}

void Rocket::draw() {
  Sprite::draw();
  if (state == SpriteState::Hidden || !renderTarget) return;
  if (Surface* f = flameFrame()) {
    // The flame sits at the tail: above a falling rocket, below one on another course.
    if (direction == 90)
      blit(*renderTarget, *f, static_cast<int16_t>(x - 2), static_cast<int16_t>(y - 25), nullptr, 1, 0, 2);
    else
      blit(*renderTarget, *f, static_cast<int16_t>(x - 2), static_cast<int16_t>(y + 20), nullptr, 1, 0, 0);
  }
}

void Rocket::onEvent(Sprite*, int) {
  // Later events can arrive before the removal takes effect; without this test they would add
  // another blast and score again.
  if (state == SpriteState::Remove) return;
  // The blast flies on along the rocket's course.
  if (Sprite* e = spawnObject(22, x, y, speed, direction, 0, 46, 0)) {
    e->growW = e->growH = -8;
    insertBefore(e);
  }
  state = SpriteState::Remove;
  scoreCounter = static_cast<uint16_t>(scoreCounter + 5);
  chainGauge = static_cast<uint16_t>(chainGauge + 30);
}

// ---- Bomber ----------------------------------------------------------------------

Bomber::Bomber(int16_t x_, int16_t y_, uint16_t scriptId, uint16_t imageSetId)
    : Sprite(x_, y_, 2, 90, scriptId, imageSetId) {
  collisionLayer = CollisionLayer::Air;
  hitPoints = static_cast<uint16_t>((difficulty + 3) * 4);
}

bool Bomber::update() {
  accelerate(*this);
  uint16_t now = sceneTime();
  if (now % 10 == 1) {
    // A mine left behind that bursts into a ring of rings 30 frames later.
    if (auto* mine = new (std::nothrow) TimedBullet(x, static_cast<int16_t>(y - 20), 0, 0, 3, 25, 4)) {
      // Set up before it joins the list, because a burst time left at 0 would set it off at its
      // first update. The mine itself goes into AirShots, while the shots of its burst go to list
      // 4.
      mine->blitMode = 3;
      mine->burstTime = static_cast<uint16_t>(now + 30);
      mine->growW = mine->growH = -3;
      addToList(DisplayList::AirShots, mine);
    }
  }
  if (y > 346) state = SpriteState::Remove;
  return Sprite::update();
}

void Bomber::draw() {
  Sprite::draw();
  if (state == SpriteState::Hidden || !renderTarget) return;
  if (Surface* f = flameFrame())
    blitScaled(*renderTarget, *f, Rect::make(x - 3, y - 35, x + 4, y - 26), Rect::make(0, 0, f->width, f->height),
               1, 0, 2);
}

void Bomber::onEvent(Sprite*, int) {
  if (state == SpriteState::Remove) return;
  // Folds 0 to 127 into 0 to 119, which is enough because the three blasts stand 120 degrees
  // apart. A draw of 125 becomes 5 and gives 5, 125 and 245.
  int b = gameRand() & 127;
  if (b >= 120) b -= 120;
  int s = difficulty == 2 ? 2 : 1;
  for (int i = 0; i < 3; ++i) explodeBefore(*this, 0, s, b + 120 * i);
  state = SpriteState::Remove;
  scoreCounter = static_cast<uint16_t>(scoreCounter + 15);
  chainGauge = static_cast<uint16_t>(chainGauge + 30);
}

// ---- kind 39 ---------------------------------------------------------------------

Sprite* createMissile(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                      uint16_t extra) {
  if (imageSetId == 60 || imageSetId == 93)
    return createPlayerMissile(x, y, speed, direction, scriptId, imageSetId, extra);
  auto px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
  if (imageSetId == 73)
    return new (std::nothrow) Rocket(px, py, static_cast<int16_t>(speed), direction, scriptId, 73);
  // The passed speed, direction and image set are not used: a bomber starts at speed 2, heading
  // 90, with set 74.
  return new (std::nothrow) Bomber(px, py, scriptId, 74);
}
