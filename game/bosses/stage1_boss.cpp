/*
 * Runs a two-form boss whose firing follows the scene clock and whose stages follow its hit
 * points. Stage1BossA sleeps until wakeTime, fires in two patterns, and below 650 hit points hands
 * over once to a new Stage1BossB while it goes on exploding. Stage1BossB enters by script, then
 * lets five child emitters do the shooting; each threshold passed gives them new scripts. Its
 * defeat shrinks it step by step and then clears the stage.
 */
#include "game/bosses/stage1_boss.h"

#include <new>

#include "engine/registry.h"
#include "engine/sprites/emitter.h"
#include "game/bosses/boss_common.h"
#include "game/enemies/enemy_common.h"
#include "game/game_state.h"

namespace stage1_programs {
namespace {

constexpr int16_t burstWords[] = {111, 1, 100, 2, 0, 1282, 3, 103, 6, 108, 10004, 6, 0, 5, 106, 104, 2, 5, 6,
                                  8,   0, 14,  5,   100, 11, 7};
constexpr int16_t fansWords[] = {111, 1, 100, 2,   0, 1282, 3, 103, 6, 108, 10004, 6, 0, 5, 105,
                                 3,   10, 350, 104, 1, 5, 2, 8, 0, 14, 5, 100, 11, 7};
constexpr int16_t ringsWords[] = {111, 1,   100, 1, 0,   1282, 4, 103, 8,  108, 10004, 6,   0, 5, 105, 12,
                                  30,  0,   104, -1, 109, 5,   5, 2,   8,  0,   14,    6,   0, 5, 105, 12,
                                  30,  0,   104, 1,  109, 350, 5, 2,   8,  0,   30,    5, 100, 11, 7};
constexpr int16_t spiralWords[] = {111, 1, 100, 1, 0, 1282, 4, 103, 6, 108, 10004, 6, 0, 40,
                                   106, 104, 0, 109, 20, 5, 2, 8, 0, 14, 5, 100, 11, 7};
constexpr int16_t wideFansWords[] = {111, 1,  100, 1,   0, 1282, 4, 103, 8, 108, 10004, 6, 0, 60, 105, 8,
                                     40,  320, 104, 0, 109, 16, 5, 2,   8, 0,   14,    5, 100, 11, 7};
constexpr int16_t centreWords[] = {111, 1, 100, 1, 0, 1282, 4, 103, 12, 108, 90, 6, 0, 200, 105,
                                   3,   60, 300, 5, 12, 8, 0, 14, 5, 100, 11, 7};
constexpr int16_t risingWords[] = {5, 30, 6, 0, 24, 5, 5, 4, 1, 13, 2, 14, 1, 8, 0, 5, 1};
constexpr int16_t entranceWords[] = {18, 0, 5, 320, 18, 4, 101, 90, 3, 8, 6, 0, 8, 5, 10, 4, -1, 8, 0, 13, 22};
constexpr int16_t jetPathWords[] = {5, 50, 101, 90, 5, 150, 1};
constexpr int16_t jetGunLeftWords[] = {111, 1, 100, 1, 0, 1282, 4, 108, 0, 5, 150, 6,
                                       0,   5, 103, 6, 106, 104, 1, 8, 0, 16, 11, 9};
constexpr int16_t jetGunRightWords[] = {111, 1, 100, 1, 0, 1282, 4, 108, 180, 5, 100, 6,
                                        0,   5, 103, 5, 106, 104, 1, 8, 0, 16, 11, 9};

using script::view;

}  // namespace

const MotionScript gunBurst = view(burstWords);
const MotionScript gunFans = view(fansWords);
const MotionScript gunRings = view(ringsWords);
const MotionScript gunSpiral = view(spiralWords);
const MotionScript gunWideFans = view(wideFansWords);
const MotionScript centreGun = view(centreWords);
const MotionScript risingImage = view(risingWords);
const MotionScript secondEntrance = view(entranceWords);
const MotionScript jetPath = view(jetPathWords);
const MotionScript jetGunLeft = view(jetGunLeftWords);
const MotionScript jetGunRight = view(jetGunRightWords);

}  // namespace stage1_programs

using namespace stage1_programs;

namespace {

constexpr int shotList = DisplayList::GroundShots;  // the first form's
// Distance of each gun from the first form's centre, also used as the side offset of its
// explosions.
constexpr int16_t gunOffset = 22;

uint16_t sceneClock() { return sceneTime(); }

}  // namespace

// ---- the first form ----------------------------------------------------------------

Stage1BossA::Stage1BossA(int16_t x_, int16_t y_, uint16_t imageSetId) : Sprite(x_, y_, 0, 0, 0, imageSetId) {
  hitPoints = 1000;
  collisionLayer = CollisionLayer::Inert;
}

