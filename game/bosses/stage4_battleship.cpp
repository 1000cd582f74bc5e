/*
 * Runs a battleship built from child sprites, and the flying craft that follows it. The hull
 * cannot be hit; its hitPoints counts the cannons still standing, and at zero the core opens.
 * Destroying the core puts the hull on its sinking script and into the sinking state, and once it
 * has dropped far enough its update releases the second form, exactly once. That form steps
 * through phases as its strength passes thresholds, while its satellites read their parent's
 * position and phase each frame to place themselves and choose their fire.
 */
#include "game/bosses/stage4_battleship.h"

#include <new>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/gauge.h"
#include "engine/surface.h"
#include "engine/vibration.h"
#include "game/bosses/boss_common.h"
#include "game/bosses/boss_kinds_b.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/projectiles.h"
#include "game/game_random.h"
#include "game/game_state.h"
#include "game/item_objects.h"

namespace battleship_programs {
namespace {
constexpr int16_t courseWords[] = {5,   120, 3, 0,   5,   200, 3, 1,   5,   160, 101, 0,   5,   200, 3, 2,
                                   101, 45,  5, 265, 3,   1,   101, 90, 5,   600, 3,   2,   101, 135, 5, 265,
                                   101, 180, 5, 200, 101, 225, 5,   265, 3,   1,   101, 270, 5,   600, 3, 2,
                                   101, 315, 5, 265, 101, 0,   5,   100, 101, 90,  5,   260, 3,   0,   22};
constexpr int16_t sinkingWords[] = {6, 0, 8, 3, 8, 101, 0,  5, 1, 101, 180, 5, 2,  101, 0, 5, 1, 8, 0, 5, 101, 90,
                                    3, 4, 5, 30, 4, 2, 5, 30, 4, 2, 5, 30, 4, 2, 5, 30, 4, 2, 5, 30, 1};
constexpr int16_t entranceWords[] = {5, 70, 3, 0, 101, 90, 5, 100, 3, 6, 5, 40, 3, 4, 5, 20, 3, 2, 5, 20, 3, 0, 18, 4, 22};
constexpr int16_t swayWords[] = {3, 1, 101, 0, 5, 100, 101, 180, 5, 200, 101, 0, 5, 100, 11, 4};
// The length is deduced from the array type, so adding words to a table needs no second edit.
template <std::size_t N>
constexpr MotionScript program(const int16_t (&w)[N]) {
  return MotionScript{w, N};
}
}  // namespace
const MotionScript course = program(courseWords);
const MotionScript sinking = program(sinkingWords);
const MotionScript secondFormEntrance = program(entranceWords);
const MotionScript secondFormSway = program(swayWords);
}  // namespace battleship_programs

namespace {

// Everything fired through fireShot here goes to this list, from ship and second form alike.
constexpr int shotList = DisplayList::AirShots;

// A wreck left where a part of the ship was, inserted before it.
Sprite* addWreck(Sprite& part, int grow) {
  // The wreck becomes a sibling of the part, under the same parent, so it goes on travelling with
  // the ship after the part is gone. Null means no wreck was made, and callers then skip the
  // explosion and smoke that would hang on it.
  auto* wreck = new (std::nothrow) Sprite(part.x, part.y, 0, 0, 18, 30);
  if (!wreck) return nullptr;
  wreck->growW = wreck->growH = static_cast<int16_t>(grow);
  part.insertBefore(wreck);
  return wreck;
}

void addSmoke(Sprite& wreck) {
  if (auto* smoke = new (std::nothrow) Emitter(wreck.x, wreck.y, 0, 90, 17, 0, Emitter::ownChildren))
    wreck.addChildFront(smoke);
}

void addExplosion(Sprite& to, int speed, int direction) {
  if (Sprite* e = spawnObject(22, to.x, to.y, speed, direction, 0, 46, 0)) to.addChildFront(e);
}

// One row places a mirrored pair: x is the distance from the ship's centre line to either side, y
// the offset from its position. The delays are in frames and may differ between left and right, as
// the 280 and 320 of the first row do.
struct HatchPlace {
  int16_t x, y;
  uint16_t type, cycle, openLimit;
  int16_t delayLeft, delayRight;
};
// Nine rows give eighteen hatches. Stepped delays make neighbours open in turn: the three at y 309
// wait 60, 90 and 120 frames.
constexpr HatchPlace hatchPlaces[] = {
    {105, 240, 1, 220, 200, 280, 320}, {85, 309, 0, 230, 180, 60, 60},   {118, 309, 0, 230, 180, 90, 90},
    {151, 309, 0, 230, 180, 120, 120}, {303, 39, 0, 230, 180, 0, 0},     {339, 39, 0, 230, 180, 40, 40},
    {200, -116, 1, 230, 210, 0, 0},    {280, -116, 1, 230, 210, 30, 30}, {360, -116, 1, 230, 210, 60, 60},
};

// A part that could not be allocated is left out and the rest of the ship is still built.
template <class T>
void addPart(Sprite& ship, T* part) {
  if (part) ship.addChildFront(part);
}

}  // namespace

