/*
 * Moves four boss projectiles: a weaving orb, a serpent made of segments, and two mines that burst
 * into rings. The serpent's segments are separate bullets tied together by the shared data below:
 * the head steers and records its path, and the others take their places from older entries of it.
 * Segments come from spawnSerpentSegment, which hands out places in the body, and leaveCount
 * returns them. Deaths go through onEvent, which the updates also call themselves when a mine's
 * time is up or the head is gone.
 */
#include "game/enemies/boss_projectiles.h"

#include <cstdlib>
#include <new>

#include "engine/blitter.h"
#include "engine/scene.h"
#include "game/enemies/enemy_common.h"
#include "game/game_random.h"

// Entry 0 is the newest point of the head's path and higher entries are older; one serpent at a
// time can use it.
int16_t serpentHistoryX[serpentHistoryLength] = {};
int16_t serpentHistoryY[serpentHistoryLength] = {};
CarryOver<int16_t> serpentCount{0};
CarryOver<uint16_t> serpentDeathTime{0};
// Bit i is set while a segment holds place i.
CarryOver<uint64_t> serpentIndicesTaken{0};

// Degrees turned per update. The 33 entries add up to 90, and WeavingOrb runs through them forward
// and then backward, so one pass of 66 updates turns it by 180.
const int16_t weaveTurnTable[33] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                    2, 2, 2, 2, 3, 3, 3, 4, 4, 5, 6, 7, 8, 9, 10, 10};

namespace {

constexpr uint16_t orbImage = 90;
constexpr int16_t deadHead = -100;  // written to the history's newest entry when the head dies

}  // namespace

// ---- WeavingOrb --------------------------------------------------------------------

WeavingOrb::WeavingOrb(int16_t x_, int16_t y_, uint16_t direction_, uint8_t turnSign_)
    : Bullet(x_, y_, 8, direction_, 0, orbImage, 15, 1), turnSign(turnSign_) {
  growW = growH = -60;
  blitMode = BlitMode::Additive;
}

bool WeavingOrb::update() {
  // Steps 0 to 32 read the table forward, and 33 to 65 read it back from entry 32 to 0.
  const int i = step < 33 ? step : 65 - step;
  const int a = 16 - std::abs(16 - i);
  // The size swells in the first half and shrinks in the second: step 16 gives 16 / 4 - 60 = -56,
  // step 49 gives -64, and both halves begin and end at -60.
  growW = growH = static_cast<int16_t>((step < 33 ? a / 4 : -(a / 4)) - 60);
  const int turn = weaveTurnTable[i];
  direction = wrapAngle(turnSign == 0 ? direction + turn : direction - turn);
  step = static_cast<uint16_t>(step + 1);
  // After a half circle one way the orb curves the other way, which draws an S.
  if (step == 66) {
    step = 0;
    turnSign = turnSign ? 0 : 1;
  }
  return Bullet::update();
}

// ---- SerpentSegment ----------------------------------------------------------------

SerpentSegment* spawnSerpentSegment(int16_t x, int16_t y, uint16_t direction) {
  // Null is a normal answer here: the body is full, the rest after the head's death is not over,
  // or no memory is left.
  if (serpentCount >= serpentMaxSegments) return nullptr;
  // With the death time at its initial 0, this also holds segments back until the scene clock has
  // passed restFrames.
  if (static_cast<int>(sceneTime()) <= static_cast<int>(serpentDeathTime) + SerpentSegment::restFrames)
    return nullptr;
  // The lowest free place: the next one behind the tail, unless a bomb took
  // segments out of the body, whose places are then filled first.
  uint16_t index = 0;
  while (index < serpentMaxSegments && (serpentIndicesTaken >> index & 1)) ++index;
  // The places can be used up although the count passed its test, since the boss may zero the
  // count while segments still hold their bits.
  if (index == serpentMaxSegments) return nullptr;
  auto* s = new (std::nothrow) SerpentSegment(x, y, direction, index);
  if (s) {
    serpentCount = static_cast<int16_t>(serpentCount + 1);
    serpentIndicesTaken |= uint64_t{1} << index;
    // Marks that this segment took a place; without it leaveCount does nothing.
    s->counted = true;
  }
  return s;
}

