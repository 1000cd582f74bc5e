/*
 * Holds two large enemies. The first flies in over a hidden ground map while the timeline waits;
 * its strength picks the attack, and its death shows the map again and moves the timeline on
 * before it shrinks away. The second is a ground machine: each update tests its threshold, sets up
 * a new phase if one is due, steers, fires and then runs the base sprite, so a new phase already
 * steers and fires on the frame it begins. Scripts carry the courses and the emitter fire; the
 * code adds shots timed by counters and by the state of the script.
 */
#include "game/bosses/stage3_bosses.h"

#include <cstdlib>
#include <new>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/glows.h"
#include "engine/surface.h"
#include "game/bosses/boss_common.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/explosions.h"
#include "game/enemies/projectiles.h"
#include "game/game_random.h"
#include "game/game_state.h"

namespace stage3_programs {
namespace {

constexpr int16_t midEntranceWords[] = {6, 0, 20, 5, 2, 13, -5, 14, -4, 8, 0, 3, 18, 4, 3, 0, 22};
// The left and right tables differ in one value, 13 against 347. The two add up to 360, which as
// angles makes them mirror images; the phase 0 pair of the stage boss does the same with 21 and
// 339. Tune such a pair together or the two sides lose their symmetry.
constexpr int16_t midGunLeftWords[] = {111, 1, 100, 1, 0, 1282, 4, 103, 4, 108, 90, 5, 3, 105, 3, 120, 240, 109, 13, 11, 11};
constexpr int16_t midGunRightWords[] = {111, 1,   100, 1, 0,   1282, 4,   103, 4,  108, 90,
                                        5,   3,   105, 3, 120, 240,  109, 347, 11, 11};
constexpr int16_t bodyWords[] = {5, 280, 3,   1, 101, 270, 5, 100, 101, 0, 3,   3,   5, 30,  101, 180, 5, 60,
                                 101, 0, 5,   30, 101, 270, 5, 60,  3,   1, 101, 270, 5, 100, 101, 180, 3, 3,
                                 5,   30, 101, 0, 5,   60,  101, 180, 5, 30, 101, 270, 5, 60, 11, 2};
constexpr int16_t bodyPhase1Words[] = {3, 6, 6, 0, 16, 101, 350, 5, 30, 101, 190, 5, 60, 101, 350, 5, 30, 8, 0, 5, 101, 270, 3, 1, 22};
constexpr int16_t bodyPhase3Words[] = {3, 4, 101, 270, 5, 32, 101, 0, 6, 0, 72, 5, 3, 102, 5, 8, 0, 11, 3, 4, 101, 270, 5, 40, 11, 0};
constexpr int16_t gunLeft0Words[] = {111, 1, 100, 1, 28, 1282, 4, 103, 6, 108, 90, 5, 5, 105, 3, 120, 240, 109, 21, 11, 11};
constexpr int16_t gunRight0Words[] = {111, 1,   100, 1, 28,  1282, 4,   103, 6,  108, 90,
                                      5,   5,   105, 3, 120, 240,  109, 339, 11, 11};
constexpr int16_t gunLeft1Words[] = {5,   30,  100, 2,   28,  1282, 3,   108, 10004, 103, 12,  109, 345, 110, -10, -20,
                                     104, -1,  110, -10, -10, 104,  -1,  110, -10,   0,   104, -1,  110, -10, 10,  104,
                                     -1,  110, -10, 20,  103, 12,   109, 30,  110,   10,  -20, 104, -1,  110, 10,  -10,
                                     104, -1,  110, 10,  0,   104,  -1,  110, 10,    10,  104, -1,  110, 10,  20,  103,
                                     12,  109, 345, 110, 0,   -20,  104, -1,  110,   0,   -10, 104, -1,  110, 0,   0,
                                     104, -1,  110, 0,   10,  104,  -1,  110, 0,     20,  5,   25,  11,  7};
constexpr int16_t gunRight1Words[] = {5,   50, 100, 1, 28, 1282, 4,   108, 10004, 103, 12, 105, 9, 40, 320, 103, 11,
                                      105, 9,  40,  318, 103, 10, 105, 9,   40, 316, 103,   9,   105, 9, 40, 292, 103,
                                      8,   105, 9,  40,  294, 103, 7,   105, 9,   40,  296,   5,   100, 11, 7};
constexpr int16_t glowWords[] = {304, 0, 16, 303, 200, 0, 309, 300, -1, 304, 5, 10, 6, 0, 5, 307, 1, 2, 8, 0, 15, 1};

using script::view;

}  // namespace

const MotionScript midEntrance = view(midEntranceWords);
const MotionScript midGunLeft = view(midGunLeftWords);
const MotionScript midGunRight = view(midGunRightWords);
const MotionScript body = view(bodyWords);
const MotionScript bodyPhase1 = view(bodyPhase1Words);
const MotionScript bodyPhase3 = view(bodyPhase3Words);
const MotionScript gunLeftPhase0 = view(gunLeft0Words);
const MotionScript gunRightPhase0 = view(gunRight0Words);
const MotionScript gunLeftPhase1 = view(gunLeft1Words);
const MotionScript gunRightPhase1 = view(gunRight1Words);
const MotionScript glow = view(glowWords);

}  // namespace stage3_programs