// ---- the hull ------------------------------------------------------------------------------

Battleship::Battleship(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, 0, imageSetId) {
  setScript(&battleship_programs::course);
  for (const HatchPlace& h : hatchPlaces) {
    addPart(*this, new (std::nothrow) BattleshipHatch(static_cast<int16_t>(x - h.x), static_cast<int16_t>(y + h.y),
                                                      h.type, h.cycle, h.openLimit, h.delayLeft));
    addPart(*this, new (std::nothrow) BattleshipHatch(static_cast<int16_t>(x + h.x), static_cast<int16_t>(y + h.y),
                                                      h.type, h.cycle, h.openLimit, h.delayRight));
  }
  // The last argument is the frame of each 64-frame cycle on which the cannon fires. With 31 for
  // this pair and 0 for the other, the pairs take turns, about half a cycle apart.
  addPart(*this, new (std::nothrow) BattleshipCannon(static_cast<int16_t>(x - 65), static_cast<int16_t>(y + 3), 31));
  addPart(*this, new (std::nothrow) BattleshipCannon(static_cast<int16_t>(x + 65), static_cast<int16_t>(y + 3), 31));
  addPart(*this, new (std::nothrow) BattleshipCannon(static_cast<int16_t>(x - 65), static_cast<int16_t>(y - 97), 0));
  addPart(*this, new (std::nothrow) BattleshipCannon(static_cast<int16_t>(x + 65), static_cast<int16_t>(y - 97), 0));
  addPart(*this, new (std::nothrow) BattleshipCore(x, static_cast<int16_t>(y - 47)));
  addPart(*this, new (std::nothrow) ItemCarrier(static_cast<int16_t>(x + 220), static_cast<int16_t>(y - 60), 5, 20));
  collisionLayer = CollisionLayer::Inert;
  // One point for each of the four cannons. The hull itself is Inert, so hits never touch this
  // count; add or remove a cannon and it must change too.
  hitPoints = 4;
}

bool Battleship::update() {
  const uint16_t t = sceneTime();
  // The upper edge of the hull decides the end: past 149 while sinking the second form appears,
  // past 320 the hull is removed.
  const int top = y - height / 2;
  if (top > 320) {
    state = SpriteState::Remove;
  } else if (top > 149 && state == sinking) {
    if (auto* second = new (std::nothrow) Stage4BossB) {
      // The second form joins the hull's parent, or else the big craft list, and never the hull,
      // whose removal it has to outlive. If neither exists it is deleted at once.
      if (Sprite* own = parent ? parent : boss::list(DisplayList::BigCraft))
        own->addChild(second, 0);
      else
        delete second;
    }
    // Leaving the sinking state is what keeps a second boss from appearing on the next frame. The
    // sinking script runs on regardless.
    state = SpriteState::Normal;
  }
  // While the hull is far down, a row of thirteen rockets rises every 32 frames from y 340, spaced
  // 40 pixels apart from 240 left of the ship to 240 right of it.
  if (state != SpriteState::Remove && y > 500 && (t & 31) == 0) {
    for (int i = 0; i < 13; ++i)
      if (Sprite* rocket = spawnObject(39, x + 40 * i - 240, 340, 4, 270, 0, 73, 0)) addChild(rocket, 0);
  }
  return Sprite::update();
}

