/*
 * Runs a boss fight in two forms. The first changes attack as its hit points fall and, below 200,
 * clears the shots, hands over to the second form and goes on exploding. The second form has three
 * lives of 2000 points: the first two step through four attack phases each, the third has two
 * moving attacks and then the defeat that clears the stage. In each update it counts, settles any
 * change of life, then any change of phase, and only then fires, so an attack works with the new
 * life and phase. Patterns are timed by bits of the counter.
 */
#include "game/bosses/stage6_boss.h"

#include <cstdlib>
#include <new>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/sprites/gauge.h"
#include "engine/sprites/glows.h"
#include "engine/surface.h"
#include "game/bosses/boss_common.h"
#include "game/enemies/boss_projectiles.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/explosions.h"
#include "game/enemies/projectiles.h"
#include "game/game_random.h"
#include "game/game_state.h"

namespace stage6_programs {
namespace {
constexpr int16_t entranceWords[] = {6, 0,  10, 4, 2,  5, 4, 8, 0, -4, 3, 0, 101, 90, 5, 300,
                                     4, 20, 6,  0, 10, 4, -2, 5, 4, 8, 0, -4, 18, 4, 22};
}
const MotionScript secondFormEntrance{entranceWords, sizeof entranceWords / sizeof entranceWords[0]};
}  // namespace stage6_programs

namespace {

// A plain round bullet of the first form: its size and strength vary at random.
void roundBullet(int list, int x, int y, int speed, int dir) {
  // g lies between -5 and 2, so the hit points lie between 1 and 8: larger bullets take more hits,
  // and none starts at zero.
  const int g = 2 - (gameRand() & 7);
  if (Sprite* b = fireShot(list, 0, x, y, speed, dir, 0, 25, 0x502, 4, g)) b->hitPoints = static_cast<uint16_t>(g + 6);
}

// These two helpers take grow before mode, while fireShot takes mode before grow. Swapping them
// compiles without complaint and gives the wrong look.
Sprite* shot0(int x, int y, int speed, int dir, int program, int grow, int mode = 0) {
  return fireShot(DisplayList::AirShots, 0, x, y, speed, dir, program, 25, 0x502, mode, grow);
}
Sprite* shot1(int x, int y, int speed, int dir, int program, int grow, int mode = 0) {
  return fireShot(DisplayList::AirShots, 1, x, y, speed, dir, program, 4, 0x502, mode, grow);
}

}  // namespace

// ---- first form ----------------------------------------------------------------------------

Stage6BossA::Stage6BossA(int16_t x_, int16_t y_, uint16_t imageSetId) : Sprite(x_, y_, 0, 0, 0, imageSetId) {
  hitPoints = 1600;
  collisionLayer = CollisionLayer::Air;
}

Sprite* newStage6BossA(int16_t x, int16_t y, uint16_t imageSetId) {
  return new (std::nothrow) Stage6BossA(x, y, imageSetId);
}

bool Stage6BossA::update() {
  counter = static_cast<uint16_t>(counter + 1);
  const uint16_t c = counter;
  constexpr int L = DisplayList::GroundShots;
  // Past this height the ground map is held still on every update. The hold ends once the boss is
  // Inert, so the map can then be set moving again.
  if (y > 51 && collisionLayer != CollisionLayer::Inert) {
    if (Sprite* ground = boss::list(DisplayList::GroundMap)) {
      ground->setScript(nullptr);
      ground->speed = 0;
    }
  }
  if (hitPoints >= 1200) {
    const int u = c & 63;
    // Six volleys leave at u = 0, 4, up to 20, with speeds 4 to 9, so later ones close up on
    // earlier ones. The fan turns from 10 upward in one half and from 160 downward in the other.
    if (u < 24 && (c & 3) == 0)
      for (int i = 0; i < 5; ++i) roundBullet(L, x, y, u / 4 + 4, (c & 64) ? 160 - 30 * i - u : 30 * i + u + 10);
  } else if (hitPoints >= 400) {
    const int v = c & 511;
    // k is the distance from the middle of a 512-update cycle. Flame speed is capped at 36 and
    // falls with k, and the flames stop from v = 248 to 264, where the missiles are launched.
    const int k = std::abs(v - 256);
    if (k > 8) {
      const int sp = k < 36 ? k : 36;
      int d = wrapAngle(spinAngle + (gameRand() & 3));
      for (int i = 0; i < 3; ++i) {
        // Each arm builds on the one before, so the random 0 to 3 adds up and the three arms are
        // only roughly 120 apart.
        if (i > 0) d = wrapAngle(d + 120 + (gameRand() & 3));
        addToList(L, new (std::nothrow) FlamePuff(x, y, static_cast<int16_t>(sp), static_cast<uint16_t>(d), 0, 23));
      }
      // The arms turn one way in the first half and back in the second.
      spinAngle = wrapAngle(v <= 256 ? spinAngle - 1 : spinAngle + 1);
    }
    if (v == 256)
      for (uint16_t dir : {0, 180, 60, 120}) addToList(L, new (std::nothrow) EnemyMissile(x, y, 2, dir, 0, 60));
  } else if (hitPoints >= 200) {
    if ((c & 31) < 10 && (c & 1) == 0) {
      const int a = aimAngle(x, y);
      const int s = (c & 31) + 5;
      int a1 = a, a2 = a;
      for (int i = 0; i < 5; ++i) {
        // The random steps add up, so each side fans outward from the aim by as much as 155 after
        // five shots, and even the first shot can miss the aim.
        a1 += gameRand() & 31;
        roundBullet(L, x, y, s, a1);
        a2 -= gameRand() & 31;
        roundBullet(L, x, y, s, a2);
      }
    }
  } else {
    // The layer is the once-only mark. It is set to Inert just after this block; without that,
    // each further update would hand over to another second form.
    if (collisionLayer != CollisionLayer::Inert) {
      boss::cancelBullets(L);
      if (auto* rays = new (std::nothrow) RayBurst(0, 0, 80)) insertBefore(rays);
      boss::flashScreen();
      boss::handOver(new (std::nothrow) Stage6BossB, 1);
    }
    collisionLayer = CollisionLayer::Inert;
    if (y < 400) boss::throwDefeatExplosions(*this, c, 22, boss::list(L));
  }
  return Sprite::update();
}

