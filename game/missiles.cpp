/*
 * Flies the three kinds of player missile by counting updates in pc instead of running a script.
 * An update first tests for leaving the screen or striking something, then changes heading and
 * speed by the count, and ends in the base update. The seeker and the homing missile find targets
 * through bounds(): it notes the best sprite it is handed, and update() steers at that note. The
 * note outlives the frame, so a missile that finds nothing new keeps its last aim.
 */
#include "game/missiles.h"

#include <cstdlib>
#include <new>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/surface.h"
#include "game/enemies/enemy_common.h"
#include "game/player_shots.h"

namespace {

// Only marks the state; the caller still finishes its update. A missile that is off screen gets no
// strike test.
void commonStep(Sprite& s) {
  if (shot_common::offScreen(s, false))
    s.state = SpriteState::Remove;
  else
    shot_common::strike(s);
}

// The edges themselves do not count, so a target at x = 0 or y = 320 is not chased.
bool onScreen(const Sprite& o) { return o.x > 0 && o.x < 240 && o.y > 0 && o.y < 320; }

// Away from the ship: level to the right when launched rightward, else left.
uint16_t levelTurn(uint16_t direction) { return direction < 91 ? 0 : 180; }

// The engine flame under the side and seeker missiles.
void drawFlame(const Sprite& s, uint16_t mode) {
  ImageSet* set = getImageSet(9);
  if (!set || !renderTarget) return;
  // Frames 3 and 4 alternate with the update count.
  Surface* f = set->frame(static_cast<uint16_t>(3 + (s.pc & 1)));
  if (!f || !f->pixels) return;
  blit(*renderTarget, *f, static_cast<int16_t>(s.x - 2), static_cast<int16_t>(s.y + 8), nullptr, mode, 0, 0);
}

}  // namespace

// ---- SideMissile ----------------------------------------------------------------------

SideMissile::SideMissile(int16_t x_, int16_t y_, int16_t launchSpeed, uint16_t direction_, uint16_t scriptId,
                         uint16_t imageSetId)
    : Sprite(x_, y_, 2, direction_, scriptId, imageSetId), cruiseSpeed(launchSpeed) {
  // It leaves at speed 2; launchSpeed waits in cruiseSpeed until the level stretch begins.
  script = nullptr;
  collisionLayer = CollisionLayer::PlayerShot;
  hitPoints = 1;
  spinAngle = 270;
  spinFlag = 1;
}
SideMissile::~SideMissile() = default;

bool SideMissile::update() {
  // c is the count before this update, so the first update sees 0.
  const int32_t c = pc++;
  commonStep(*this);
  // Counts 0 to 10 keep the launch heading, 11 to 18 run level at cruise speed, and at 19 the
  // climb starts.
  if (c == 11) {
    direction = levelTurn(direction);
    speed = cruiseSpeed;
  }
  if (c == 19) {
    direction = 270;
    speed = 6;
  }
  // From 6 the speed gains 2 per update and stops at 32, reached at count 32.
  if (c >= 20 && speed < 32) speed = static_cast<int16_t>(speed + 2);
  blitParam = static_cast<int16_t>(sceneTime() % 4 == 1 ? 0xFFFF : 0);
  return Sprite::update();
}

void SideMissile::draw() {
  Sprite::draw();
  drawFlame(*this, 3);
}
void SideMissile::onEvent(Sprite*, int) { state = SpriteState::Remove; }

// ---- SeekerMissile --------------------------------------------------------------------

SeekerMissile::SeekerMissile(int16_t x_, int16_t y_, int16_t launchSpeed, uint16_t direction_,
                             uint16_t scriptId, uint16_t imageSetId)
    : Sprite(x_, y_, 2, direction_, scriptId, imageSetId), cruiseSpeed(launchSpeed), targetX(x_) {
  script = nullptr;
  collisionLayer = CollisionLayer::PlayerShot;
  hitPoints = 1;
  spinAngle = 270;
  spinFlag = 1;
}
SeekerMissile::~SeekerMissile() = default;

bool SeekerMissile::update() {
  const int32_t c = pc++;
  // Clears the score but not the target position, so sprites seen from here on compete afresh
  // while the old aim stands if none qualifies. Before a first find, the aim is the launch column
  // at y = 0.
  targetScore = 0;
  commonStep(*this);
  if (c == 11) {
    direction = levelTurn(direction);
    speed = cruiseSpeed;
  }
  if (c == 19) {
    speed = 4;
    direction = 270;
  }
  if (c >= 20) {
    // The climb gains 1 on odd counts only, so half as often as the side missile and by half as
    // much.
    if (c & 1) speed = static_cast<int16_t>(speed + 1);
    // Leans 15 degrees towards the target, but only if it is still above. Within 5 pixels sideways
    // it goes straight, which stops it from swinging: with the target at 100, x = 106 leans left
    // and x = 105 does not.
    if (targetY < y) {
      if (targetX + 5 < x)
        direction = 255;
      else if (x + 5 < targetX)
        direction = 285;
      else
        direction = 270;
    } else {
      direction = 270;
    }
  }
  return Sprite::update();
}

int SeekerMissile::bounds(Rect& out, Sprite* other) {
  if (other && other->y < y && onScreen(*other)) {
    // Sideways distance costs eight times as much as distance ahead: a target 10 aside and 50
    // ahead scores 130 and loses to one 120 straight ahead. The score is at least 1, because the
    // target must be above, so 0 stays free to mean nothing found.
    const int score = 8 * std::abs(other->x - x) + (y - other->y);
    if (score <= 0xFFFF && (targetScore == 0 || score < targetScore)) {
      targetScore = static_cast<uint16_t>(score);
      targetX = other->x;
      targetY = other->y;
    }
  }
  return Sprite::bounds(out, other);
}