void Battleship::draw() {
  if (state == SpriteState::Hidden) return;
  Surface* f = imageSet ? imageSet->frame(0) : nullptr;
  if (f && f->pixels && renderTarget) {
    // The image holds the left half of the ship. It is drawn once ending at x and once mirrored
    // starting at x, so the full hull is twice the sprite's width.
    const int16_t top = static_cast<int16_t>(y - height / 2);
    blit(*renderTarget, *f, static_cast<int16_t>(x - width), top, nullptr, static_cast<uint16_t>(blitMode),
         static_cast<uint16_t>(blitParam), 0);
    blit(*renderTarget, *f, x, top, nullptr, static_cast<uint16_t>(blitMode), static_cast<uint16_t>(blitParam),
         BlitFlags::MirrorX);
  }
  drawChildren();
}

Sprite* createBattleship(int x, int y, int speed, uint16_t direction, uint16_t, uint16_t imageSetId, uint16_t) {
  return new (std::nothrow) Battleship(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(speed),
                                       direction, imageSetId);
}

// ---- hatches -------------------------------------------------------------------------------

BattleshipHatch::BattleshipHatch(int16_t x_, int16_t y_, uint16_t type_, uint16_t cycle_, uint16_t openLimit_,
                                 int16_t delay_)
    : Sprite(x_, y_, 0, 0, 0, 75), type(type_), delay(delay_), cycle(cycle_), openLimit(openLimit_) {
  frame = type == 1 ? 1 : 0;
  // At difficulty 2 this gives 82 points for type 1 and 62 for the others.
  hitPoints = static_cast<uint16_t>((type == 1 ? 50 : 30) + 16 * difficulty);
  collisionLayer = CollisionLayer::Inert;
  spinAngle = 90;
}

bool BattleshipHatch::update() {
  if (state == SpriteState::Remove) return Sprite::update();
  // The value before the decrement is tested: a delay of 60 sits out 60 updates, a delay of 0
  // starts at once. Until then the hatch stays closed.
  const int16_t before = delay;
  delay = static_cast<int16_t>(delay - 1);
  if (before > 0) return Sprite::update();
  // The counter takes the values 0 to cycle inclusive, so a cycle of 230 repeats every 231 frames.
  counter = counter == cycle ? 0 : static_cast<uint16_t>(counter + 1);
  // Counts up while opening and down again from the limit. With a limit of 180 it reaches 8, fully
  // open, at count 8, is 8 for the last time at 180, 0 at 188 and negative for the rest of the
  // cycle. The hatch can be hit and fires just while the value is 8 or more.
  opening = static_cast<int16_t>(counter >= openLimit ? openLimit - counter + 8 : counter);
  collisionLayer = opening >= 8 ? CollisionLayer::Ground : CollisionLayer::Inert;
  if (opening >= 8 && (counter & 3) == 0) {
    if (type == 1) {
      // Five volleys, at counts 0 to 16 of every 64, each with three shots 120 degrees apart. The
      // 3-degree step after each volley turns the arms into a slow spiral.
      if ((counter & 63) < 20) {
        for (int k = 0; k < 3; ++k) fireShot(shotList, 2, x, y, 6, spinAngle + 120 * k, 28, 3, 0x502, 0, -2);
        spinAngle = wrapAngle(spinAngle + 3);
      }
    } else {
      const int f = counter & 63;
      // Aim is taken at counts 64 and 128, as the hatch is still closed at 0. The first burst
      // after opening, from count 8, therefore uses the angle left from before, which is straight
      // down the first time.
      if (f == 0) spinAngle = aimAngle(x, y);
      // With firing on every fourth count, f = 8 gives the middle shot alone, 12 and 16 all three
      // directions, and 20 just the two outer ones.
      if (f >= 6 && f <= 18) fireShot(shotList, 1, x, y, 10, spinAngle, 28, 4, 0x502, 0, -4);
      if (f >= 12 && f <= 22) {
        fireShot(shotList, 1, x, y, 10, spinAngle + 10, 28, 4);
        fireShot(shotList, 1, x, y, 10, spinAngle - 10, 28, 4);
      }
    }
  }
  return Sprite::update();
}

void BattleshipHatch::draw() {
  // Negative opening means fully shut, so nothing is drawn.
  if (opening < 0 || state == SpriteState::Hidden) return;
  if (opening >= 8) {
    Sprite::draw();
    return;
  }
  uint8_t flags = 0;
  Surface* f = currentFrame(false, flags);
  if (!f || !f->pixels || !renderTarget) return;
  // The slice's half-width stays local: the next update sets the opening anew.
  const int half = f->width / 2;
  // The visible slice grows from the middle in eighths. For a frame 40 pixels wide and an opening
  // of 4, half is 20 and d is 10, so the middle 20 pixels appear.
  const int d = (half * opening) >> 3;
  if (d == 0) return;
  const Rect src = Rect::make(half - d, 0, half + d, f->height);
  blit(*renderTarget, *f, static_cast<int16_t>(x - d), static_cast<int16_t>(y - f->height / 2), &src, 0, 0, 0);
}