// The ring comes every 64 frames and the aimed fans every 32, so each ring leaves together with a
// fan.
void Stage1BossA::fireFullStrength(uint16_t t) {
  // Twelve shots 30 degrees apart from 15 to 345.
  if ((t & 63) == 1)
    for (int i = 0; i < 12; ++i) fireShot(shotList, 2, x, y, 10, 15 + 30 * i, 0, 3);
  if ((t & 31) == 1) {
    for (int g : {x - gunOffset, x + gunOffset}) {
      // Each gun aims from its own position. Three shots at speed 7 cover the aim and 10 degrees
      // either side; two at speed 5 fill the gaps at 5 degrees.
      int a = aimAngle(static_cast<int16_t>(g), y);
      fireShot(shotList, 1, g, y, 7, a, 29, 4);
      fireShot(shotList, 1, g, y, 7, a + 10, 29, 4);
      fireShot(shotList, 1, g, y, 7, a - 10, 29, 4);
      fireShot(shotList, 1, g, y, 5, a + 5, 28, 4);
      fireShot(shotList, 1, g, y, 5, a - 5, 28, 4);
    }
  }
}

// Works in cycles of 128 frames: aim at 0, volleys at 1, 9, 17 and so on to 81, eleven in all,
// then a pause until the next aim.
void Stage1BossA::fireWorn(uint16_t t) {
  if ((t & 127) == 0) {
    aimLeft = aimAngle(static_cast<int16_t>(x - gunOffset), y);
    aimRight = aimAngle(static_cast<int16_t>(x + gunOffset), y);
  } else if ((t & 127) <= 84 && (t & 7) == 1) {
    // Aims kept from the start of the cycle: the volleys go where the ship was.
    for (int side = 0; side < 2; ++side) {
      int g = side ? x + gunOffset : x - gunOffset;
      int a = side ? aimRight : aimLeft;
      auto pair = [&](int angle) {
        fireShot(shotList, 1, g - 3, y, 12, angle, 0, 4);
        fireShot(shotList, 1, g + 3, y, 12, angle, 0, 4);
      };
      pair(a);
      // Shots per gun and volley: 2 at difficulty 0, 6 at any other, and 2 more at difficulty 2,
      // making 8.
      if (difficulty != 0) {
        pair(a + 45);
        pair(a - 45);
      }
      if (difficulty == 2) {
        fireShot(shotList, 1, g, y, 12, a + 25, 0, 4);
        fireShot(shotList, 1, g, y, 12, a - 25, 0, 4);
      }
    }
  }
  // Two rings of ten, the slower one turned 5 degrees from the faster, so they spread apart as
  // they travel.
  if ((t & 63) == 1) {
    for (int i = 0; i < 10; ++i) {
      fireShot(shotList, 2, x, y, 10, 8 + 36 * i, 0, 3);
      fireShot(shotList, 2, x, y, 8, 13 + 36 * i, 0, 3);
    }
  }
}

void Stage1BossA::beginHandOver() {
  // The new form may be null if memory runs out; handOver accepts that and otherwise takes
  // ownership.
  boss::handOver(new (std::nothrow) Stage1BossB(120, -100, 8), 0);
  // A separate picture with the second form's image set, started at negative grow values and run
  // by its own script. It is attached to the ground group, not to this boss.
  if (auto* rising = new (std::nothrow) Sprite(x, y, 0, 270, 0, 8)) {
    rising->setScript(&risingImage);
    rising->growW = -160;
    rising->growH = -100;
    if (Sprite* l = boss::list(DisplayList::GroundGroup))
      l->addChildFront(rising);
    else
      delete rising;
  }
}

bool Stage1BossA::update() {
  uint16_t t = sceneClock();
  // Tested for equality on purpose of order: a test for "at or after" would undo the Inert set
  // below 650 hit points and start the hand-over again every frame.
  if (t == wakeTime) collisionLayer = CollisionLayer::Air;
  // Carried by its tower, asleep: not even its own update runs.
  if (t < wakeTime) return true;
  // Full strength from 1000 down to 800, worn from 799 down to 650, beaten below that, so 351
  // points of damage end this form.
  if (hitPoints >= 800) {
    fireFullStrength(t);
  } else if (hitPoints >= 650) {
    fireWorn(t);
  } else {
    // The layer doubles as the once-only flag: it is non-zero until the next line makes it Inert.
    // This relies on Inert being 0.
    if (collisionLayer != 0) beginHandOver();
    collisionLayer = CollisionLayer::Inert;
    if (y < 400) boss::throwDefeatExplosions(*this, t, gunOffset, boss::list(DisplayList::GroundShots));
  }
  return Sprite::update();
}

