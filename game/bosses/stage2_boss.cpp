/*
 * Runs a ground boss whose one hittable part is a child core sprite; the turrets, arms, claws and
 * emitters around it follow scripts. Each update copies the core's strength into the boss, fires
 * the current phase's patterns and, when a threshold is passed, changes phase and hands out the
 * next scripts. Fire comes from two sources: emitters running the word tables below, and shots
 * made directly on the scene clock. A part that could not be allocated stays a null pointer, which
 * is tested before use, so the boss can run without it.
 */
#include "game/bosses/stage2_boss.h"

#include <new>

#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/sprites/bullet.h"
#include "engine/sprites/emitter.h"
#include "game/bosses/boss_common.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/projectiles.h"
#include "game/game_random.h"
#include "game/game_state.h"

namespace stage2_programs {
namespace {

// The body and turret tables run in step: the values after each 5 are 280, 60, 63, 40, 63, 120,
// 63, 40, 63, 60 in both, with the headings 315, 270, 225, 270 and 315 in the same places. Change
// one table alone and the turrets no longer match the body.
constexpr int16_t bodyWords[] = {3,   0, 5,   280, 3, 2,   101, 315, 5, 60, 3,   0, 5,   63, 3, 3,   101, 270,
                                 5,   40, 3,  0,   5, 63,  3,   2,   101, 225, 5, 120, 3, 0,  5, 63,  3,   3,
                                 101, 270, 5, 40,  3, 0,   5,   63,  3, 2,   101, 315, 5, 60, 11, 4};
constexpr int16_t turretWords[] = {26, 90, 5, 280, 26, 315, 5, 60,  5, 63, 26, 270, 5, 40,  5, 63, 26, 225,
                                   5,  120, 5, 63, 26, 270, 5, 40, 5, 63, 26, 315, 5, 60, 11, 4};
constexpr int16_t gun0Words[] = {111, 1,   100, 2,   0,   1282, 3,   5,   50, 103, 6, 6, 0,  3,  105,
                                 6,   10,  330, 109, 120, 105,  6,   10,  330, 109, 120, 105, 6, 10, 330,
                                 109, 120, 5,   2,   104, 1,    8,   0,   14, 109, 70, 11, 7};
constexpr int16_t sideGuns1Words[] = {111, 1, 100, 1, 0, 1282, 4, 103, 9, 108, 90, 5, 60, 6,
                                      0,   3, 105, 3, 30, 330, 5, 5, 8, 0, 16, 11, 11};
constexpr int16_t sideGuns2Words[] = {111, 1, 100, 1, 0, 1282, 4, 103, 9, 108, 90, 5, 60, 6,
                                      0,   30, 105, 7, 45, 225, 5, 5, 8, 0, 16, 11, 11};
constexpr int16_t innerGunsWords[] = {111, 1,   100, 1, 0, 1282, 4, 5, 80, 103, 8, 108, 10004, 6,
                                      0,   10, 106, 104, 2, 5,   1, 8, 0, 16,  11, 7};
constexpr int16_t armsWords[] = {25, 1, 3, 0, 5, 150, 3, 1, 5, 46, 3, 0, 5, 300, 102, 180, 3, 2, 5, 23, 102, 180, 11, 2};
constexpr int16_t clawLeftWords[] = {102, 5, 5, 2, 11, 0};
constexpr int16_t clawRightWords[] = {102, 355, 5, 2, 11, 0};

using script::view;

}  // namespace

// Sprites are handed the address of these objects, so they sit at namespace scope and outlast
// every boss that runs them.
const MotionScript body = view(bodyWords);
const MotionScript turret = view(turretWords);
const MotionScript gun0 = view(gun0Words);
const MotionScript sideGunsPhase1 = view(sideGuns1Words);
const MotionScript sideGunsPhase2 = view(sideGuns2Words);
const MotionScript innerGuns = view(innerGunsWords);
const MotionScript arms = view(armsWords);
const MotionScript clawLeft = view(clawLeftWords);
const MotionScript clawRight = view(clawRightWords);

}  // namespace stage2_programs

namespace {

constexpr int shotList = DisplayList::GroundShots;

// Takes the result of a nothrow new directly: a failed allocation ends here and the callers need
// no test of their own.
void addShot(Sprite* s, int blitMode = 0) {
  if (!s) return;
  s->blitMode = static_cast<int16_t>(blitMode);
  addToList(shotList, s);
}

// A spin bullet that may start off screen for its first 100 frames.
void clawShot(int x, int y, int heading, int program) {
  Sprite* s = spawnObject(2, x, y, 8, wrapAngle(heading), program, 3, 0x502);
  if (!s) return;
  // spawnObject returns a plain Sprite, while the grace count belongs to SpinBullet, hence the
  // cast.
  if (auto* b = dynamic_cast<SpinBullet*>(s)) b->graceFrames = 100;
  addToList(shotList, s);
}

// The tip lies 35 pixels from the claw's position along its current direction, so the muzzle
// swings round as the claw turns.
void clawTip(const Sprite* claw, int16_t& px, int16_t& py) {
  int16_t dx, dy;
  polarOffset(claw->direction, 35, dx, dy);
  px = static_cast<int16_t>(claw->x + dx);
  py = static_cast<int16_t>(claw->y + dy);
}

}  // namespace