using namespace stage3_programs;

namespace {

// Used by the ground machine. The mid-boss keeps its direct shots as its own children and sends
// its emitters' bullets to the Effects list.
constexpr int shotList = DisplayList::GroundShots;

// A shot that stays the mid-boss's own child, so it moves with it.
void appendShot(Sprite& owner, int kind, int x, int y, int speed, int heading, int program, int image,
                int blitMode = 0) {
  // Headings are wrapped here, so callers may pass plain sums: an aim of 350 plus 16 arrives as 6.
  Sprite* s = spawnObject(kind, x, y, speed, wrapAngle(heading), program, image, 0x502);
  if (!s) return;
  s->blitMode = static_cast<int16_t>(blitMode);
  owner.addChildBack(s);
}

// Sets the blit mode and both grow values even when the defaults are used, so whatever the
// constructor chose is replaced. Returns null both when nothing was allocated and when the list
// did not take the shot.
template <class T>
T* toShots(T* s, int blitMode = 0, int grow = 0) {
  if (!s) return nullptr;
  s->blitMode = static_cast<int16_t>(blitMode);
  s->growW = s->growH = static_cast<int16_t>(grow);
  return addToList(shotList, s) ? s : nullptr;
}

// Unlinked one by one before deleting, so no destructor walks a torn ring.
void deleteChildren(Sprite& l) {
  Sprite* c = l.firstChild;
  // The parent lets go of the ring first, so it never points at a child that is already deleted.
  l.firstChild = nullptr;
  while (c) {
    Sprite* nx = c->next;
    // The children form a ring, and in a ring of one the node is its own neighbour. This must be
    // read before the node is linked to itself below, since after that every node would look like
    // the last.
    bool last = nx == c;
    c->prev->next = nx;
    nx->prev = c->prev;
    c->prev = c->next = c;
    c->parent = nullptr;
    delete c;
    c = last ? nullptr : nx;
  }
}

}  // namespace

// ---- MidBossCannon ------------------------------------------------------------------

MidBossCannon::MidBossCannon(int16_t x_, int16_t y_) : Sprite(x_, y_, 0, 0, 0, 65) {
  hitPoints = 50;
  collisionLayer = CollisionLayer::Inert;
}

// The layer doubles as the state of the cannon. It is Inert until the counter stands at 60, Air
// while it can fire and be broken, and Inert again once broken, which also silences it.
bool MidBossCannon::update() {
  if (counter == 60) collisionLayer = CollisionLayer::Air;
  uint16_t c = ++counter;
  bool armed = collisionLayer == CollisionLayer::Air;
  int speedOfLaser = 0;
  // In good order it fires one laser every 128 frames at speed 12. Below 26 points it fires nine
  // in a row, 8 frames apart at counts 1 to 65 of every 256, at speed 20.
  if (hitPoints >= 26) {
    if ((c & 127) == 1 && armed) speedOfLaser = 12;
  } else if ((c & 255) < 70 && (c & 7) == 1 && armed) {
    speedOfLaser = 20;
  }
  if (speedOfLaser)
    if (auto* l = new (std::nothrow) Laser(x, static_cast<int16_t>(y + 6), static_cast<int16_t>(speedOfLaser), 90))
      addChild(l, 1);
  return Sprite::update();
}

// Sender and code are ignored: the first event while the layer is Air breaks the cannon. It is not
// removed here but switches to its second frame and rides along until the mid-boss dies.
void MidBossCannon::onEvent(Sprite*, int) {
  // Broken once; a broken cannon stays on the mid-boss and cannot break again.
  if (collisionLayer == CollisionLayer::Inert) return;
  explodeBefore(*this);
  scoreCounter = static_cast<uint16_t>(scoreCounter + 20);
  frame = 1;
  collisionLayer = CollisionLayer::Inert;
  chainGauge = static_cast<uint16_t>(chainGauge + 30);
}

// ---- Stage3MidBoss ------------------------------------------------------------------