void BattleshipHatch::onEvent(Sprite*, int) {
  // A hatch already marked for removal ignores further events, so it leaves one wreck and not
  // several.
  if (state == SpriteState::Remove) return;
  if (Sprite* wreck = addWreck(*this, -10)) {
    addExplosion(*wreck, 0, 0);
    addSmoke(*wreck);
  }
  state = SpriteState::Remove;
}

// ---- cannons -------------------------------------------------------------------------------

BattleshipCannon::BattleshipCannon(int16_t x_, int16_t y_, uint16_t firePhase_)
    : Sprite(x_, y_, 0, 0, 0, 76), firePhase(firePhase_) {
  collisionLayer = CollisionLayer::Ground;
  hitPoints = static_cast<uint16_t>(120 + 16 * difficulty);
}

// Turns one degree a frame toward the ship and fires along the barrel's direction, not along the
// aim, so a fast ship can outrun the gun.
bool BattleshipCannon::update() {
  if (state == SpriteState::Remove) return Sprite::update();
  const int a = aimAngle(x, y);
  const int h = direction;
  // Lifts the aim so that it is never below the heading: aim 10 and heading 350 give 370, a gap of
  // 20, and the barrel turns up. Gaps over 185 turn it down. From 175 to 185, with the ship almost
  // directly behind, it holds still and does not dither between the two ways round.
  const int d = a < h ? a + 360 : a;
  if (d > h + 185)
    direction = wrapAngle(h - 1);
  else if (d < h + 175)
    direction = wrapAngle(h + 1);
  if ((sceneTime() & 63) == firePhase) {
    int16_t ox, oy;
    polarOffset(direction, 36, ox, oy);
    const int mx = x + ox, my = y + oy;
    // Five shots share the heading at speeds 14 down to 10 and so draw out into a line. The pairs
    // below, 2 and 4 degrees to each side at speeds 13 and 12, give it the shape of an arrowhead.
    for (int i = 0; i < 5; ++i) fireShot(shotList, 2, mx, my, 14 - i, direction, 29, 3, 0x502, 0, -i);
    for (int j = 1; j <= 2; ++j) {
      fireShot(shotList, 2, mx, my, 14 - j, direction + 2 * j, 29, 3, 0x502, 0, -j);
      fireShot(shotList, 2, mx, my, 14 - j, direction - 2 * j, 29, 3, 0x502, 0, -j);
    }
  }
  return Sprite::update();
}

void BattleshipCannon::onEvent(Sprite*, int) {
  if (state == SpriteState::Remove) return;
  if (Sprite* wreck = addWreck(*this, -2)) {
    addExplosion(*wreck, 0, 0);
    addSmoke(*wreck);
  }
  state = SpriteState::Remove;
  // Tells the hull that one cannon less is standing; the core watches for zero. The removal test
  // above makes each cannon count once, and the check against zero keeps the unsigned value from
  // wrapping.
  if (parent && parent->hitPoints > 0) parent->hitPoints = static_cast<uint16_t>(parent->hitPoints - 1);
}

// ---- the core ------------------------------------------------------------------------------

BattleshipCore::BattleshipCore(int16_t x_, int16_t y_) : Sprite(x_, y_, 0, 0, 0, 77) {
  hitPoints = 300;
  collisionLayer = CollisionLayer::Inert;
  spinAngle = 90;
}

