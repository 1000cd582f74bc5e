/*
 * Supplies the helpers enemies use to aim, fire, explode and leave craters, working through
 * currentScene with fallbacks for a missing scene or ship. fireShot and addCraterPair build an
 * object, finish its fields and hand it to addToList, which either links it into a display list or
 * deletes it. explodeBefore skips the lists and links its explosion beside the given sprite.
 */
#include "game/enemies/enemy_common.h"

#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprites/elevated.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/tile_block.h"

#include <new>

namespace {

constexpr int16_t explosionWords[] = {6, 0, 18, 6, 1, 0, 16, 10001, 2, 7, 1, 1, 8, 0, 6, 1};

}  // namespace

const MotionScript explosionProgram{explosionWords, sizeof explosionWords / sizeof explosionWords[0]};

uint16_t sceneTime() { return currentScene ? currentScene->time : 0; }

uint16_t aimAngle(int16_t x, int16_t y) {
  const Sprite* ship = currentScene ? currentScene->subject : nullptr;
  if (!ship) return 90;
  return wrapAngle(angleOf(static_cast<int16_t>(ship->x - x), static_cast<int16_t>(ship->y - y)));
}

void shipPosition(int16_t& sx, int16_t& sy) {
  const Sprite* ship = currentScene ? currentScene->subject : nullptr;
  sx = ship ? ship->x : 120;
  sy = ship ? ship->y : 320;
}

// Takes ownership of s whatever the result, so a caller must not touch s after false. Null is
// accepted, which lets callers pass a failed nothrow allocation straight in.
bool addToList(int n, Sprite* s) {
  if (!s) return false;
  Sprite* list = currentScene ? currentScene->layer(static_cast<std::size_t>(n)) : nullptr;
  if (!list) {
    delete s;
    return false;
  }
  list->addChild(s, 1);
  return true;
}

// The heading may be out of range: -10 arrives as 350. When addToList fails it has already deleted
// the shot, so null is returned instead of a dangling pointer.
Sprite* fireShot(int list, int kind, int x, int y, int speed, int direction, int program, int image, int p5,
                 int blitMode, int grow) {
  Sprite* s = spawnObject(kind, x, y, speed, wrapAngle(direction), program, image, p5);
  if (!s) return nullptr;
  s->blitMode = static_cast<int16_t>(blitMode);
  s->growW = s->growH = static_cast<int16_t>(grow);
  return addToList(list, s) ? s : nullptr;
}

void explodeBefore(Sprite& self, int size, int speed, int direction) {
  if (Sprite* e = spawnObject(22, self.x, self.y, speed, direction, 0, 46, size)) self.insertBefore(e);
}

void addCraterPair(int16_t x, int16_t y, int craterGrow, int smokeList, int craterList) {
  addToList(smokeList, new (std::nothrow) Emitter(x, y, 0, 0, 17, 0, Emitter::ownChildren));
  if (auto* crater = new (std::nothrow) Sprite(x, y, 0, 0, 18, 30)) {
    crater->growW = crater->growH = static_cast<int16_t>(craterGrow);
    addToList(craterList, crater);
  }
}

bool outsidePlayfield(int x, int y, int hw, int hh) {
  // A true result from clip means nothing of the box is left: x = -20 with hw = 8 puts its right
  // edge at -12.
  Rect box = Rect::make(x - hw, y - hh, x + hw, y + hh);
  return box.clip(playfield());
}

void anchorOffset(const Sprite* group, int16_t& px, int16_t& py) {
  // Zeroed first, so a null group, a face in another mode or a missing anchor gives no shift.
  px = py = 0;
  const ElevatedNode* anchor = nullptr;
  if (auto* face = dynamic_cast<const ElevatedFace*>(group))
    anchor = face->mode == FaceMode::RoofGroup ? face->anchor : nullptr;
  else if (auto* block = dynamic_cast<const ElevatedTileBlock*>(group))
    anchor = block->anchor;
  if (anchor) {
    px = anchor->projX;
    py = anchor->projY;
  }
}