Stage3MidBoss::Stage3MidBoss(uint16_t imageSetId) : Sprite(120, -110, 8, 90, 0, imageSetId) {
  growW = 100;
  growH = 80;
  hitPoints = 1000;
  // Straight down, used by the stream in fight if the fight opens partway through a 32-frame
  // cycle, before the first aim has been taken.
  spinAngle = 90;
  // fight waits for the layer to become Air, so nothing is fired during the entrance.
  collisionLayer = CollisionLayer::Inert;
  setScript(&midEntrance);
  auto gun = [&](int dx) {
    auto* e = new (std::nothrow) Emitter(static_cast<int16_t>(x + dx), static_cast<int16_t>(y + 26), 0, 0, 0, 0,
                                         DisplayList::Effects);
    if (e) addChildFront(e);
    return e;
  };
  auto cannon = [&](int dx, int dy) {
    auto* c = new (std::nothrow) MidBossCannon(static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy));
    if (c) addChildFront(c);
    return c;
  };
  gunLeft = gun(-50);
  gunRight = gun(50);
  cannonLeft = cannon(-50, 52);
  cannonCentre = cannon(0, 64);
  cannonRight = cannon(50, 52);
  // The ground goes while it fights: what stood on it is gone for good.
  if (Sprite* l = boss::list(DisplayList::GroundGroup)) deleteChildren(*l);
  if (Sprite* map = boss::list(DisplayList::GroundMap)) map->state = SpriteState::Hidden;
}

// Strength alone selects the attack: 621 and up aimed fans, 201 to 620 the two emitters plus
// falling pairs, 200 and below death. die sets the layer to Inert, and since update calls this
// only while it is Air, die runs once.
void Stage3MidBoss::fight(uint16_t c) {
  uint16_t h = hitPoints;
  if (h >= 621) {
    if ((c & 31) == 0) {
      // The aim is stored as well as used: the stream below follows it for six frames, so it stays
      // a straight line even if the ship moves away. The fans spread outward: with an aim of 90
      // the left column fires at 106, 98 and 90, the right one at 74, 82 and 90.
      int a = spinAngle = aimAngle(x, y);
      static const int8_t from[6][3] = {{-12, -12, 16}, {-12, 0, 8}, {-12, 12, 0},
                                        {12, -12, -16}, {12, 0, -8}, {12, 12, 0}};
      for (const auto& f : from) appendShot(*this, 1, x + f[0], y + f[1], 8, a + f[2], 28, 4);
    }
    if ((c & 31) < 6) appendShot(*this, 2, x, y, 10, spinAngle, 0, 3);
  } else if (h > 200) {
    // The right gun's script serves as the mark that both guns have been started; without this
    // test the programs would be set again on every frame.
    if (gunRight && !gunRight->script) {
      if (gunLeft) gunLeft->setScript(&midGunLeft);
      gunRight->setScript(&midGunRight);
    }
    if ((c & 31) < 4) {
      // Four pairs on successive frames, each wider and lower than the last: 20 pixels out and 12
      // down at k = 0, 38 out and 24 down at k = 3. As all fall straight down, they form a
      // spreading wedge.
      int k = c & 31;
      appendShot(*this, 1, x - 6 * k - 20, y + 4 * k + 12, 4, 90, 30, 4, 4);
      appendShot(*this, 1, x + 6 * k + 20, y + 4 * k + 12, 4, 90, 30, 4, 4);
    }
  } else {
    die();
  }
}

void Stage3MidBoss::die() {
  // The emitters remain children while the mid-boss shrinks, so their programs have to be stopped
  // or they would fire on.
  for (Emitter* g : {gunLeft, gunRight})
    if (g && g->script) g->setScript(nullptr);
  // This ends the fight and, together with strength at or below 200, is what makes update start
  // the shrinking.
  collisionLayer = CollisionLayer::Inert;
  // The background layer waits on a halt; past it, it fades out and goes.
  if (Sprite* l = boss::list(8))
    if (l->firstChild) l->firstChild->pc = 15;
  if (Sprite* map = boss::list(DisplayList::GroundMap)) map->state = SpriteState::Normal;
  // The timeline stands on its halt word: one word on, the stage goes on.
  if (Sprite* timeline = boss::list(DisplayList::Timeline)) timeline->pc += 1;
  scoreCounter = static_cast<uint16_t>(scoreCounter + 20);
  chainGauge = static_cast<uint16_t>(chainGauge + 30);
  addToList(DisplayList::Effects, new (std::nothrow) BigExplosion(x, static_cast<int16_t>(y + 5)));
  for (MidBossCannon* c : {cannonLeft, cannonCentre, cannonRight})
    if (c) c->state = SpriteState::Remove;
}