// Covers a segment that is deleted without having been through onEvent.
SerpentSegment::~SerpentSegment() { leaveCount(); }

void SerpentSegment::leaveCount() {
  // Both onEvent and the destructor come here, and the flag makes the second call harmless.
  // Otherwise it could clear a place already given to a new segment.
  if (!counted) return;
  counted = false;
  serpentIndicesTaken &= ~(uint64_t{1} << index);
  // The boss zeroes the count itself too (when it is made, at a phase
  // change): a segment outliving that must not take it below 0.
  if (serpentCount > 0) serpentCount = static_cast<int16_t>(serpentCount - 1);
}

SerpentSegment::SerpentSegment(int16_t x_, int16_t y_, uint16_t direction_, uint16_t index_)
    : Bullet(x_, y_, 6, direction_, 0, orbImage, 1000, 1), index(index_) {
  growW = growH = index_ == 0 ? -56 : -60;
  // The body keeps these 10000 points; the head gets 60 further down, so the head is the part
  // meant to be shot.
  hitPoints = 10000;
  blitMode = BlitMode::Additive;
  if (index_ == 0) {
    // The body starts far off screen until the head has flown its path.
    for (int i = 0; i < serpentHistoryLength; ++i) serpentHistoryX[i] = serpentHistoryY[i] = 1000;
    collisionLayer = CollisionLayer::Air;
    hitPoints = 60;
  }
}

bool SerpentSegment::update() {
  if (index != 0) {
    // Segment i repeats what the head did framesPerSegment * i updates ago. If that lies past the
    // end of the history, it keeps its position.
    const int at = framesPerSegment * index;
    // The body learns of the head's death from this mark, each segment on its own update.
    if (serpentHistoryX[0] == deadHead)
      onEvent(nullptr, SpriteEvent::Destroyed);
    else if (at < serpentHistoryLength) {
      x = serpentHistoryX[at];
      y = serpentHistoryY[at];
    }
    return Sprite::update();
  }

  bool steered = false;
  const Sprite* ship = currentScene ? currentScene->subject : nullptr;
  if (ship && ship->collisionLayer == CollisionLayer::Player) {
    const int sx = x, sy = y, px = ship->x, py = ship->y;
    // The head flies on diagonals, so it turns when the ship is on one of the two through it,
    // within 5. Head (100, 200) and ship (150, 150) both add up to 300, and -100 < 0 picks 315, up
    // and to the right. A head flying the exact opposite way keeps its course and does not
    // reverse.
    if (std::abs((sx + sy) - (px + py)) < 5) {
      steered = true;
      if (sx - sy < px - py) {
        if (direction != 135) direction = 315;
      } else if (direction != 315) {
        direction = 135;
      }
    } else if (std::abs((sx - sy) - (px - py)) < 5) {
      steered = true;
      // The other diagonal, where x - y matches: a larger sum means that the ship is up and to the
      // left, at 225.
      if (sx + sy > px + py) {
        if (direction != 45) direction = 225;
      } else if (direction != 225) {
        direction = 45;
      }
    }
  }
  if (!steered) {
    // Without a ship in line the head bounces off the edges: at the bottom, 45 turns into 315 and
    // 135 into 225. One edge is handled per update, the bottom first.
    if (y > 320)
      direction = direction == 45 ? 315 : 225;
    else if (x > 240)
      direction = direction == 315 ? 225 : 135;
    else if (x < 0)
      direction = direction == 135 ? 45 : 315;
    else if (y < 0)
      direction = direction == 315 ? 45 : 135;
  }

  // Runs from the oldest entry down, so that each point is copied before it is overwritten. The
  // stored points also drift by moveX and moveY.
  for (int i = serpentHistoryLength - 1; i >= 1; --i) {
    serpentHistoryX[i] = static_cast<int16_t>(serpentHistoryX[i - 1] + moveX);
    serpentHistoryY[i] = static_cast<int16_t>(serpentHistoryY[i - 1] + moveY);
  }
  // A head marked for removal must not write entry 0, or it would wipe out the deadHead mark
  // before the body has seen it.
  if (state != SpriteState::Remove) {
    x = static_cast<int16_t>(x + (gameRand() & 1));
    y = static_cast<int16_t>(y + (gameRand() & 1));
    serpentHistoryX[0] = static_cast<int16_t>(x + moveX);
    serpentHistoryY[0] = static_cast<int16_t>(y + moveY);
  }
  // Not Bullet::update: the head never leaves for being off screen.
  return Sprite::update();
}