// Closed and silent until the hull's count reaches zero. After that its own strength sets the
// pattern: above 200 steady fans, 101 to 200 the same fans with random scatter, 100 and below full
// rings.
bool BattleshipCore::update() {
  if (state == SpriteState::Remove) return Sprite::update();
  if (parent && parent->hitPoints == 0 && collisionLayer == CollisionLayer::Inert)
    collisionLayer = CollisionLayer::Ground;
  if (collisionLayer != CollisionLayer::Ground) return Sprite::update();
  const uint16_t t = sceneTime();
  const bool shaky = hitPoints <= 200;
  if (hitPoints > 100) {
    // One aim serves the whole 32-frame cycle: the fan of seven on frames 0 to 8, the fan of six
    // on 16 to 24, silence between them.
    if ((t & 31) == 0) spinAngle = aimAngle(x, y);
    if ((t & 31) <= 8) {
      for (int i = 0; i < 7; ++i) {
        int dir = spinAngle - 60 + 20 * i;
        // Scatter of -1 to 2 degrees for each shot; the fan of six uses -3 to 4.
        if (shaky) dir += (gameRand() & 3) - 1;
        fireShot(shotList, 2, x, y, 11, dir, 28, 3);
      }
    } else if ((t & 31) <= 24 && (t & 16) != 0) {
      // Six shots from 50 degrees below the aim to 50 above fall midway between the seven of the
      // first fan, which stand at 60, 40, 20 and 0, and so close its lanes.
      for (int i = 0; i < 6; ++i) {
        int dir = spinAngle - 50 + 20 * i;
        if (shaky) dir += (gameRand() & 7) - 3;
        fireShot(shotList, 2, x, y, 14, dir, 29, 3);
      }
    }
  } else if ((t & 15) == 1) {
    // Nine groups of seven shots span 24 degrees each and leave gaps of 16. From base 3 the first
    // gap runs from 27 to 43; the next ring, from base 29, fills 29 to 53, so a gap does not stay
    // open for two rings.
    const int b = (t & 16) ? 29 : 3;
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 7; ++j) fireShot(shotList, 1, x, y, 8, b + 40 * i + 4 * j, 28, 4);
  }
  return Sprite::update();
}

void BattleshipCore::onEvent(Sprite*, int) {
  if (state == SpriteState::Remove) return;
  if (Sprite* wreck = addWreck(*this, -2)) {
    // Three explosions drift apart at headings 120 degrees from one another.
    addExplosion(*wreck, 2, 270);
    addExplosion(*wreck, 2, 30);
    addExplosion(*wreck, 2, 150);
    addSmoke(*wreck);
  }
  state = SpriteState::Remove;
  if (parent) {
    // The script makes the hull go down, and the state tells Battleship::update to release the
    // second form when it is low enough. Both are needed.
    parent->setScript(&battleship_programs::sinking);
    parent->state = Battleship::sinking;
  }
  vibrate(3, 250, 20);
  scoreCounter = static_cast<uint16_t>(scoreCounter + 50);
  boss::addWarningBanner();
}

// ---- the second form -----------------------------------------------------------------------

Stage4BossB::Stage4BossB() : Sprite(120, 320, 12, 270, 0, 78) {
  setScript(&battleship_programs::secondFormEntrance);
  collisionLayer = CollisionLayer::Inert;
  spinAngle = 90;
  hitPoints = 2000;
  // The headings put the three satellites evenly on their circle; their own update does the
  // placing.
  for (uint16_t h : {0, 120, 240})
    if (auto* s = new (std::nothrow) BossSatellite(h)) addChildFront(s);
  gauge.reset(boss::addGauge(boss::stage4BossBThresholds, 5, this));
}

void Stage4BossB::changePhase() { boss::changePhase(*this, boss::stage4BossBRecipe, phase); }