using namespace stage2_programs;

// ---- BossTurret ---------------------------------------------------------------------

BossTurret::BossTurret(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                       uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId) {}

// Takes the shorter way round. From 90 to 315 the plain difference is 225, more than 180, so the
// turret steps down by 5 through 0 and arrives after 27 frames. The two angles must differ by a
// multiple of 5, or they never become equal and the turret swings to and fro.
bool BossTurret::update() {
  int a = spinAngle, b = direction;
  if (a != b) {
    bool clockwise = (a > b && a - b <= 180) || (a < b && b - a > 180);
    direction = wrapAngle(b + (clockwise ? 5 : -5));
  }
  return Sprite::update();
}

// ---- TwinArmBoss --------------------------------------------------------------------

TwinArmBoss::TwinArmBoss(int16_t x_, int16_t y_) : Sprite(x_, y_, 0, 0, 0, 0) {
  // The index fixes the role that setUpPhase hands out: 0 is the middle gun, 1 and 2 are the side
  // guns, 3 to 6 the inner four. They get their first program in phase 1; until then the fire
  // comes from firePatterns.
  static const int16_t gunAt[7][2] = {{0, 0}, {-26, 30}, {26, 30}, {-12, 18}, {12, 18}, {-12, 23}, {12, 23}};
  for (int i = 0; i < 7; ++i)
    guns[i] = new (std::nothrow) Emitter(static_cast<int16_t>(x + gunAt[i][0]), static_cast<int16_t>(y + gunAt[i][1]),
                                         0, 0, 0, 0, shotList);
  core = new (std::nothrow) Sprite(x, y, 0, 0, 0, 42);
  static const int16_t turretAt[4][2] = {{36, 36}, {36, -40}, {-36, 36}, {-36, -40}};
  for (const auto& at : turretAt) {
    auto* t = new (std::nothrow) BossTurret(static_cast<int16_t>(x + at[0]), static_cast<int16_t>(y + at[1]), 0, 90,
                                            0, 44);
    if (!t) continue;
    t->setScript(&turret);
    // Turrets hang on the boss and not on the core, so they are there even when the core could not
    // be made.
    addChildBack(t);
  }
  setScript(&body);
  armLeft = new (std::nothrow) Sprite(static_cast<int16_t>(x - 40), static_cast<int16_t>(y - 30), 0, 180, 0, 43);
  armRight = new (std::nothrow) Sprite(static_cast<int16_t>(x + 40), static_cast<int16_t>(y - 30), 0, 0, 0, 43);
  clawLeft = new (std::nothrow) Sprite(static_cast<int16_t>(x - 47), static_cast<int16_t>(y - 33), 0, 90, 0, 45);
  clawRight = new (std::nothrow) Sprite(static_cast<int16_t>(x + 47), static_cast<int16_t>(y - 33), 0, 90, 0, 45);
  // As a child of the arm the claw travels with it; the member pointer is kept for aiming and for
  // scripts.
  if (armLeft && clawLeft) armLeft->addChildBack(clawLeft);
  if (armRight && clawRight) armRight->addChildBack(clawRight);
  if (core) {
    core->collisionLayer = CollisionLayer::Ground;
    core->hitPoints = 2000;
    // Drawn in this order: the arms over the core.
    if (armRight) core->addChildBack(armRight);
    if (armLeft) core->addChildBack(armLeft);
    for (int i = 6; i >= 0; --i)
      if (guns[i]) core->addChildBack(guns[i]);
    addChildBack(core);
    // The gauge is tied to the core because damage lands there; the boss's own hitPoints is just a
    // copy.
    boss::addGauge(boss::twinArmThresholds, 5, core);
  } else {
    // Without a core nothing can be hit; whatever was made for it is freed.
    for (Emitter*& g : guns) delete g, g = nullptr;
    delete armLeft;
    delete armRight;
    armLeft = armRight = clawLeft = clawRight = nullptr;
  }
}

void TwinArmBoss::changePhase() { boss::changePhase(*this, boss::twinArmRecipe, phase, core); }

