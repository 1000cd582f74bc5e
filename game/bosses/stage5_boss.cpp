/*
 * Runs a boss fight in two forms, each firing patterns chosen by its remaining hit points and
 * timed by bits of its own update counter. The first form attacks only while its collision layer
 * is Air. Below 1000 points it turns Inert, shrinks, removes itself and puts the second form in
 * its place. That form also waits for Air, then picks its attack by phase, which follows a
 * threshold table it shares with its gauge, and ends in a defeat phase. Angles are in degrees with
 * 90 pointing straight down, and the small helpers at the top fix the image sets and the shot
 * list.
 */
#include "game/bosses/stage5_boss.h"

#include <cstdlib>
#include <new>

#include "engine/math_tables.h"
#include "engine/scene.h"
#include "engine/sprites/gauge.h"
#include "game/bosses/boss_common.h"
#include "game/bosses/boss_kinds_b.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/explosions.h"
#include "game/enemies/projectiles.h"
#include "game/game_state.h"

namespace stage5_programs {
namespace {
constexpr int16_t entranceAWords[] = {6, 0, 40, 5, 2, 13, 3, 14, 2, 8, 0, 3, 18, 4, 3, 0, 22};
constexpr int16_t swayWords[] = {3, 0, 5, 90, 3, 2, 101, 0, 5, 60, 101, 180, 5, 120, 101, 0, 5, 60, 11, 0};
constexpr int16_t entranceBWords[] = {5, 300, 3, 6, 6, 0, 30, 5, 2, 13, -6, 14, -3, 8, 0, -6,
                                      3, 0,   6, 0, 5, 2, 13, 6, 14, 3, 8, 0, -6, 18, 4, 22};
}  // namespace
// The length is a count of words, not bytes, and is taken from the array, so a program can be
// edited without touching this line.
const MotionScript firstFormEntrance{entranceAWords, sizeof entranceAWords / sizeof entranceAWords[0]};
const MotionScript firstFormSway{swayWords, sizeof swayWords / sizeof swayWords[0]};
const MotionScript secondFormEntrance{entranceBWords, sizeof entranceBWords / sizeof entranceBWords[0]};
}  // namespace stage5_programs

// Offsets from the boss centre. Entry 0 is the middle gun, and the others come in left and right
// pairs with equal y, so both tables must stay in step.
const int16_t stage5GunX[7] = {0, -55, 55, -80, 80, -95, 95};
const int16_t stage5GunY[7] = {31, 45, 45, 31, 31, 25, 25};

namespace {
constexpr int shotList = DisplayList::AirShots;

// Most shots of this boss: image set 4 for BlinkBullets (kind 1), 3 for SpinBullets (kind 2).
Sprite* blink(int x, int y, int speed, int dir, int program, int mode = 0, int grow = 0) {
  return fireShot(shotList, 1, x, y, speed, dir, program, 4, 0x502, mode, grow);
}
Sprite* spin(int x, int y, int speed, int dir, int program) {
  return fireShot(shotList, 2, x, y, speed, dir, program, 3);
}
void emitterBullet(int x, int y, int speed, int dir, int type) {
  // The angle is wrapped here, so callers may pass sums such as an aim of 350 plus 20, which
  // becomes 10.
  addToList(shotList, new (std::nothrow) EmitterBullet(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                       static_cast<int16_t>(speed), wrapAngle(dir),
                                                       static_cast<uint16_t>(type), 25));
}
}  // namespace

// ---- first form ----------------------------------------------------------------------------

Stage5BossA::Stage5BossA(uint16_t imageSetId) : Sprite(120, -110, 4, 90, 0, imageSetId) {
  // Starts far below full size, in the same 3:2 ratio that the shrinking in update() uses.
  growW = -120;
  growH = -80;
  hitPoints = 2000;
  setScript(&stage5_programs::firstFormEntrance);
}

Sprite* createStage5BossA(int, int, int, uint16_t, uint16_t, uint16_t imageSetId, uint16_t) {
  return new (std::nothrow) Stage5BossA(imageSetId);
}