// ---- the second form ----------------------------------------------------------------

Stage1BossB::Stage1BossB(int16_t x_, int16_t y_, uint16_t imageSetId) : Sprite(x_, y_, 0, 0, 0, imageSetId) {
  setScript(&secondEntrance);
  hitPoints = 2000;
  // The emitters become children placed relative to the boss, and the members keep plain pointers
  // to them. A failed allocation leaves null, which setGuns skips.
  auto gun = [&](int dx, int dy) {
    auto* e = new (std::nothrow) Emitter(static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy), 0, 0, 0, 0,
                                         DisplayList::AirShots);
    if (e) addChildFront(e);
    return e;
  };
  sideLeft = gun(-90, -30);
  sideRight = gun(90, -30);
  centre = gun(0, -25);
  lowLeft = gun(-36, 62);
  lowRight = gun(36, 62);
  boss::addGauge(boss::stage1BossBThresholds, 5, this);
}

// Replaces the scripts of all guns at once; null for a group leaves it without a script, which is
// how the defeat silences them.
void Stage1BossB::setGuns(const MotionScript* side, const MotionScript* centreGun_, const MotionScript* low) {
  for (Emitter* e : {sideLeft, sideRight})
    if (e) e->setScript(side);
  if (centre) centre->setScript(centreGun_);
  for (Emitter* e : {lowLeft, lowRight})
    if (e) e->setScript(low);
}

void Stage1BossB::changePhase() { boss::changePhase(*this, boss::stage1BossBRecipe, phase); }

// Called once every 128 frames, so bit 128 of the clock flips between calls and the sides
// alternate: 129 sends the jet right, 257 left.
void Stage1BossB::launchJet(uint16_t t) {
  bool left = (t & 128) == 0;
  Sprite* jet = spawnObject(23, x, y - 25, 4, left ? 180 : 0, 0, 20, 0);
  if (!jet) return;
  jet->setScript(&jetPath);
  jet->hitPoints = 8;
  // The gun is the jet's child, so it goes with the jet. If it cannot be made, the jet still
  // flies, unarmed.
  if (auto* g = new (std::nothrow) Emitter(x, static_cast<int16_t>(y - 25), 0, 0, 0, 0, DisplayList::Effects)) {
    g->setScript(left ? &jetGunLeft : &jetGunRight);
    jet->addChildFront(g);
  }
  addChildFront(jet);
}

bool Stage1BossB::update() {
  uint16_t t = sceneClock();
  // Opens fire when the entrance script has halted. Once the left gun has a script the test fails,
  // so the guns are armed only once here.
  if (scriptWord() == MotionOp::Halt && phase == 0 && sideLeft && !sideLeft->script)
    setGuns(&gunSpiral, &centreGun, &gunBurst);
  if (boss::passThreshold(phase, hitPoints, boss::stage1BossBThresholds)) {
    // The phase is already raised at this point, and both changePhase and thresholdOf depend on
    // the new value. At 1605 hit points, 30 damage leaves 1575: phase 1 begins and the count
    // returns to 1600.
    changePhase();
    // Damage past a threshold is not carried into the next phase.
    hitPoints = boss::thresholdOf(boss::stage1BossBThresholds, phase);
    switch (phase) {
      case 1:
        setGuns(&gunBurst, &gunWideFans, &gunBurst);
        break;
      case 2:
        setGuns(&gunFans, &gunRings, &gunBurst);
        break;
      case 3:
        setGuns(&centreGun, &centreGun, &gunFans);
        break;
      // Phase 4: the hit points stay at 200, the lowest threshold, so the Inert layer and not a
      // zero count marks the boss as beaten.
      default:
        setGuns(nullptr, nullptr, nullptr);
        collisionLayer = CollisionLayer::Inert;
        break;
    }
  }
  // One launch per 128 frames, in the last phase before defeat only.
  if (phase == 3 && (t & 127) == 1) launchJet(t);
  if (phase == boss::defeatPhase) {
    boss::throwDefeatExplosions(*this, t, 22, nullptr);
    // Width loses 2 and height 1 per update, so from 0 both limits, -160 and -80, are met after 80
    // updates.
    if (growW >= -159 && growH >= -79) {
      growW = static_cast<int16_t>(growW - 2);
      growH = static_cast<int16_t>(growH - 1);
    }
    // The end depends on size, so runDefeat and the recipe's count and bottom limit are not used.
    // clearStage moves phase to 5, which keeps this block from running again.
    if (growW <= -160) boss::clearStage(phase, boss::stage1BossBRecipe.bonus);
  }
  return Sprite::update();
}