// Timed by the scene clock, so a phase change does not restart the rhythm. Phase 1 has no case:
// its fire comes from the emitters set up in setUpPhase.
void TwinArmBoss::firePatterns(uint16_t t) {
  switch (phase) {
    case 0: {
      bool hard = difficulty == 2;
      // At difficulty 2 the downward shot comes every 96 frames and the aimed one every 32, so
      // every third aimed shot leaves together with a downward one. Otherwise the periods are 128
      // and 40.
      if (t % (hard ? 96 : 128) == 1) addShot(new (std::nothrow) SplitBullet(x, static_cast<int16_t>(y + 36), 7, 90, 0, 25));
      if (t % (hard ? 32 : 40) == 1) addShot(new (std::nothrow) SplitBullet(x, y, 4, aimAngle(x, y), 1, 25), 4);
      break;
    }
    case 2:
      if ((t & 15) == 1) {
        for (Sprite* claw : {clawLeft, clawRight}) {
          if (!claw) continue;
          int16_t px, py;
          clawTip(claw, px, py);
          // One angle serves all four bullets, so they fly in parallel as a small diamond around
          // the tip.
          uint16_t a = aimAngle(px, py);
          clawShot(px - 5, py, a, 0);
          clawShot(px + 5, py, a, 0);
          clawShot(px, py - 5, a, 0);
          clawShot(px, py + 5, a, 0);
        }
      }
      break;
    case 3:
      if ((t & 127) == 1) {
        int r = gameRand();
        int n = difficulty == 2 ? 15 : 12;
        int step = 360 / n;
        // A random start of 0 to 63 turns the whole ring; the spacing stays even, 24 or 30
        // degrees, because 15 and 12 both divide 360.
        int d = r & 63;
        for (int i = 0; i < n; ++i) {
          // Bit 7 of the clock alternates the rings: t = 1 passes 2 with blit mode 4, t = 129
          // passes 3 with blit mode 3.
          addShot(new (std::nothrow) SplitBullet(x, y, 5, static_cast<uint16_t>(d), static_cast<uint16_t>(2 + ((t >> 7) & 1)), 25),
                  (t & 128) ? 3 : 4);
          d += step;
          if (d >= 360) d -= 360;
        }
      }
      if ((t & 31) == 1) {
        int16_t sx, sy;
        shipPosition(sx, sy);
        for (Sprite* claw : {clawLeft, clawRight}) {
          if (!claw) continue;
          int16_t px, py;
          clawTip(claw, px, py);
          // Each bullet aims 40 pixels beside the ship, so the four cross near it.
          int16_t c = static_cast<int16_t>((sx - px) >> 3), e = static_cast<int16_t>((sy - py) >> 3);
          // With the tip at (100, 60) and the ship at (180, 220), c is 10 and e is 20: the left
          // bullet takes the angle of (15, 20), the right one that of (5, 20). Since c and e are
          // eighths of the distance, the 5 stands for 40 pixels.
          clawShot(px - 5, py, angleOf(static_cast<int16_t>(c + 5), e), 28);
          clawShot(px + 5, py, angleOf(static_cast<int16_t>(c - 5), e), 28);
          clawShot(px, py - 5, angleOf(c, static_cast<int16_t>(e + 5)), 28);
          clawShot(px, py + 5, angleOf(c, static_cast<int16_t>(e - 5)), 28);
        }
      }
      break;
    case boss::defeatPhase:
      boss::runDefeat(*this, phase, boss::twinArmRecipe, t);
      break;
    default:
      break;
  }
}

// Runs straight after changePhase, when phase already holds the new number; phase 0 is prepared by
// the constructor. A null program stops an emitter. Phase 3 leaves arms and claws on their phase 2
// scripts, so the tips that firePatterns shoots from keep moving.
void TwinArmBoss::setUpPhase() {
  auto program = [&](int i, const MotionScript* p) {
    if (guns[i]) guns[i]->setScript(p);
  };
  switch (phase) {
    case 1:
      program(0, &gun0);
      program(1, &sideGunsPhase1);
      program(2, &sideGunsPhase1);
      for (int i = 3; i < 7; ++i) program(i, &innerGuns);
      break;
    case 2:
      program(0, nullptr);
      for (int i = 3; i < 7; ++i) program(i, nullptr);
      program(1, &sideGunsPhase2);
      program(2, &sideGunsPhase2);
      if (armLeft) armLeft->setScript(&arms);
      if (armRight) armRight->setScript(&arms);
      // The qualified name is needed: inside the class, plain clawLeft means the sprite pointer,
      // which hides the script of the same name.
      if (clawLeft) clawLeft->setScript(&stage2_programs::clawLeft);
      if (clawRight) clawRight->setScript(&stage2_programs::clawRight);
      break;
    case 3:
      for (int i = 0; i < 7; ++i) program(i, nullptr);
      break;
    default:
      // In defeat the core takes no more hits, and with neither script nor speed the body stands
      // still while runDefeat plays.
      if (core) core->collisionLayer = CollisionLayer::Inert;
      setScript(nullptr);
      speed = 0;
      break;
  }
}

bool TwinArmBoss::update() {
  uint16_t t = sceneTime();
  // Copied first, so that the threshold test below sees the damage the core has taken so far.
  if (core) hitPoints = core->hitPoints;
  firePatterns(t);
  // Tested after the patterns, on the core's strength; overkill carries on.
  if (boss::passThreshold(phase, hitPoints, boss::twinArmThresholds)) {
    // setUpPhase switches on phase, so the change has to come before it. With one test per update,
    // at most one phase can be entered in a frame.
    changePhase();
    setUpPhase();
  }
  return Sprite::update();
}

Sprite* createTwinArmBoss(int x, int y, int, uint16_t, uint16_t, uint16_t, uint16_t) {
  return new (std::nothrow) TwinArmBoss(static_cast<int16_t>(x), static_cast<int16_t>(y));
}