bool Stage5BossA::update() {
  if (collisionLayer == CollisionLayer::Air) {
    counter = static_cast<uint16_t>(counter + 1);
    const uint16_t c = counter;
    const int yy = y + 10;
    if (hitPoints >= 1501) {
      // One cycle is 256 updates, cut into 32 steps of 8. The test for (c & 7) == 1 lets a volley
      // out once per step.
      const int e = (c >> 3) & 31;
      if (e >= 1 && e <= 9 && (c & 7) == 1) {
        // Two muzzles on either side cross each other. At e = 1 they sit 8 and 72 from the centre,
        // at e = 5 both are at 40, and at e = 9 they have swapped places.
        const int muzzles[4] = {x + 8 * e, x + 80 - 8 * e, x - 8 * e, x + 8 * e - 80};
        for (int i = 0; i < 4; ++i)
          for (int mx : muzzles) blink(mx, yy, 12 + i, aimAngle(static_cast<int16_t>(mx), static_cast<int16_t>(yy)), 0);
      } else if (e > 12 && e < 30 && (c & 7) == 1) {
        // Two groups of five sweep in mirror image, since their angles add up to 180. At e = 13
        // they start at 38 and 142, and at e = 29 they have reached 166 and 14.
        for (int i = 0; i < 5; ++i) {
          fireShot(shotList, 2, x, yy, 12, 8 * e + i - 66, 29, 3);
          fireShot(shotList, 2, x, yy, 12, 246 - i - 8 * e, 29, 3);
        }
      }
      // No once-per-step test here, so the fan goes out on all eight updates of the step. It
      // starts at 39 or 41 in turn, which centres it just either side of straight down.
      if (e == 24)
        for (int i = 0; i < 11; ++i) blink(x, yy, 10, 39 + 10 * i + 2 * (c & 1), 28, 4);
    } else if (hitPoints >= 1000) {
      // The script pointer doubles as the mark for having entered this band, so the item falls
      // together with the change of movement. Difficulty 0 drops item 4, difficulty 1 drops item
      // 3, and higher ones drop nothing.
      if (script != &stage5_programs::firstFormSway) {
        setScript(&stage5_programs::firstFormSway);
        if (difficulty < 2) dropBossItem(x, y, difficulty == 0 ? 4 : 3);
      }
      // The guns stay quiet from 1500 down to 1451 points. After that they fire on every fourth
      // update from 21 to 125 of each 128, which leaves a pause at the start of the cycle.
      if ((c & 3) == 1 && (c & 127) > 20 && hitPoints <= 1450)
        for (int i = 0; i < 7; ++i) blink(x + stage5GunX[i], y + stage5GunY[i] + 10, 12, 90, 30, 2, -2);
      // Each of the three directions gets five shots at speeds 8 to 12 from one point, so they
      // string out into columns as they fly.
      if ((c & 63) == 0) {
        const int a = aimAngle(x, static_cast<int16_t>(yy));
        for (int i = 0; i < 5; ++i) {
          spin(x, yy, 8 + i, a, 29);
          blink(x, yy, 8 + i, a + 15, 29);
          blink(x, yy, 8 + i, a - 15, 29);
        }
      }
    } else {
      // Leaving Air shuts the whole attack block, so the blast is created once and the shrinking
      // below takes over.
      collisionLayer = CollisionLayer::Inert;
      speed = 0;
      if (Sprite* effects = boss::list(DisplayList::Effects)) {
        if (auto* blast = new (std::nothrow) BigExplosion(x, static_cast<int16_t>(y + 5))) effects->addChild(blast, 1);
      }
    }
  }
  // The hit point test keeps an Inert boss that still has more than 1000 points from shrinking.
  // Each step takes 3 and 2 off the size, so from growW 0 the limit is passed at the 27th step,
  // with -81.
  if (collisionLayer == CollisionLayer::Inert && hitPoints <= 1000 && (sceneTime() & 1) == 0) {
    growW = static_cast<int16_t>(growW - 3);
    growH = static_cast<int16_t>(growH - 2);
    if (growW < -80) {
      state = SpriteState::Remove;
      if (Sprite* own = boss::list(7)) {
        if (auto* second = new (std::nothrow) Stage5BossB(120, -112)) own->addChild(second, 0);
      }
      dropBossItem(x, y, 1);
    }
  }
  return Sprite::update();
}

// ---- second form ---------------------------------------------------------------------------

Stage5BossB::Stage5BossB(int16_t x_, int16_t y_) : Sprite(x_, y_, 0, 90, 0, 87) {
  growW = 150;
  growH = 75;
  hitPoints = 2500;
  setScript(&stage5_programs::secondFormEntrance);
  boss::addWarningBanner();
  // The gauge gets the same table that update() gives to passThreshold, so its marks and the phase
  // changes agree.
  gauge.reset(boss::addGauge(boss::stage5BossBThresholds, 5, this));
}

