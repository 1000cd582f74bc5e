/*
 * Flies the smoke-trailing craft, the two kinds of spinner and the jet fighter. A spinner's pods
 * are child sprites with their own hit points; its update adds these up, kills the core through
 * onEvent when the sum is too low, and otherwise sets the pods round the core before it fires. The
 * jet fighter leaves movement, leaving and death to AirEnemy and adds a flame and, for the large
 * variant, guns. The factories return null when memory runs out, and also when a spinner lacks a
 * pod.
 */
#include "game/enemies/aircraft.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/draw.h"
#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sprites/bullet.h"
#include "engine/sprites/glows.h"
#include "engine/surface.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/explosions.h"
#include "game/game_random.h"
#include "game/game_state.h"
#include "game/item_objects.h"

namespace {

constexpr int16_t smokeCraftCourseWords[] = {5, 20, 4, 1, 5, 20, 4, 1, 5, 20, 4, 1, 5, 20, 4, -1, 5, 20, 4, -1, 11, 0};
constexpr int16_t smokePuffWords[] = {304, 0, 42, 303, 200, 0, 309, 300, static_cast<int16_t>(0xF800),
                                      304, 0, 37, 6,   0,   5, 307, 1,   305, 0, 2, 8, 0, 15, 1};
constexpr int16_t exhaustWords[] = {6, 0, 3, 6, 1, 0, 16, 10001, 2, 7, 1, 1, 8, 0, 6, 11, 0};

using script::view;

// A missing pod counts as one with no points left, so the sums in the updates need no null tests.
int podPoints(const Sprite* pod) { return pod ? pod->hitPoints : 0; }

// Sets a pod on a circle round (cx, cy), heading outward along its own arm. The angle may exceed
// 359, as spinAngle + 240 does, because it is wrapped first.
void placePod(Sprite* pod, int16_t cx, int16_t cy, int angle, int radius) {
  if (!pod) return;
  pod->direction = wrapAngle(angle);
  int16_t dx, dy;
  polarOffset(pod->direction, radius, dx, dy);
  pod->x = static_cast<int16_t>(cx + dx);
  pod->y = static_cast<int16_t>(cy + dy);
}

// Squared distance: it is used just to compare two points, so no root is needed.
int32_t distance2(int x, int y, const Sprite& s) {
  int32_t dx = s.x - x, dy = s.y - y;
  return dx * dx + dy * dy;
}

// Explosions as the first children of a list, not through its addChild.
void explodeInto(int list, int16_t x, int16_t y, int speed, int direction, int noRing, int size) {
  // Without a scene or list, l stays null and the new explosion is deleted below, since nothing
  // else would own it.
  Sprite* l = currentScene ? currentScene->layer(static_cast<std::size_t>(list)) : nullptr;
  Sprite* e = spawnObject(22, x, y, speed, wrapAngle(direction), noRing, 46, size);
  if (!e) return;
  if (l)
    l->addChildFront(e);
  else
    delete e;
}

}  // namespace

namespace aircraft_programs {
// setScript takes the address of these objects, so they are shared constants with static storage
// and not built for each craft.
const MotionScript smokeCraftCourse = view(smokeCraftCourseWords);
const MotionScript smokePuff = view(smokePuffWords);
const MotionScript exhaust = view(exhaustWords);
}  // namespace aircraft_programs

// ---- SmokeCraft ------------------------------------------------------------------

SmokeCraft::SmokeCraft(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, 0, imageSetId) {
  collisionLayer = CollisionLayer::Air;
  hitPoints = 40;
  setScript(&aircraft_programs::smokeCraftCourse);
}

bool SmokeCraft::update() {
  // The age is tested before it is raised, so the first puff comes on the first update and the
  // next ones four updates apart.
  if ((age & 3) == 0) {
    // Straight into list 9 as its first child, so the puffs stay behind as a trail.
    Sprite* list = currentScene ? currentScene->layer(DisplayList::BigCraft) : nullptr;
    // The list is checked before the puff is made, so a puff without a list never has to be freed.
    if (list) {
      if (auto* puff = new (std::nothrow) RadialGlow(x, static_cast<int16_t>(y + 8), 42, 0)) {
        puff->setScript(&aircraft_programs::smokePuff);
        list->addChildFront(puff);
      }
    }
  }
  age = static_cast<uint16_t>(age + 1);
  // The size pulses over eight updates: age 8 gives -4, age 12 gives 0, and age 16 gives -4 again.
  growW = growH = static_cast<int16_t>(-std::abs((age & 7) - 4));
  // The course is expected to end below the screen: this is the one edge tested here.
  if (y > 380) state = SpriteState::Remove;
  return Sprite::update();
}