void SerpentSegment::onEvent(Sprite*, int) {
  if (state == SpriteState::Remove) return;  // a segment dies once
  explodeBefore(*this);
  if (index == 0) {
    serpentHistoryX[0] = deadHead;
    // Starts the rest period that spawnSerpentSegment waits out.
    serpentDeathTime = sceneTime();
  }
  // Frees the place at once, without waiting for the sprite to be deleted.
  leaveCount();
  state = SpriteState::Remove;
}

// ---- BurstMine ---------------------------------------------------------------------

BurstMine::BurstMine(int16_t x_, int16_t y_, uint16_t direction_, uint8_t turnSign_)
    : Bullet(x_, y_, 2, direction_, 0, orbImage, 1, 1), turnSign(turnSign_) {
  growW = growH = -50;
  blitMode = BlitMode::Additive;
  hitPoints = 16;
  collisionLayer = CollisionLayer::Air;
}

bool BurstMine::update() {
  age = static_cast<uint16_t>(age + 1);
  // Whole steps of speed: 2 at first, 3 from age 32, 4 from 64 and 5 from 96. With one degree of
  // turn per update the path is a widening curve.
  speed = static_cast<int16_t>(age / 32 + 2);
  direction = wrapAngle(turnSign ? direction - 1 : direction + 1);
  if (age == 120) onEvent(nullptr, SpriteEvent::Destroyed);
  return Bullet::update();
}

void BurstMine::onEvent(Sprite*, int) {
  if (state == SpriteState::Remove) return;
  explodeBefore(*this);
  // Turns the ring by a random 0 to 31 degrees, so its gaps cannot be learned.
  const int r = gameRand() & 31;
  if (hitPoints != 0) {  // timed out: the full ring
    for (int i = 0; i < 24; ++i) fireShot(DisplayList::AirShots, 0, x, y, 8, r + 15 * i, 29, 25, 0x502, 0, -6);
  } else {  // shot down: half as many
    for (int i = 0; i < 12; ++i) fireShot(DisplayList::AirShots, 0, x, y, 8, r + 30 * i, 29, 25, 0x502, 5, -6);
  }
  state = SpriteState::Remove;
}

// ---- CrossMine ---------------------------------------------------------------------

CrossMine::CrossMine(int16_t x_, int16_t y_, uint16_t angle) : Bullet(x_, y_, 0, 0, 0, orbImage, 1, 1) {
  growW = growH = -50;
  hitPoints = 15;
  blitMode = BlitMode::Additive;
  collisionLayer = CollisionLayer::Air;
  // The maker chooses the cross's angle; zero also selects another blit mode for its shots in
  // update.
  spinAngle = angle;
}

bool CrossMine::update() {
  if (swept) return Bullet::update();  // a gem now: it only goes
  age = static_cast<uint16_t>(age + 1);
  // Passes when the low five bits of the age are 0, 4, 8 or 12: a short run of four-way shots,
  // then a pause. The age is already 1 on the first update, so the first run has three volleys, at
  // 4, 8 and 12.
  if ((age & 31) < 15 && (age & 3) == 0)
    for (int i = 0; i < 4; ++i)
      fireShot(DisplayList::AirShots, 0, x, y, 6, spinAngle + 90 * i, 0, 25, 0x502, spinAngle == 0 ? 5 : 0, -6);
  if (age >= 180) onEvent(nullptr, SpriteEvent::Destroyed);
  return Bullet::update();
}

void CrossMine::onEvent(Sprite*, int) {
  if (state == SpriteState::Remove) return;  // it bursts once, also when shot down just before its time
  explodeBefore(*this);
  const int r = gameRand() & 31;
  // Unlike BurstMine, the ring has twelve shots whether the mine timed out or was shot down.
  for (int i = 0; i < 12; ++i) fireShot(DisplayList::AirShots, 0, x, y, 8, r + 30 * i, 29, 25, 0x502, 4, -3);
  state = SpriteState::Remove;
}