bool Stage4BossB::update() {
  counter = static_cast<uint16_t>(counter + 1);
  const uint16_t c = counter;
  const int d = c & 63;
  // Entering a phase sets the strength to a fixed value, so damage beyond the threshold is lost.
  // The test comes before the attacks, which means the new phase can fire on this very frame.
  if (boss::passThreshold(phase, hitPoints, boss::stage4BossBThresholds)) {
    changePhase();
    switch (phase) {
      case 1:
        setScript(&battleship_programs::secondFormSway);
        hitPoints = 1600;
        break;
      case 2:
        hitPoints = 1200;
        break;
      case 3:
        hitPoints = 750;
        break;
      default:
        collisionLayer = CollisionLayer::Inert;
        hitPoints = 400;
        break;
    }
  }
  switch (phase) {
    case 0:
      if (collisionLayer == CollisionLayer::Air && d <= 16 && (d & 3) == 0) {
        if (d == 0) spinAngle = aimAngle(x, y);
        // s is the angle between neighbours in a fan of nine. In one 64-frame cycle it grows 0, 8,
        // 16, 24, 32 and the fan opens; in the next it shrinks from 32 to 0 and the fan closes on
        // the aim.
        const int s = (c & 64) ? 2 * (16 - d) : 2 * d;
        for (int k = 0; k < 9; ++k) fireShot(shotList, 2, x, y, 8 + d / 4, spinAngle - 4 * s + k * s, 28, 3);
      }
      break;
    case 1:
      if (d <= 24 && (d & 3) == 0) {
        if (d == 0) spinAngle = aimAngle(x, y);
        if (c & 64) {
          // Five shots whose spacing widens from 12 to 18 degrees over seven volleys.
          const int s = d / 4 + 12;
          for (int k = 0; k < 5; ++k) fireShot(shotList, 1, x, y, 9, spinAngle - 2 * s + k * s, 28, 4, 0x502, 4);
        } else {
          // Here three double shots close in: the side pairs start 48 degrees off the aim at speed
          // 6 and by d = 24 lie on it at speed 18.
          const int s = 48 - 2 * d;
          for (int k = -1; k <= 1; ++k) {
            fireShot(shotList, 1, x - 3, y, d / 2 + 6, spinAngle + k * s, 28, 4);
            fireShot(shotList, 1, x + 3, y, d / 2 + 6, spinAngle + k * s, 28, 4);
          }
        }
      }
      break;
    case 2:
      if ((c & 31) == 0) {
        spinAngle = aimAngle(x, y);
        if ((c & 32) == 0) {
          // Nine bullets from 88 degrees on one side of the aim to 88 on the other, all set to
          // burst 15 frames from now.
          for (int k = 0; k < 9; ++k) {
            auto* b = new (std::nothrow)
                TimedBullet(x, y, 6, wrapAngle(spinAngle - 88 + 22 * k), 4, 25, DisplayList::AirShots);
            if (!b) continue;
            b->blitMode = 0;
            b->burstTime = static_cast<uint16_t>(sceneTime() + 15);
            b->growW = b->growH = -2;
            addToList(shotList, b);
          }
        }
      }
      // Not an else: at e = 0 the aim just renewed starts the streams.
      if ((c & 32) && (c & 31) < 16) {
        // Two streams sweep across each other in 16 frames: the left one from -60 to +120 degrees
        // off the aim, the right one from +60 to -105. They pass near e = 5, at 0 and +5.
        const int e = c & 31;
        fireShot(shotList, 1, x - 6, y, e / 4 + 7, spinAngle + 12 * e - 60, 28, 4);
        fireShot(shotList, 1, x - 6, y, e / 4 + 8, spinAngle + 12 * e - 60, 28, 4);
        fireShot(shotList, 1, x + 6, y, e / 4 + 7, spinAngle - 11 * e + 60, 28, 4);
        fireShot(shotList, 1, x + 6, y, e / 4 + 8, spinAngle - 11 * e + 60, 28, 4);
      }
      break;
    case 3:
      // Waits for the sway script to come to its jump, so the craft finishes its round before it
      // stops for good.
      if (script && scriptWord() == MotionOp::Jump) {
        script = nullptr;
        speed = 0;
      }
      if ((c & 64) && (c & 31) == 1) {
        int16_t sx, sy;
        const bool hasShip = currentScene && currentScene->subject;
        shipPosition(sx, sy);
        // Twenty shots start on a circle of radius 50 and all head for the point halfway to the
        // ship, where they meet and fan out again. With no ship they go straight down.
        const int mx = (x + sx) / 2, my = (y + sy) / 2;
        for (int k = 0; k < 20; ++k) {
          int16_t ox, oy;
          polarOffset(18 * k, 50, ox, oy);
          const int px = x + ox, py = y + oy;
          spinAngle = hasShip ? wrapAngle(angleOf(static_cast<int16_t>(mx - px), static_cast<int16_t>(my - py))) : 90;
          fireShot(shotList, 2, px, py, 9, spinAngle, 29, 3);
        }
      } else if (d > 10 && d < 50) {
        spinAngle = aimAngle(x, y);
        int16_t ox, oy;
        // Two shots a frame from opposite points of a circle of radius 36, moving on 9 degrees
        // each time: 9 at d = 11, 351 at d = 49. Both use the aim from the centre, so they fly in
        // parallel.
        polarOffset(9 * (d - 10), 36, ox, oy);
        fireShot(shotList, 2, x + ox, y + oy, 9, spinAngle, 28, 3);
        fireShot(shotList, 2, x - ox, y - oy, 9, spinAngle, 28, 3);
      }
      break;
    case 4:
      boss::runDefeat(*this, phase, boss::stage4BossBRecipe, c);
      break;
    default:
      break;
  }
  return Sprite::update();
}