void SmokeCraft::onEvent(Sprite*, int) {
  // Two hits in one frame would otherwise pay the score and spill the gems twice.
  if (state == SpriteState::Remove) return;
  int b = gameRand() & 127;
  // Folds 120..127 back to 0..7, so b stays below 120 and three bursts 120 degrees apart can point
  // in any direction.
  if (b >= 120) b -= 120;
  int c = sceneTime() & 31;
  // Ten gems 36 degrees apart, the ring turned by c. The largest angle is 31 + 324 = 355, so no
  // wrap is needed. The random speed of 3 to 6 makes the ring ragged.
  for (int i = 0; i < 10; ++i) {
    int speedUp = gameRand() & 3;
    addToList(DisplayList::Effects, new (std::nothrow) ScoreGem(x, y, static_cast<int16_t>(3 + speedUp),
                                                                 static_cast<uint16_t>(c + 36 * i), 0, 15));
  }
  explodeInto(DisplayList::Effects, x, y, 0, 0, 0, 10);
  for (int d : {40, 160, 280}) explodeInto(DisplayList::Effects, x, y, 2, b + d, 1, 6);
  state = SpriteState::Remove;
  scoreCounter = static_cast<uint16_t>(scoreCounter + 10);
  chainGauge = static_cast<uint16_t>(chainGauge + 40);
}

// ---- Spinner ---------------------------------------------------------------------

Spinner::Spinner(int16_t x_, int16_t y_, uint16_t imageSetId, NoPods) : Sprite(x_, y_, 2, 90, 0, imageSetId) {
  // Shared by both spinners. The NoPods form lets TriSpinner add its own three pods without first
  // getting the pair made for a plain Spinner.
  hitPoints = 30;
  collisionLayer = CollisionLayer::Air;
}

Spinner::Spinner(int16_t x_, int16_t y_, uint16_t imageSetId) : Spinner(x_, y_, imageSetId, NoPods{}) {
  // These places are provisional: the first update moves the pods out to armLength.
  armA = addPod(static_cast<int16_t>(x - 20), y, 0);
  armB = addPod(static_cast<int16_t>(x + 20), y, 180);
  // Added last and at the front, so the glow comes ahead of the pods in the child list.
  addGlow(0xFFE8);
}

// The pod goes into the core's child list; the pointer returned is a second reference, kept so
// that update can place the pod and read its hit points. Null means that no memory was left, and
// createSpinner checks for that.
Sprite* Spinner::addPod(int16_t px, int16_t py, uint16_t heading) {
  auto* pod = new (std::nothrow) Sprite(px, py, 0, heading, 0, 89);
  if (!pod) return nullptr;
  pod->collisionLayer = CollisionLayer::Air;
  pod->hitPoints = podHitPoints;
  addChildFront(pod);
  return pod;
}

void Spinner::addGlow(uint16_t colour) {
  if (auto* glow = new (std::nothrow) GlowRing(x, y, colour)) addChildFront(glow);
}

void Spinner::fireWall(int fx, int fy, int speed, uint16_t aim, int mode) {
  // The cast yields null both for a failed shot and for a sprite that is not a Bullet, and then no
  // grace is set.
  if (auto* b = dynamic_cast<Bullet*>(fireShot(DisplayList::AirShots, 0, fx, fy, speed, aim, 29, 25, 0x501, mode, -6)))
    b->graceFrames = 30;
}