bool Stage3MidBoss::update() {
  uint16_t c = ++counter;
  if (collisionLayer == CollisionLayer::Air) fight(c);
  // Inert alone is not enough, as the entrance is Inert too, but with 1000 points. The strength
  // test tells dying from arriving. Both sizes drop by one a frame and the sprite goes when growW
  // meets -31 exactly; from 0 that takes 31 frames.
  if (collisionLayer == CollisionLayer::Inert && hitPoints <= 200) {
    growW = static_cast<int16_t>(growW - 1);
    growH = static_cast<int16_t>(growH - 1);
    if (growW == -31) state = SpriteState::Remove;
  }
  return Sprite::update();
}

void Stage3MidBoss::draw() {
  Sprite::draw();
  ImageSet* lights = getImageSet(9);
  if (!lights || !renderTarget) return;
  // Two frames alternate on odd and even scene time, which makes the lights flicker. They are
  // drawn after the sprite and its children, so they lie on top.
  Surface* f = lights->frame((sceneTime() & 1) ? 4 : 3);
  if (!f || !f->pixels) return;
  for (int dx : {-25, 21})
    blit(*renderTarget, *f, static_cast<int16_t>(x + dx), static_cast<int16_t>(y - 29), nullptr, 4, 0,
         BlitFlags::MirrorY);
}

// ---- Stage3Boss ---------------------------------------------------------------------

Stage3Boss::Stage3Boss(int16_t x_, int16_t y_, uint16_t scriptId, uint16_t imageSetId)
    : Sprite(x_, y_, 0, 90, scriptId, imageSetId) {
  hitPoints = 2000;
  collisionLayer = CollisionLayer::Ground;
  setScript(&body);
  // Both emitters sit on the boss's own position and get their phase 0 program here, since
  // setUpPhase first runs on entering phase 1.
  auto gun = [&](const MotionScript* p) {
    auto* e = new (std::nothrow) Emitter(x, y, 0, 0, 0, 0, shotList);
    if (!e) return e;
    e->setScript(p);
    addChildFront(e);
    return e;
  };
  gunLeft = gun(&gunLeftPhase0);
  gunRight = gun(&gunRightPhase0);
  boss::addGauge(boss::stage3BossThresholds, 5, this);
}

// A fixed box of 50 by 40 pixels around the position, whatever image is drawn.
int Stage3Boss::bounds(Rect& out, Sprite*) {
  out = Rect::make(x - 25, y - 20, x + 25, y + 20);
  return 1;
}

void Stage3Boss::changePhase() { boss::changePhase(*this, boss::stage3BossRecipe, phase); }

// The glows go into a display list and not under the boss, so they stay behind as a trail while it
// drives on.
void Stage3Boss::addGlows() {
  Sprite* l = boss::list(2);
  if (!l) return;
  static const int8_t at[6][2] = {{-80, 0}, {80, 0}, {-60, -58}, {-60, 58}, {60, -58}, {60, 58}};
  for (const auto& p : at) {
    auto* g = new (std::nothrow) RadialGlow(static_cast<int16_t>(x + p[0]), static_cast<int16_t>(y + p[1]), 16, 0);
    if (!g) continue;
    g->setScript(&glow);
    l->addChild(g, 1);
  }
}

// Phase 2 stops the guns but leaves the body's script alone: move has to bring the boss to the
// middle first. Phase 3 then gives it a script again.
void Stage3Boss::setUpPhase() {
  switch (phase) {
    case 1:
      if (gunLeft) gunLeft->setScript(&gunLeftPhase1);
      if (gunRight) gunRight->setScript(&gunRightPhase1);
      break;
    case 2:
      if (gunLeft) gunLeft->setScript(nullptr);
      if (gunRight) gunRight->setScript(nullptr);
      break;
    case 3:
      setScript(&bodyPhase3);
      break;
    default:
      setScript(nullptr);
      speed = 0;
      collisionLayer = CollisionLayer::Inert;
      break;
  }
}

void Stage3Boss::move() {
  if (phase == 1) {
    // Waits until the body is on a slow climb, so the new script takes over from a known heading
    // and speed. The test runs on every frame of phase 1, so the script starts again whenever that
    // state returns.
    if (speed == 1 && direction == 270) setScript(&bodyPhase1);
  } else if (phase == 2) {
    if (script) {
      // The script carries the boss along until x is 119, 120 or 121. From the next frame on, the
      // branch below sets the speed by height, and it becomes 0 once y is under 100.
      if (std::abs(x - 120) < 2) {
        setScript(nullptr);
        direction = 270;
        speed = 1;
      }
    } else {
      // Climbs to y 100 in the middle and stays there.
      speed = y > 100 ? 2 : y == 100 ? 1 : 0;
    }
  }
}