void SeekerMissile::draw() {
  Sprite::draw();
  drawFlame(*this, 0);
}
void SeekerMissile::onEvent(Sprite*, int) { state = SpriteState::Remove; }

// ---- HomingMissile --------------------------------------------------------------------

HomingMissile::HomingMissile(int16_t x_, int16_t y_, int16_t, uint16_t direction_, uint16_t scriptId,
                             uint16_t imageSetId)
    : Sprite(x_, y_, 6, direction_, scriptId, imageSetId), targetX(x_) {
  script = nullptr;
  collisionLayer = CollisionLayer::PlayerShot;
  hitPoints = 1;
}
HomingMissile::~HomingMissile() = default;

bool HomingMissile::update() {
  // Shifts from the old end, since going forward would copy the newest entry into every slot. Slot
  // 0 then takes the place and heading from before this update's move.
  for (int i = 5; i > 0; --i) {
    trailX[i] = trailX[i - 1];
    trailY[i] = trailY[i - 1];
    trailDirection[i] = trailDirection[i - 1];
  }
  trailX[0] = x;
  trailY[0] = y;
  trailDirection[0] = direction;

  const int32_t c = pc++;
  targetDistance = 0;
  commonStep(*this);
  // Steers on counts 4 to 59 only; afterwards it holds its last heading.
  if (c > 3 && c < 60) {
    int e = angleOf(static_cast<int16_t>(targetX - x), static_cast<int16_t>(targetY - y));
    const int f = direction;
    // Lifts e to at least f so that e - f is the turn measured one way round. With f = 270 and a
    // target at 30, e becomes 390, 120 ahead, and the heading goes to 280; a target at 200 gives
    // 560, past 450, and the heading goes to 260. Within 5 degrees either way it is left alone.
    if (e < f) e += 360;
    if (f + 5 < e && e < f + 355) direction = wrapAngle(f + (e > f + 180 ? -10 : 10));
    if ((c & 1) == 0 && speed < 24) speed = static_cast<int16_t>(speed + 1);
  }
  return Sprite::update();
}

int HomingMissile::bounds(Rect& out, Sprite* other) {
  if (other && onScreen(*other)) {
    const int d = std::abs(other->x - x) + std::abs(other->y - y);
    if (d <= 0xFFFF && (targetDistance == 0 || d < targetDistance)) {
      // A distance of 0 is stored as 1, because 0 means that nothing was found.
      targetDistance = static_cast<uint16_t>(d == 0 ? 1 : d);
      targetX = other->x;
      targetY = other->y;
    }
  }
  return Sprite::bounds(out, other);
}

void HomingMissile::draw() {
  blitParam = static_cast<int16_t>(sceneTime() % 4 == 0 ? 0xFFFF : 0);
  Sprite::draw();
  if (!imageSet || !renderTarget) return;
  int entries = 0;
  for (int i = 0; i < 6; ++i) {
    // A slot at 0, 0 counts as unused. Slots fill from the front, so the rest are unused too.
    if (trailX[i] == 0 && trailY[i] == 0) break;
    // The heading is swapped so that currentFrame() picks the picture for this trail entry, and
    // put back before the loop can skip ahead.
    const uint16_t saved = direction;
    direction = trailDirection[i];
    uint8_t flags = blitFlags;
    Surface* f = currentFrame(true, flags);
    direction = saved;
    ++entries;
    if (!f || !f->pixels) continue;
    // Entries shrink with age by 0, 0, 1, 1, 2 and 2 pixels.
    const int w = f->width + growW - i / 2, h = f->height + growH - i / 2;
    if (w <= 0 || h <= 0) continue;
    const int left = trailX[i] - w / 2, top = trailY[i] - h / 2;
    blitScaled(*renderTarget, *f, Rect::make(left, top, left + w, top + h), Rect::make(0, 0, f->width, f->height),
               static_cast<uint16_t>(blitMode), static_cast<uint16_t>(blitParam), flags);
  }
  // The glow waits until all six slots are filled.
  if (entries < 6) return;
  ImageSet* glowSet = getImageSet(94);
  Surface* g = glowSet ? glowSet->frame(0) : nullptr;
  if (!g || !g->pixels) return;
  // The exhaust glow sits behind the missile's tail.
  int16_t dx = 0, dy = 0;
  polarOffset(direction, 12, dx, dy);
  const int cx = x - dx, cy = y - dy;
  blit(*renderTarget, *g, static_cast<int16_t>(cx - g->width / 2), static_cast<int16_t>(cy - g->height / 2),
       nullptr, pc % 8 == 1 ? 11 : 10, 0xFFFF, 0);
}
void HomingMissile::onEvent(Sprite*, int) { state = SpriteState::Remove; }

Sprite* createPlayerMissile(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                            uint16_t extra) {
  const auto x16 = static_cast<int16_t>(x), y16 = static_cast<int16_t>(y);
  const auto s16 = static_cast<int16_t>(speed);
  // Higher bits are ignored, so 9 makes a homing missile just as 1 does. The result is also null
  // when memory runs out, so callers must test it.
  switch (extra & 7) {
    case 0:
      return new (std::nothrow) SideMissile(x16, y16, s16, direction, scriptId, imageSetId);
    case 1:
      return new (std::nothrow) HomingMissile(x16, y16, s16, direction, scriptId, imageSetId);
    case 2:
      return new (std::nothrow) SeekerMissile(x16, y16, s16, direction, scriptId, imageSetId);
    default:
      return nullptr;
  }
}