bool Spinner::update() {
  age = static_cast<uint16_t>(age + 1);
  // A spinner that dies this frame still takes the y tests and may fire its
  // wall; only the spin stops.
  if (podPoints(armA) + podPoints(armB) < deathBelow) {
    // Pods at 100 and 61 add up to 161 and the core lives; one point less and it dies. It does not
    // matter which pod took the damage. The handler ignores its arguments, so a null sender is
    // fine.
    onEvent(nullptr, 0);
  } else {
    // Five degrees an update makes a full turn in 72 updates.
    spinAngle = wrapAngle(spinAngle + 5);
    int16_t dx, dy;
    polarOffset(spinAngle, armLength, dx, dy);
    if (armA) {
      armA->direction = spinAngle;
      armA->x = static_cast<int16_t>(x + dx);
      armA->y = static_cast<int16_t>(y + dy);
    }
    // Arm B mirrors arm A through the core, so the same offset is subtracted.
    if (armB) {
      armB->direction = wrapAngle(spinAngle + 180);
      armB->x = static_cast<int16_t>(x - dx);
      armB->y = static_cast<int16_t>(y - dy);
    }
  }

  // Below y 320 the spinner still turns and moves but holds its fire; below 400 it is removed.
  if (y > 400) state = SpriteState::Remove;
  if (y > 320) return Sprite::update();

  if ((age & 31) == 0) {
    // One aim, taken from the core, serves all seven bullets, so they fly side by side as a wall
    // and do not converge on the ship.
    uint16_t b = aimAngle(x, y);
    fireWall(x, y, 11, b, 4);
    const Sprite* ship = currentScene ? currentScene->subject : nullptr;
    int16_t dx, dy;
    polarOffset(spinAngle, armLength, dx, dy);  // where arm A's end is
    // True when arm A's end is closer to the ship than arm B's. Without a ship arm A counts as the
    // closer one.
    bool near = !ship || distance2(x + dx, y + dy, *ship) < distance2(x - dx, y - dy, *ship);
    for (int i = 0; i < 3; ++i) {
      polarOffset(spinAngle, 16 + 16 * i, dx, dy);
      // The speeds change evenly along the line: with arm A nearer they run 8, 9, 10 from its tip
      // inward, 11 at the core, then 12, 13, 14 out to the tip of B. The bullets therefore stay in
      // a straight row that swings round as it flies.
      fireWall(x + dx, y + dy, near ? 10 - i : 12 + i, b, 4);
      fireWall(x - dx, y - dy, near ? 12 + i : 10 - i, b, 4);
    }
  }
  return Sprite::update();
}

void Spinner::onEvent(Sprite*, int) {
  // Keeps the score and the item from being given twice, as both a hit and update can call this.
  if (state == SpriteState::Remove) return;
  explodeBefore(*this);
  state = SpriteState::Remove;
  scoreCounter = static_cast<uint16_t>(scoreCounter + 5);
  chainGauge = static_cast<uint16_t>(chainGauge + 30);
  dropItem(1, this);
}

// ---- TriSpinner ------------------------------------------------------------------

TriSpinner::TriSpinner(int16_t x_, int16_t y_, uint16_t imageSetId) : Spinner(x_, y_, imageSetId, NoPods{}) {
  // Pods B and C start on the same spot; the first update's placePod calls spread the three 120
  // degrees apart.
  armA = addPod(static_cast<int16_t>(x - 20), y, 0);
  armB = addPod(static_cast<int16_t>(x + 20), y, 120);
  armC = addPod(static_cast<int16_t>(x + 20), y, 240);
  addGlow(0xFFFF);
}

bool TriSpinner::update() {
  // As a Spinner's, a death stops only the turn (and the age), not the rest.
  if (podPoints(armA) + podPoints(armB) + podPoints(armC) < deathBelow) {
    // The limit in the test above is TriSpinner's own deathBelow of 241, which hides the Spinner's
    // 161.
    onEvent(nullptr, 0);
  } else {
    // Read before the age goes up, so the core turns back 5 degrees on every second update, a full
    // turn in 144.
    bool even = (age & 1) == 0;
    age = static_cast<uint16_t>(age + 1);
    if (even) spinAngle = wrapAngle(spinAngle - 5);
    placePod(armA, x, y, spinAngle, armLength);
    placePod(armB, x, y, spinAngle + 120, armLength);
    placePod(armC, x, y, spinAngle + 240, armLength);
  }

  if (y > 400) state = SpriteState::Remove;
  if (y > 320) return Sprite::update();

  if ((age & 31) == 0) {
    uint16_t b = aimAngle(x, y);
    // Volleys come when the age is a multiple of 32, and this alternates them: age 32 gives a
    // wall, age 64 does not.
    bool wall = (age & 63) != 0;
    // In a wall volley the core's bullet and the fifteen on the arms share speed 12, so the
    // three-armed star keeps its shape. In the other kind the core's flies at 9 and the arms' at
    // 10 to 14, faster further out, so the star stretches.
    fireWall(x, y, wall ? 12 : 9, b, 1);
    for (int i = 0; i < 5; ++i) {
      // Radii 20 to 60, so the outer bullets start beyond the pods, which sit at armLength.
      int r = 20 + 10 * i;
      for (int turn : {0, 120, 240}) {
        int16_t dx, dy;
        polarOffset(wrapAngle(spinAngle + turn), r, dx, dy);
        fireWall(x + dx, y + dy, wall ? 12 : 10 + i, b, 1);
      }
    }
  }
  return Sprite::update();
}