// ---- second form ---------------------------------------------------------------------------

Stage6BossB::Stage6BossB() : Sprite(120, 100, 0, 270, 0, 91) {
  hitPoints = 2000;
  spinAngle = 90;
  // Inert makes update() return early, so no attack starts during the entrance.
  collisionLayer = CollisionLayer::Inert;
  serpentCount = 0;
  serpentDeathTime = 0;
  lastMineTime = sceneTime();
  setScript(&stage6_programs::secondFormEntrance);
  gauge.reset(boss::addGauge(boss::stage6BossBThresholds, 5, this));
  playSound(26, 0);
}

void Stage6BossB::changePhase() {
  // In the third life the sound is left out once phase is 2 or more, which is the defeat.
  if (life < 2 || phase < 2) playSound(26, 0);
  boss::changePhase(*this, boss::stage6BossBRecipe, phase);
}

bool Stage6BossB::update() {
  // This counts even while Inert, so the first attack joins its cycle wherever the entrance left
  // the count.
  counter = static_cast<uint16_t>(counter + 1);
  if (collisionLayer == CollisionLayer::Inert) return Sprite::update();
  // c is this update's count; the few tests that follow a reset made in this
  // same update read `counter` (then 0) instead.
  const uint16_t c = counter;
  // A refill must come before the threshold test, which then sees phase 0 and 2000 points instead
  // of an empty total. At zero in the third life nothing is refilled.
  if (hitPoints == 0 && life < 2) {
    phase = 0;
    hitPoints = 2000;
    life = static_cast<uint16_t>(life + 1);
    counter = 0;
    if (life == 2 && gauge) gauge->setThresholds(boss::stage6BossBThirdLife, 3);
  }
  // Phase 2 of the third life is the defeat, and no threshold may move the boss out of it.
  if (!(life == 2 && phase >= 2)) {
    if (boss::passThreshold(phase, hitPoints, boss::stage6BossBThresholds)) {
      counter = 0;
      spinAngle = 0;
      changePhase();
      serpentCount = 0;
    }
  }
  const uint16_t r = counter;  // the value after any reset
  const int u = c & 63;
  const bool h = (c & 64) != 0;
  const int x0 = x, y0 = y;
  if (life == 0) {
    switch (phase) {
      case 0:
        if (u == 0) spinAngle = aimAngle(x, y);
        if (!h && u < 10 && (c & 1) == 0) {
          // Five pairs go out first, then four, down to one, so the group tapers. Outer pairs are
          // slower, and none flies along the aim itself.
          const int n = 5 - u / 2;
          for (int i = 0; i < n; ++i) {
            shot1(x0, y0, 10 - i, spinAngle + 5 * (i + 1), 30, -2, 1);
            shot1(x0, y0, 10 - i, spinAngle - 5 * (i + 1), 30, -2, 1);
          }
        } else if (h && u < 16 && (c & 1) == 0) {
          // The opposite shape: one shot at u = 0 grows to fifteen at u = 14. The i > 0 test keeps
          // the centre shot from being doubled.
          for (int i = 0; i <= u / 2; ++i) {
            shot0(x0, y0, 12, spinAngle + 4 * i, 29, -5, 4);
            if (i > 0) shot0(x0, y0, 12, spinAngle - 4 * i, 29, -5, 4);
          }
        }
        break;
      case 1:
        if (!h && u == 32) {
          const int rr = gameRand() & 31;
          for (int k = 0; k < 6; ++k)
            for (int j = 0; j <= 6; ++j) {
              // Each of six groups opens to 30 on both sides, where it meets its neighbour at the
              // same speed of 13. The result is a closed star with its inner corners at speed 7.
              shot1(x0, y0, 7 + j, rr + 60 * k + 5 * j, 30, -2);
              if (j > 0) shot1(x0, y0, 7 + j, rr + 60 * k - 5 * j, 30, -2);
            }
        } else if (h && u > 21 && u <= 42) {
          // The count goes up by one every 128 updates, from 1 to 4, then starts over. The sweep
          // runs from 10 to 170 on odd counts and back on even ones.
          const int n = ((r >> 7) & 3) + 1;
          const int dir = (r & 128) ? 346 - 8 * u : 8 * u - 166;
          for (int i = 1; i <= n; ++i) shot0(x0, y0, 12 + i, dir, 29, -5, 4);
        }
        break;
      case 2:
        if (!h && u < 13) {
          if (u == 0) spinAngle = static_cast<uint16_t>(gameRand() & 31);
          const int k = std::abs(u - 6);
          // All rows have the same speed, so b draws the outline row by row: 6 down to 0 and back
          // to 6 gives an hourglass, the reverse a diamond.
          const int b = (r & 128) ? 6 - k : k;
          const int mode = (r & 128) ? 4 : 0;
          for (int dir = 0; dir < 6; ++dir) {
            const int s = spinAngle;
            if (b == 0)
              if (Sprite* first = shot0(x0, y0, 6, s + 30, 30, -2, mode)) first->hitPoints = 6;
            for (int j = 0; j <= b; ++j) {
              shot0(x0, y0, 6, s + 4 * j, 30, -5, mode);
              if (j > 0) shot0(x0, y0, 6, s - 4 * j, 30, -5, mode);
            }
            // Six turns of 60 make a full circle, so the next row starts from the same angle and
            // lines up with this one.
            spinAngle = wrapAngle(spinAngle + 60);
          }
        } else if (h && u == 0) {
          spinAngle = static_cast<uint16_t>(gameRand() & 15);
          for (int i = 0; i < 24; ++i) {
            const int d = spinAngle + 15 * i;
            // A sturdier middle shot, a faster one ahead and two slower ones beside it form a
            // small arrowhead in each of 24 directions.
            if (Sprite* b = shot0(x0, y0, 14, d, 0, -2, 5)) b->hitPoints = 6;
            shot0(x0, y0, 15, d, 0, -5, 4);
            shot0(x0, y0, 13, d + 5, 0, -5, 4);
            shot0(x0, y0, 13, d - 5, 0, -5, 4);
          }
        }
        break;
      case 3:
        if (!h && (c & 1)) {
          if (u == 1) spinAngle = aimAngle(x, y);
          for (int i = 0; i <= 8; ++i)
            if (2 * i <= u && u <= 2 * i + 10) {
              shot0(x0, y0, 14, spinAngle + 8 * i, 29, -4, 5);
              if (i > 0) shot0(x0, y0, 14, spinAngle - 8 * i, 29, -4, 5);
            }
        } else if (h && u == 0) {
          spinAngle = static_cast<uint16_t>(gameRand() & 31);
          for (int k = 0; k < 6; ++k) {
            auto* b = new (std::nothrow) EmitterBullet(x, y, 8, wrapAngle(spinAngle + 60 * k), 6, 90);
            if (!b) continue;
            b->blitMode = 10;
            b->growW = b->growH = -60;
            addToList(DisplayList::AirShots, b);
          }
        }
        break;
      default:
        break;
    }
  } else if (life == 1) {
    switch (phase) {
      case 0:
        if ((c & 15) < 5) {
          const int o = 2 * ((r >> 4) & 63);
          for (int i = 0; i < 6; ++i) shot0(x0, y0, 14, o + 16 * i, 29, -6, 4);
        } else if ((c & 15) > 10) {
          // The mirror image of the fan above: at o = 0 that one covers 0 to 80 and this one 100
          // to 180. Writing 460 for 100 keeps the value positive up to the largest step, 126.
          const int o = wrapAngle(460 - 2 * ((r >> 4) & 63));
          for (int i = 0; i < 6; ++i) shot0(x0, y0, 14, o + 16 * i, 29, -6, 2);
        }
        break;
      case 1:
        if ((r & 128) == 0) {
          const int rr = gameRand() & 31;
          if ((c & 3) == 0)
            for (int i = 0; i < 12; ++i) shot0(x0, y0, ((c >> 2) & 3) + 7, rr + 30 * i, 29, -6, (c & 4) ? 4 : 0);
        } else {
          spinAngle = h ? 0 : 52;
          if (u > 9 && u < 53 && (c & 1) == 0) {
            // With h clear the fan goes from 52 down to 10, and with h set from 0 up to 42, so it
            // swings across and back.
            const int t = wrapAngle(spinAngle + (h ? u - 10 : 370 - u));
            for (int i = 0; i < 9; ++i) shot0(x0, y0, 12, t + 16 * i, 30, -6, 5);
          }
        }
        break;
      case 2:
        if ((c & 3) == 0 && u > 19 && u < 46) {
          if (r & 128) {
            for (int dy : {20, 0, -20})
              addToList(DisplayList::AirShots, new (std::nothrow) WeavingOrb(x, static_cast<int16_t>(y + dy), 0, 0));
          } else {
            for (int dy : {-20, 0, 20})
              addToList(DisplayList::AirShots, new (std::nothrow) WeavingOrb(x, static_cast<int16_t>(y + dy), 180, 1));
          }
        }
        if ((c & 15) < 5) {
          spinAngle = aimAngle(x, y);
          for (int dx : {0, -3, 3}) shot0(x0 + dx, y0, 4, spinAngle, 30, -3, 5);
        }
        break;
      case 3:
        if ((r & 3) == 0) {
          const Sprite* ship = currentScene ? currentScene->subject : nullptr;
          // Without a ship the segments take the same direction as for one in the left half.
          const uint16_t dir = ship && ship->x > 120 ? 45 : 135;
          addToList(DisplayList::AirShots, spawnSerpentSegment(x, y, dir));
        }
        if ((c & 31) < 10) {
          spinAngle = aimAngle(x, y);
          int16_t ox, oy;
          // The offset is at right angles to the aim and grows by 4 per update, so three parallel
          // shots spread into a wedge. At 0 all three leave from one point.
          polarOffset(wrapAngle(spinAngle + 90), 4 * (c & 31), ox, oy);
          shot0(x0 + ox, y0 + oy, 8, spinAngle, 29, -3);
          shot0(x0 - ox, y0 - oy, 8, spinAngle, 29, -3);
          shot0(x0, y0, 8, spinAngle, 29, -3);
        }
        break;
      default:
        break;
    }
  } else {
    growW = growH = static_cast<int16_t>(8 - std::abs(7 - (r & 15)));
    switch (phase) {
      case 0:
        // A reset leaves r at 0 for that update, so this runs on the one after. Between 60 and 260
        // the direction is kept, which makes the boss patrol up and down.
        if (r == 1) {
          speed = 1;
          direction = 90;
        }
        if (y > 260)
          direction = 270;
        else if (y < 60)
          direction = 90;
        if (!h && (c & 31) == 1) {
          const int rr = gameRand() & 31;
          for (int k = 0; k < 6; ++k)
            if (auto* mine = new (std::nothrow)
                    BurstMine(x, y, wrapAngle(rr + 60 * k), static_cast<uint8_t>((c & 32) == 0 ? 1 : 0)))
              addChild(mine, 1);
        }
        break;
      case 1: {
        speed = 2;
        direction = wrapAngle(angleOf(static_cast<int16_t>(targetX - x), static_cast<int16_t>(targetY - y)));
        const uint16_t now = sceneTime();
        if (now > static_cast<uint16_t>(lastMineTime + 50)) {
          // The target is a snapshot, renewed only when a mine is due and the boss has nearly
          // arrived or the phase has just begun. The boss therefore flies to where the ship was
          // and does not home in on it.
          if (r == 1 || std::abs(targetX - x) + std::abs(targetY - y) < 5) {
            const Sprite* ship = currentScene ? currentScene->subject : nullptr;
            targetX = ship ? ship->x : 120;
            targetY = ship ? ship->y : 160;
          }
          addToList(DisplayList::AirShots, new (std::nothrow) CrossMine(x, y, h ? 45 : 0));
          lastMineTime = now;
        }
        break;
      }
      case 2:
        boss::throwDefeatExplosions(*this, r, boss::stage6BossBRecipe.side, boss::list(DisplayList::AirShots));
        if (boss::defeatOver(*this, boss::stage6BossBRecipe)) boss::clearStage(phase, boss::stage6BossBRecipe.bonus);
        break;
      default:
        break;
    }
  }
  return Sprite::update();
}

void Stage6BossB::draw() {
  Sprite::draw();
  // Drawing the glow on odd counts only makes it flicker, also during the entrance, since the
  // counter runs then too.
  if ((counter & 1) == 0 || !renderTarget) return;
  ImageSet* glow = getImageSet(90);
  Surface* f = glow ? glow->frame(0) : nullptr;
  if (f && f->pixels)
    blit(*renderTarget, *f, static_cast<int16_t>(x - 40), static_cast<int16_t>(y - 40), nullptr, 10, 0, 0);
}