void Stage3Boss::firePatterns(uint16_t c) {
  uint16_t aim = aimAngle(x, y);
  switch (phase) {
    case 0:
      // 31 frames into each slow climb.
      if (scriptWord() == MotionOp::Wait && waitCount == 30 && speed == 1 && direction == 270) {
        toShots(new (std::nothrow) EmitterBullet(x, y, 16, 45, 0, 25));
        toShots(new (std::nothrow) EmitterBullet(x, y, 16, 135, 0, 25));
      }
      break;
    case 2:
      if ((c & 7) == 0) {
        static const int16_t programs[4] = {0, 29, 28, 0};
        static const int16_t modes[4] = {0, 3, 4, 2};
        // Steps through the four program and blit mode pairs, one ring every 8 frames, so the same
        // look returns after 32.
        int k = (c >> 3) & 3;
        for (int i = 0; i < 12; ++i) {
          // One bullet per 30-degree sector, at its own angle inside it.
          int r = gameRand() & 31;
          // r runs from 0 to 31, two more than a sector holds, so 30 and 31 fold back to 0 and 1.
          // For i = 2 and r = 31 the heading is 61, still inside 60 to 89.
          int heading = 30 * i + r - (r >= 30 ? 30 : 0);
          fireShot(shotList, 1, x, y, 8, heading, programs[k], 4, 0x502, modes[k], -4);
        }
        if ((c & 127) == 64) {
          // The two bullets leave at right angles to the aim, one to each side. For an aim of 300,
          // e is -60 and the headings are 30 and 210.
          int e = aim > 269 ? aim - 360 : aim;
          toShots(new (std::nothrow) EmitterBullet(x, y, 7, wrapAngle(e + 90), 1, 25));
          toShots(new (std::nothrow) EmitterBullet(x, y, 7, wrapAngle(e + 270), 1, 25));
        }
      }
      break;
    case 3:
      if (direction != 270) {
        if ((c & 7) == 3) {
          // Taken once for the whole group, so all four bullets burst on the same frame, 30 frames
          // from now.
          uint16_t burst = static_cast<uint16_t>(sceneTime() + 30);
          // Bit 3 of the counter alternates the volleys: a group of four at count 11, a single
          // bullet at count 3, and so on every 8 frames.
          if (c & 8) {
            static const int8_t at[4][2] = {{-6, 0}, {6, 0}, {0, -6}, {0, 6}};
            for (const auto& p : at) {
              auto* b = new (std::nothrow) TimedBullet(static_cast<int16_t>(x + p[0]), static_cast<int16_t>(y + p[1]),
                                                       1, aim, 1, 25, shotList);
              if (b) b->burstTime = burst;
              toShots(b, 3, -6);
            }
          } else {
            auto* b = new (std::nothrow) TimedBullet(x, y, 1, aim, 2, 25, shotList);
            if (b) b->burstTime = burst;
            toShots(b, 2, -1);
          }
        }
      } else if (waitCount == 32) {
        // The 33rd frame of the 40-frame climb.
        toShots(new (std::nothrow) EmitterBullet(x, y, 10, aim, 3, 25));
      }
      break;
    case boss::defeatPhase:
      boss::runDefeat(*this, phase, boss::stage3BossRecipe, c);
      break;
    default:
      break;
  }
}

bool Stage3Boss::update() {
  uint16_t c = ++counter;
  if ((c & 3) == 1) addGlows();
  if (boss::passThreshold(phase, hitPoints, boss::stage3BossThresholds)) {
    changePhase();
    // Lifts or lowers the strength to the threshold of the phase just entered, so excess damage
    // does not carry over. changePhase has to come first, because the lookup uses the new number.
    hitPoints = boss::thresholdOf(boss::stage3BossThresholds, phase);
    setUpPhase();
  }
  move();
  firePatterns(c);
  return Sprite::update();
}

// Just the image set is passed on; the start at (120, -110) is fixed in the constructor.
Sprite* createStage3MidBoss(int, int, int, uint16_t, uint16_t, uint16_t imageSetId, uint16_t) {
  return new (std::nothrow) Stage3MidBoss(imageSetId);
}

Sprite* createStage3Boss(int x, int y, int, uint16_t, uint16_t scriptId, uint16_t imageSetId, uint16_t) {
  return new (std::nothrow) Stage3Boss(static_cast<int16_t>(x), static_cast<int16_t>(y), scriptId, imageSetId);
}