void Stage5BossB::changePhase() { boss::changePhase(*this, boss::stage5BossBRecipe, phase); }

bool Stage5BossB::update() {
  // Returning here also skips the increment at the end, so the attack clock stands still until the
  // boss is in Air.
  if (collisionLayer != CollisionLayer::Air) return Sprite::update();
  if (boss::passThreshold(phase, hitPoints, boss::stage5BossBThresholds)) {
    // Phase 3 keeps turning spinAngle from one update to the next, so it must not inherit an angle
    // left by an earlier attack.
    spinAngle = 0;
    changePhase();
  }
  const uint16_t c = counter;
  // u is the place in a 64-update half cycle and h tells which half. Some attacks also use c & 128
  // to alternate between whole cycles.
  const int u = c & 63;
  const bool h = (c & 64) != 0;
  const int lx = x - 65, rx = x + 65;
  switch (phase) {
    case 0:
      if (u == 0) {
        // Aim is taken once and held for the burst, so the shots swing around where the ship was
        // at u = 0.
        aimLeft = aimAngle(static_cast<int16_t>(x - 80), y);
        aimRight = aimAngle(static_cast<int16_t>(x + 80), y);
      } else if (u < 32 && (u & 1) == 0) {
        // s is never negative, so the fan swings to one side of the aim and back. With h clear it
        // touches the aim twice, at u = 8 and 24. With h set it closes once, from 14 at u = 2 to 0
        // at u = 16.
        const int s = h ? std::abs(u - 16) : u < 16 ? std::abs(u - 8) : std::abs(u - 24);
        for (int k : {30, 0, -30}) blink(lx, y, 6, aimLeft + s + k, 30, 1, -2);
        for (int k : {-30, 0, 30}) blink(rx, y, 6, aimRight + s + k, 30, 1, -2);
      }
      if (u == 48) {
        spinAngle = 0;
        if (!h) {
          for (int ray = 0; ray < 9; ++ray) {
            for (int sp = 9; sp <= 11; ++sp) blink(x, y, sp, 20 * ray, 29);
            if (ray < 8) spin(x, y, 10, 20 * ray + 10, 29);
          }
        } else {
          for (int ray = 0; ray < 7; ++ray) {
            // The last ray closes the half circle with a single shot. A full ray here would send
            // its spinning shots past 180.
            if (ray == 6) {
              blink(x, y, 9, 180, 29);
              break;
            }
            for (int sp = 9; sp <= 11; ++sp) blink(x, y, sp, 30 * ray, 29);
            for (int off : {10, 15, 20}) spin(x, y, 10, 30 * ray + off, 29);
          }
        }
      }
      break;
    case 1: {
      // t runs 2, 1, 0, 1, so the width pulses between -6 and 0. The later phases use the same
      // form with longer periods and deeper pulses.
      const int t = std::abs((c & 3) - 2);
      growW = static_cast<int16_t>(-3 * t);
      growH = static_cast<int16_t>(-2 * t);
      if (u == 5) {
        if (!h) {
          const int a = aimAngle(x, y);
          for (int k : {-20, 0, 20}) emitterBullet(x, y, 12, a + k, 4);
        } else {
          for (int i = 0; i < 5; ++i) {
            spin(x + 5 * i + 2, y + 20, 12, 90 - 9 * i, 29);
            spin(x - 5 * i - 2, y + 20, 12, 90 + 9 * i, 29);
            spin(x + 5 * i + 2, y - 20, 14, 90 - 9 * i, 29);
            spin(x - 5 * i - 2, y - 20, 14, 90 + 9 * i, 29);
          }
        }
      } else if (u == 36) {
        if (!h) {
          aimLeft = wrapAngle(aimAngle(static_cast<int16_t>(x - 80), y) - 9);
          aimRight = wrapAngle(aimAngle(static_cast<int16_t>(x + 80), y) - 9);
          for (int i = 0; i < 7; ++i) {
            // Speeds run 11, 12, 13, 14, 13, 12, 11 while the angle goes from 9 below the aim to 9
            // above, which makes an arrowhead with its tip on the aim.
            const int sp = 14 - std::abs(i - 3);
            fireShot(shotList, 1, lx, y, sp, aimLeft, 28, 4);
            fireShot(shotList, 1, rx, y, sp, aimRight, 28, 4);
            aimLeft = wrapAngle(aimLeft + 3);
            aimRight = wrapAngle(aimRight + 3);
          }
        } else {
          static constexpr int16_t muzzles[8][2] = {{-65, -30}, {-65, 30}, {-75, -20}, {-75, 20},
                                                    {65, -30},  {65, 30},  {75, -20},  {75, 20}};
          for (const auto& m : muzzles) {
            const int mx = x + m[0], my = y + m[1];
            spinAngle = aimAngle(static_cast<int16_t>(mx), static_cast<int16_t>(my));
            for (int j = 0; j < 5; ++j) {
              // The turn adds up: the offsets from the aim are 0, 1, 3, 6 and 10, so each faster
              // shot bends further away. Left and right muzzles bend opposite ways.
              spinAngle = wrapAngle(spinAngle + (m[0] < 0 ? -j : j));
              blink(mx, my, 9 + j, spinAngle, 28);
            }
          }
        }
      }
      break;
    }
    case 2: {
      const int t = std::abs((c & 15) - 8);
      growW = static_cast<int16_t>(-3 * t);
      growH = static_cast<int16_t>(-2 * t);
      if (!h && u < 61) {
        if (c & 1) {
          // c is odd here, so c & 5 is 1 or 5 and the fan starts at 8 or 12.
          spinAngle = static_cast<uint16_t>((c & 5) + 7);
          for (int k = 0; k < 5; ++k) blink(x, y, 8, spinAngle + 40 * k, 30);
        }
        if ((c & 15) == 0) {
          const int a = aimAngle(x, y);
          for (int sp = 10; sp <= 12; ++sp) spin(x, y, sp, a, 29);
        }
      } else if (h && u < 51 && (c & 3) == 0) {
        // The two fans stay half a turn apart, for example 240 and 60 at u = 0, and c & 128
        // reverses their rotation.
        spinAngle = wrapAngle((c & 128) ? 420 - 4 * u : 4 * (u + 60));
        for (int k = 0; k < 5; ++k) blink(lx, y, 8, spinAngle + 10 * k, 28, 4, -2);
        spinAngle = wrapAngle((c & 128) ? 240 - 4 * u : 4 * (u + 15));
        for (int k = 0; k < 5; ++k) blink(rx, y, 8, spinAngle + 10 * k, 28, 4, -2);
      }
      break;
    }
    case 3: {
      const int t = std::abs((c & 7) - 4);
      growW = static_cast<int16_t>(-3 * t);
      growH = static_cast<int16_t>(-2 * t);
      if (u < 24 && !h) {
        for (int i = 0; i < 3; ++i) {
          blink(lx, y, 10, spinAngle, 28);
          blink(rx, y, 10, spinAngle + 180, 28);
          spinAngle = wrapAngle(spinAngle + 2);
        }
        // With the three steps of 2 above, each update turns the pair of streams by 32. The angle
        // is kept between bursts, so the next one starts elsewhere.
        spinAngle = wrapAngle(spinAngle + 26);
      }
      if (u == 50) {
        if (h) {
          for (int i = 0; i < 5; ++i) {
            const int k = std::abs(i - 2);
            // The two speeds trace a closed diamond: 14 and 10 in the middle, both 12 at the ends.
            // The row of seven below does the same with 15 and 9.
            for (int sp : {14 - k, 10 + k}) {
              fireShot(shotList, 2, x + 5 * i + 2, y + 20, sp, 70, 28, 3);
              fireShot(shotList, 2, x - 5 * i - 2, y + 20, sp, 110, 28, 3);
            }
          }
          for (int i = 0; i < 7; ++i) {
            const int k = std::abs(i - 3);
            fireShot(shotList, 2, x + 4 * (i - 3), y - 20, 15 - k, 90, 28, 3);
            fireShot(shotList, 2, x + 4 * (i - 3), y - 20, 9 + k, 90, 28, 3);
          }
          emitterBullet((c & 128) ? x + 65 : x - 65, y, 10, 90, 5);
        } else {
          emitterBullet(x, y, 12, 90, 5);
        }
      }
      break;
    }
    case 4:
      boss::runDefeat(*this, phase, boss::stage5BossBRecipe, c);
      break;
    default:
      break;
  }
  counter = static_cast<uint16_t>(counter + 1);
  return Sprite::update();
}