void Stage4BossB::draw() {
  if (state == SpriteState::Hidden) return;
  Surface* f = imageSet ? imageSet->frame(1) : nullptr;
  if (f && f->pixels && renderTarget) {
    const int16_t top = static_cast<int16_t>(y - f->height / 2 + 25);
    // The side piece is drawn twice, 40 pixels to either side and mirrored on the right, and
    // before the sprite itself, so the body covers the inner edges.
    blit(*renderTarget, *f, static_cast<int16_t>(x - f->width / 2 - 40), top, nullptr, 0, 0, 0);
    blit(*renderTarget, *f, static_cast<int16_t>(x - f->width / 2 + 40), top, nullptr, 0, 0, BlitFlags::MirrorX);
  }
  Sprite::draw();
}

// ---- satellites ----------------------------------------------------------------------------

BossSatellite::BossSatellite(uint16_t heading) : Sprite(0, 0, 0, heading, 0, 79) {}

bool BossSatellite::update() {
  counter = static_cast<uint16_t>(counter + 1);
  const uint16_t c = counter;
  auto* boss = dynamic_cast<Stage4BossB*>(parent);
  // Without a Stage4BossB as parent the phase reads as 0, and the test in that case then keeps the
  // satellite from firing.
  const uint16_t phase = boss ? boss->phase : 0;
  // A round takes 72 frames at 5 degrees a frame. In phase 3 it moves just on every fourth frame
  // and needs 288.
  if (phase != 3 || (c & 3) == 1) direction = wrapAngle(direction + 5);
  int16_t ox, oy;
  polarOffset(direction, 48, ox, oy);
  if (boss) {
    // Placed afresh from the parent each frame, at twice the offset of 48, so the circle has a
    // radius of about 96 pixels.
    x = static_cast<int16_t>(boss->x + 2 * ox);
    y = static_cast<int16_t>(boss->y + 2 * oy);
    // Copied so that the satellites flash along with the craft when it is hit.
    hitFlash = boss->hitFlash;
  }
  moveX = moveY = 0;
  switch (phase) {
    case 0:
      if (boss && boss->collisionLayer == CollisionLayer::Air && (c & 3) == 0) {
        // The shots below follow the satellite's direction, straight outward. The aim is stored
        // here and becomes the starting angle of the turning volleys in phases 1 and 3.
        spinAngle = aimAngle(x, y);
        for (int s = 8; s <= 10; ++s) fireShot(shotList, 1, x + 2 * ox, y + 2 * oy, s, direction, 28, 4);
      }
      break;
    case 1:
      if ((c & 15) == 0) {
        for (int k = 0; k < 3; ++k) fireShot(shotList, 2, x, y, 8, spinAngle + 120 * k, 29, 3);
        spinAngle = wrapAngle(spinAngle + 7);
      }
      break;
    case 2:
      if ((c & 15) == 0) {
        int16_t px, py;
        // A step of 10 pixels across the line of fire: three shots abreast go outward, and three
        // more go back through the centre.
        polarOffset(wrapAngle(direction + 90), 10, px, py);
        for (int back = 0; back <= 180; back += 180) {
          fireShot(shotList, 2, x + px, y + py, 8, direction + back, 29, 3);
          fireShot(shotList, 2, x, y, 8, direction + back, 29, 3);
          fireShot(shotList, 2, x - px, y - py, 8, direction + back, 29, 3);
        }
      }
      break;
    case 3:
      // Twelve volleys at counts 16 to 60 of every 64, then a pause. At 11 degrees a volley the
      // three arms turn 132 degrees in each burst.
      if ((c & 3) == 0 && (c & 63) > 15) {
        for (int k = 0; k < 3; ++k) fireShot(shotList, 1, x, y, 8, spinAngle + 120 * k, 0, 4, 0x502, 0, -4);
        spinAngle = wrapAngle(spinAngle + 11);
      }
      break;
    default:
      break;
  }
  // The base update is left out on purpose of the placement above: position and heading are set
  // here each frame, and no script or speed of its own may shift them.
  return true;
}