void TriSpinner::onEvent(Sprite*, int) {
  if (state == SpriteState::Remove) return;
  explodeBefore(*this);
  // One burst in the middle, then one more along each arm as it stood at death.
  for (int turn : {0, 120, 240}) explodeBefore(*this, 0, 2, wrapAngle(spinAngle + turn));
  state = SpriteState::Remove;
  scoreCounter = static_cast<uint16_t>(scoreCounter + 8);
  chainGauge = static_cast<uint16_t>(chainGauge + 40);
  dropItem(2, this);
}

// ---- GlowRing --------------------------------------------------------------------

GlowRing::GlowRing(int16_t x_, int16_t y_, uint16_t colour) : Sprite(x_, y_, 0, 0, 0, 0) {
  // The ten entries share one colour; the fade outward comes from alpha alone.
  std::fill(std::begin(colours), std::end(colours), colour);
}

bool GlowRing::update() {
  age = static_cast<uint16_t>(age + 1);
  // a falls from 8 to 0 and climbs back over 16 updates, which makes the light pulse. At a = 8
  // entry 0 would be 288 and is capped at 255, entry 2 is 224, and entry 9 is 0 at any time.
  // Without the cap the cast to eight bits would turn 288 into 32.
  int a = std::abs((age & 15) - 8);
  for (int k = 0; k < 10; ++k) alpha[k] = static_cast<uint8_t>(std::min(4 * a * (9 - k), 255));
  return Sprite::update();
}

void GlowRing::draw() {
  if (state == SpriteState::Hidden) return;
  // Without a target the ring is skipped, but the children still get their draw call.
  if (renderTarget) drawRing(*renderTarget, x, y, 0, 9, alpha, colours, 8);
  drawChildren();
}

// ---- JetFighter ------------------------------------------------------------------

JetFighter::JetFighter(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                       uint16_t imageSetId, uint16_t variant_)
    : AirEnemy(x_, y_, speed_, direction_, scriptId, imageSetId, 0), variant(variant_) {
  // The flame is a child, and the fighter is still built if it cannot be made.
  auto* flame = new (std::nothrow) Sprite(x, y, 0, 0, 0, 19);
  if (flame) {
    flame->setScript(&aircraft_programs::exhaust);
    addChildFront(flame);
  }
  if (variant == 1) {
    hitPoints = 16;
    growW = growH = 16;
    blitMode = 4;
    // The flame gets the same growth and blit mode as the body, so that the two match in size and
    // look.
    if (flame) {
      flame->growW = flame->growH = 16;
      flame->blitMode = 4;
    }
  } else {
    hitPoints = 3;
  }
}

bool JetFighter::update() {
  if (variant == 1) {
    int a = sceneTime() & 63;
    // Lets through a = 1, 5, 9, 13 and 17: five pairs of shots, then a pause until the 64-frame
    // cycle restarts. The clock is the scene's, not the craft's age, so large fighters on screen
    // together fire in step.
    if ((a & 3) == 1 && a < 18) {
      int16_t ox, oy;
      // The guns sit 28 pixels to either side, at right angles to the heading; one offset is added
      // and subtracted.
      polarOffset(wrapAngle(direction + 90), 28, ox, oy);
      fireShot(DisplayList::GroundShots, 1, x + ox, y + oy, 16, direction, 29, 4, 0x502, 1, -4);
      fireShot(DisplayList::GroundShots, 1, x - ox, y - oy, 16, direction, 29, 4, 0x502, 1, -4);
    }
  }
  return AirEnemy::update();
}

// ---- factories -------------------------------------------------------------------

Sprite* createSmokeCraft(int x, int y, int speed, uint16_t direction, uint16_t, uint16_t imageSetId, uint16_t) {
  return new (std::nothrow) SmokeCraft(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                       static_cast<int16_t>(speed), direction, imageSetId);
}

Sprite* createSpinner(int x, int y, int, uint16_t, uint16_t, uint16_t imageSetId, uint16_t extra) {
  auto px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
  // A TriSpinner is handled through its base pointer from here on.
  Spinner* s = extra != 0 ? new (std::nothrow) TriSpinner(px, py, imageSetId)
                          : new (std::nothrow) Spinner(px, py, imageSetId);
  if (!s) return nullptr;
  // Without all its pods a spinner could never be destroyed: leave it out.
  auto* tri = dynamic_cast<TriSpinner*>(s);
  // A TriSpinner's third pod is tested apart, because the base class does not know it.
  if (!s->armA || !s->armB || (tri && !tri->armC)) {
    delete s;
    return nullptr;
  }
  return s;
}

Sprite* createJetFighter(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                         uint16_t variant) {
  return new (std::nothrow) JetFighter(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                       static_cast<int16_t>(speed), direction, scriptId, imageSetId, variant);
}
