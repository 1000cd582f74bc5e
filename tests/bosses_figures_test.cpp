// Every boss held to the figures it is built to, written out here by hand: the
// hit points at which its phases and bands change, the words of its programs,
// which gun runs which program in each phase, and, for each pattern fired by
// the boss itself, every shot of a window of frames (kind, origin, speed,
// heading, program, picture, blit mode, size change).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/math_tables.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/sprites/bullet.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/screen_tint.h"
#include "game/bosses/boss_common.h"
#include "game/bosses/stage1_boss.h"
#include "game/bosses/stage2_boss.h"
#include "game/bosses/stage3_bosses.h"
#include "game/bosses/stage4_battleship.h"
#include "game/bosses/stage5_boss.h"
#include "game/bosses/stage6_boss.h"
#include "game/enemies/aircraft.h"
#include "game/enemies/boss_projectiles.h"
#include "game/enemies/explosions.h"
#include "game/enemies/projectiles.h"
#include "game/game_random.h"
#include "game/game_scene.h"
#include "game/item_objects.h"
#include "tests/enemies_fixture.h"
#include "tests/support/motor.h"

using namespace enemies_test;

namespace {

// A display list that keeps what is put in it where it was put: the shots of a
// frame are read at their origins, before any of them moves.
class ShotTray : public Sprite {
 public:
  ShotTray() : Sprite(0, 0, 0, 0, 0, 0) {}
  // The base walk is skipped, so nothing held here is stepped and a shot stays at its origin until
  // takeShots deletes it. Anything kindOf does not recognise stays in the tray until the test
  // empties lists 4 and 10 itself.
  bool update() override { return true; }
};

// One shot as a plain value, so that the model's list and the game's list for a frame can be
// sorted and compared. Identical shots remain separate entries, which matters because some
// patterns stack bullets: a fan whose spread is 0 puts all its bullets on one heading.
struct Shot {
  std::string kind;
  int variant;  // split/timed pattern, emitter type, turn sign, mine angle
  int dx, dy;   // from the boss
  int speed, heading, program, image, blit, grow;
  // Ordering and equality both go through this tuple, so a field added to Shot is compared only
  // once it is listed here. The tuple holds references to the members and must not outlive the
  // Shot.
  auto key() const { return std::tie(kind, variant, dx, dy, speed, heading, program, image, blit, grow); }
  bool operator<(const Shot& o) const { return key() < o.key(); }
  bool operator==(const Shot& o) const { return key() == o.key(); }
};

std::ostream& operator<<(std::ostream& os, const Shot& s) {
  os << s.kind;
  // A zero variant is left out of the text, so a kind printed without a slash has variant 0 or has
  // no variant at all.
  if (s.variant) os << "/" << s.variant;
  return os << " from (" << s.dx << "," << s.dy << ") speed " << s.speed << " heading " << s.heading << " program "
            << s.program << " image " << s.image << " blit " << s.blit << " size " << s.grow;
}

// Finds a program's number by trying numbers 1 to 199 until the registry hands back the same
// pointer. No program gives 0 and a program outside that range gives -1, which no table row
// expects, so an unregistered program shows up as a mismatch.
int idOf(const MotionScript* p) {
  if (!p) return 0;
  for (int i = 1; i < 200; ++i)
    if (getMotionScript(static_cast<uint16_t>(i)) == p) return i;
  return -1;
}
// The same search for pictures, with the same meanings: 0 for no picture, -1 for one that numbers
// 1 to 199 do not reach.
int imageIdOf(const ImageSet* set) {
  if (!set) return 0;
  for (int i = 1; i < 200; ++i)
    if (getImageSet(static_cast<uint16_t>(i)) == set) return i;
  return -1;
}

// What kind of shot s is, or empty for anything else (explosions, gems, guns).
std::string kindOf(const Sprite* s, int& variant) {
  // Written before any test because takeShots passes in a variable it has not set, and the kinds
  // without a variant must compare as 0.
  variant = 0;
  // The comma stores the variant and then returns the name. The first cast that succeeds decides,
  // so a type that derives from Bullet has to be tested above the plain Bullet line or it would
  // lose its own name and variant.
  if (auto* b = dynamic_cast<const SplitBullet*>(s)) return variant = b->pattern, "SplitBullet";
  if (auto* b = dynamic_cast<const EmitterBullet*>(s)) return variant = b->type, "EmitterBullet";
  if (auto* b = dynamic_cast<const TimedBullet*>(s)) return variant = b->pattern, "TimedBullet";
  if (auto* b = dynamic_cast<const WeavingOrb*>(s)) return variant = b->turnSign, "WeavingOrb";
  if (auto* b = dynamic_cast<const BurstMine*>(s)) return variant = b->turnSign, "BurstMine";
  if (auto* b = dynamic_cast<const CrossMine*>(s)) return variant = b->spinAngle, "CrossMine";
  if (dynamic_cast<const SerpentSegment*>(s)) return "";  // pinned with the serpent itself
  if (dynamic_cast<const Bullet*>(s)) return "Bullet";
  if (dynamic_cast<const SpinBullet*>(s)) return "SpinBullet";
  if (dynamic_cast<const BlinkBullet*>(s)) return "BlinkBullet";
  if (dynamic_cast<const FlamePuff*>(s)) return "FlamePuff";
  if (dynamic_cast<const EnemyMissile*>(s)) return "EnemyMissile";
  return "";
}

// The final boss's own projectiles bring their own speed, picture and program.
bool ownMaker(const std::string& kind) {
  // For these three kinds shotOf stops after origin, heading and variant and leaves the other
  // fields 0, the same zeros Frame::own writes. A kind added here must be modelled with own, not
  // shot, or the two sides cannot match.
  return kind == "WeavingOrb" || kind == "BurstMine" || kind == "CrossMine";
}

// The origin is stored relative to (bx, by), the boss's place before the frame, so the pattern
// tables can use fixed muzzle offsets even for a boss that moves.
Shot shotOf(const Sprite* s, int bx, int by) {
  Shot r{};
  r.kind = kindOf(s, r.variant);
  r.dx = s->x - bx;
  r.dy = s->y - by;
  r.heading = s->direction;
  if (ownMaker(r.kind)) return r;
  r.speed = s->speed;
  r.program = idOf(s->script);
  r.image = imageIdOf(s->imageSet);
  r.blit = s->blitMode;
  r.grow = s->growW;
  return r;
}

// SetUp puts the player's ship here and the model aims at these constants, not at the ship object,
// so a test that moves the ship would make every modelled aim wrong. From a boss at (120, 100) the
// ship lies 50 to the left and 170 below, a heading a little past 90.
constexpr int16_t shipX = 70, shipY = 270;
using P = std::pair<int, int>;

// The remainder keeps the sign of its left operand in C++, so a negative heading needs the extra
// turn: -30 becomes 330, 370 becomes 10, and 360 becomes 0.
int wrap(int a) {
  a %= 360;
  return a < 0 ? a + 360 : a;
}

// One frame as the model sees it.
struct Frame {
  int index;     // 0 for the first frame of the window
  int t;         // the scene time during the frame
  int c;         // the boss's clock for the frame (its counter, or t)
  int bx, by;    // the boss before the frame
  Random& rng;   // the game's generator as the frame finds it
  std::array<int, 16>& keep;  // the model's own memory across frames
  std::vector<Shot>& out;
  const Sprite& boss;  // as the frame finds it

  // Heading from the boss's point (dx, dy) to the ship.
  int aim(int dx = 0, int dy = 0) const {
    // Aiming from the muzzle and aiming from the boss's centre give different headings, and
    // patterns use both, so (dx, dy) must be the point the boss itself measures from. That is not
    // always the point the bullet leaves from.
    return wrap(angleOf(static_cast<int16_t>(shipX - (bx + dx)), static_cast<int16_t>(shipY - (by + dy))));
  }
  // Advances the frame's generator even though the Frame is const, because rng is a reference. A
  // pattern has to draw in the same order as the boss does within the frame: a draw moved or left
  // out changes the values that follow it.
  int rand() const { return rng.next(); }
  void shot(const char* kind, int dx, int dy, int speed, int heading, int program, int image, int blit = 0,
            int grow = 0, int variant = 0) const {
    // Headings are wrapped here, so a pattern may pass sums such as a - 60 or 30 * i + r without
    // folding them first.
    out.push_back({kind, variant, dx, dy, speed, wrap(heading), program, image, blit, grow});
  }
  void own(const char* kind, int dx, int dy, int heading, int variant) const {
    out.push_back({kind, variant, dx, dy, 0, wrap(heading), 0, 0, 0, 0});
  }
  void spin(int dx, int dy, int speed, int heading, int program, int blit = 0, int grow = 0) const {
    shot("SpinBullet", dx, dy, speed, heading, program, 3, blit, grow);
  }
  void blink(int dx, int dy, int speed, int heading, int program, int blit = 0, int grow = 0) const {
    shot("BlinkBullet", dx, dy, speed, heading, program, 4, blit, grow);
  }
  // Size comes before blit mode here, the reverse of spin and blink. Swapping the two still
  // compiles, since both are ints.
  void round(int dx, int dy, int speed, int heading, int program, int grow, int blit = 0) const {
    shot("Bullet", dx, dy, speed, heading, program, 25, blit, grow);
  }
};

// The scene on which the bosses are checked shot by shot. The public members are pass-throughs for
// the factories below, which are free functions and build their bosses through a BossFigures
// reference.
class BossFigures : public EnemyTest {
 public:
  template <class T>
  T* put(T* s, int n) {
    return place(s, n);
  }
  Scene* theScene() { return scene; }
  Sprite* list(int n) { return lists[n]; }

 protected:
  void SetUp() override {
    // Taken before the base SetUp, which sets a difficulty of its own; TearDown puts this value
    // back after the tests have changed it.
    savedDifficulty = difficulty;
    EnemyTest::SetUp();
    renderTarget = nullptr;
    // The fixture owns the tint and lends it to the scene. TearDown clears the scene's pointer
    // before deleting the object, so the scene is not left pointing at freed memory.
    tint = new ScreenTint(0);
    GameScene::instance()->tint = tint;
    pendingScene = nullptr;
    serpentCount = 0;
    serpentDeathTime = 0;
    // Lists 4 and 10, where the bosses' shots go, are replaced by trays. The lists array and the
    // scene's layer must both be given the new object, since the old one has just been deleted.
    for (int n : {4, 10}) {
      delete lists[n];
      lists[n] = new ShotTray;
      scene->setLayer(lists[n], static_cast<std::size_t>(n));
    }
    ship->x = shipX;
    ship->y = shipY;
  }
  void TearDown() override {
    GameScene::instance()->tint = nullptr;
    delete tint;
    pendingScene = nullptr;
    difficulty = savedDifficulty;
    EnemyTest::TearDown();
    scoreCounter = chainGauge = 0;
  }
  // The shots made this frame, taken out of the scene.
  std::vector<Shot> takeShots(Sprite* boss, int bx, int by) {
    std::vector<Shot> got;
    // Turns the recognised shots in one holder into values and deletes them, so the next frame's
    // harvest contains only new shots. stepped says the holder already moved its children in the
    // frame, as the boss does and the trays do not.
    auto take = [&](Sprite* holder, bool stepped) {
      for (Sprite* s : children(holder)) {
        int v;
        if (kindOf(s, v).empty()) continue;
        Shot shot = shotOf(s, bx, by);
        if (stepped) {
          // A shot made the boss's own child took its first step in the
          // boss's walk: back to where it was made (a mine also turned a degree).
          int16_t phase = 0, dx, dy;
          // The step is worked out again from the shot's present heading and speed with a phase of
          // 0, as for a first step, and then taken off the position. A later step could start from
          // another phase, so this holds only because shots are collected in the frame that made
          // them.
          polarStep(phase, s->direction, s->speed, dx, dy);
          shot.dx -= dx;
          shot.dy -= dy;
          // A mine with a nonzero turnSign has lost a degree by now and one with 0 has gained one.
          // Made at 60 with turnSign 1, it reads 59 here and is put back to 60.
          if (auto* m = dynamic_cast<BurstMine*>(s)) shot.heading = wrap(shot.heading + (m->turnSign ? 1 : -1));
        }
        got.push_back(shot);
        delete s;
      }
    };
    take(lists[4], false);
    take(lists[10], false);
    take(boss, true);
    return got;
  }
  ScreenTint* tint = nullptr;
  uint8_t savedDifficulty = 1;
  testing_support::QuietMotor motor;
};

// A boss made ready for a band or phase, frozen in place unless its pattern moves it.
template <class T>
T* still(T* b) {
  // Clearing the script alone would leave the last speed and size change at work, so all three are
  // stopped. The caller then sets position, layer and counters itself, because an entrance cut off
  // here no longer does so.
  b->setScript(nullptr);
  b->speed = 0;
  b->growW = b->growH = 0;
  return b;
}

template <class T>
T* withoutChildrenOf(T* b, auto pred) {
  for (Sprite* s : children(b))
    if (pred(s)) delete s;
  return b;
}

// One row of the table: a boss in one phase or band, and the shots due from it. make leaves the
// boss as it stands just before the window, clock tells which count the coming frame will use, and
// fires appends that frame's shots to the Frame's list. boss and when serve only the failure
// messages.
struct Pattern {
  const char* boss;
  const char* when;  // phase or band
  uint8_t difficulty;
  std::function<Sprite*(BossFigures&)> make;
  std::function<int(Sprite&, int t)> clock;  // the boss's clock for the coming frame
  int frames;
  std::function<void(const Frame&)> fires;
};

int timeClock(Sprite&, int t) { return t; }
template <class T>
int counterClock(Sprite& s, int) {
  // Read before the frame runs, while these bosses count first and fire on the new value, hence
  // the 1. A factory that sets the counter to 63 therefore makes the first frame count 64. The
  // cast wraps 65535 to 0 as the 16-bit counter does.
  return static_cast<uint16_t>(static_cast<T&>(s).counter + 1);
}

// ---- the first forms, the stage 3 mid-boss and the bosses that fire themselves -------------

Sprite* stage1A(BossFigures& f, uint16_t hp, uint16_t time) {
  // The layer is set by hand to put the boss in its fighting state at once. The time is the last
  // one already passed, so 7039 makes the first frame 7040, which is 55 * 128 and so the start of
  // a cycle of the worn pattern.
  auto* b = f.put(new Stage1BossA(120, 100, 32), 3);
  b->hitPoints = hp;
  b->collisionLayer = CollisionLayer::Air;
  f.theScene()->time = time;
  return b;
}

void stage1AFull(const Frame& f) {
  if ((f.t & 63) == 1)
    for (int i = 0; i < 12; ++i) f.spin(0, 0, 10, 15 + 30 * i, 0);
  // Each side gun aims from its own place: three fast bullets at the aim and 10 degrees to either
  // side, and two slower ones 5 degrees to either side. That makes ten bullets in all, fired every
  // 32 frames.
  if ((f.t & 31) == 1)
    for (int g : {-22, 22}) {
      int a = f.aim(g, 0);
      f.blink(g, 0, 7, a, 29);
      f.blink(g, 0, 7, a + 10, 29);
      f.blink(g, 0, 7, a - 10, 29);
      f.blink(g, 0, 5, a + 5, 28);
      f.blink(g, 0, 5, a - 5, 28);
    }
}

// The window starts on a cycle's first frame, where the aims are taken.
std::function<void(const Frame&)> stage1AWorn(int difficultyLevel) {
  return [difficultyLevel](const Frame& f) {
    int m = f.t & 127;
    // Fires at m = 1, 9, ... 81, eleven volleys, and then rests until the next 128. Each gun sends
    // 2 bullets on EASY, 6 on NORMAL and 8 on HARD, where the two at 25 degrees are single bullets
    // and not pairs.
    if (m != 0 && m <= 84 && (f.t & 7) == 1)
      for (int g : {-22, 22}) {
        int a = f.aim(g, 0);
        auto pair = [&](int h) {
          f.blink(g - 3, 0, 12, h, 0);
          f.blink(g + 3, 0, 12, h, 0);
        };
        pair(a);
        if (difficultyLevel != 0) pair(a + 45), pair(a - 45);
        if (difficultyLevel == 2) f.blink(g, 0, 12, a + 25, 0), f.blink(g, 0, 12, a - 25, 0);
      }
    // Two rings in one frame with a spacing of 36 degrees, the slower one turned 5 degrees from
    // the faster: 8, 44, 80 at speed 10 and 13, 49, 85 at speed 8, and so on around.
    if ((f.t & 63) == 1)
      for (int i = 0; i < 10; ++i) f.spin(0, 0, 10, 8 + 36 * i, 0), f.spin(0, 0, 8, 13 + 36 * i, 0);
  };
}

Sprite* twinArm(BossFigures& f, uint16_t phase, uint16_t hp) {
  auto* b = f.put(new TwinArmBoss(120, 100), 2);
  still(b);
  b->phase = phase;
  // This boss's strength is kept in its core, so the phase has to be matched by the core's hit
  // points; setting the body's would leave the phase open to change on the first frame.
  b->core->hitPoints = hp;
  return b;
}

std::function<void(const Frame&)> twinArmPhase0(bool hard) {
  return [hard](const Frame& f) {
    // The two timers run independently: 128 and 40 frames on NORMAL, 96 and 32 on HARD. The NORMAL
    // window of 640 frames is the first length that holds whole cycles of both, so each way they
    // can line up is seen once.
    if (f.t % (hard ? 96 : 128) == 1) f.shot("SplitBullet", 0, 36, 7, 90, 0, 25, 0, 0, 0);
    if (f.t % (hard ? 32 : 40) == 1) f.shot("SplitBullet", 0, 0, 4, f.aim(), 0, 25, 4, 0, 1);
  };
}

// The claws as built: at (-47, -33) and (47, -33), heading 90, until phase 2 turns them.
void clawTip(int side, int& px, int& py) {
  int16_t ox, oy;
  // The muzzle lies 35 pixels along the claw's heading from its pivot. At heading 90 that is
  // straight down, so the tips come to about (-47, 2) and (47, 2) from the boss.
  polarOffset(90, 35, ox, oy);
  px = (side ? 47 : -47) + ox;
  py = -33 + oy;
}

void twinArmPhase2(const Frame& f) {
  if ((f.t & 15) != 1) return;
  for (int side : {0, 1}) {
    int px, py;
    clawTip(side, px, py);
    int a = f.aim(px, py);
    // Four bullets leave from a small cross around the tip but share the heading taken at the tip,
    // so they fly side by side and the cross keeps its shape.
    for (auto [dx, dy] : {P{-5, 0}, P{5, 0}, P{0, -5}, P{0, 5}}) f.spin(px + dx, py + dy, 8, a, 0);
  }
}

std::function<void(const Frame&)> twinArmPhase3(bool hard) {
  return [hard](const Frame& f) {
    if ((f.t & 127) == 1) {
      int r = f.rand();
      // HARD puts 15 bullets 24 degrees apart and NORMAL 12 bullets 30 degrees apart, both
      // dividing the circle exactly. The one draw gives the first heading, 0 to 63. Bit 7 of the
      // time alternates the rings: variant 2 with blit 4 when it is clear, variant 3 with blit 3
      // when it is set.
      int n = hard ? 15 : 12;
      int d = r & 63;
      for (int i = 0; i < n; ++i, d = wrap(d + 360 / n))
        f.shot("SplitBullet", 0, 0, 5, d, 0, 25, (f.t & 128) ? 3 : 4, 0, 2 + ((f.t >> 7) & 1));
    }
    if ((f.t & 31) == 1)
      for (int side : {0, 1}) {
        int px, py;
        clawTip(side, px, py);
        // An eighth of the way from the tip to the ship. Each bullet of the cross aims at that
        // point from its own place, so the four paths meet there and then spread. The shift rounds
        // down, so -50 gives -7 where a division would give -6; replacing it would change
        // headings.
        int c = (shipX - (f.bx + px)) >> 3, e = (shipY - (f.by + py)) >> 3;
        auto at = [](int a, int b) { return angleOf(static_cast<int16_t>(a), static_cast<int16_t>(b)); };
        f.spin(px - 5, py, 8, at(c + 5, e), 28);
        f.spin(px + 5, py, 8, at(c - 5, e), 28);
        f.spin(px, py - 5, 8, at(c, e + 5), 28);
        f.spin(px, py + 5, 8, at(c, e - 5), 28);
      }
  };
}

Stage3MidBoss* midBoss(BossFigures& f, uint16_t hp, uint16_t counter) {
  auto* b = still(f.put(new Stage3MidBoss(64), 9));
  // A counter of 31 makes the first frame count 32, the start of a cycle for the strong band; a
  // counter of 0 starts the worn band at count 1, one frame into its burst.
  b->hitPoints = hp;
  b->counter = counter;
  b->collisionLayer = CollisionLayer::Air;
  return b;
}

// From a first frame with c & 31 = 0, where the aim is kept.
void midBossStrong(const Frame& f) {
  int a = f.aim();
  if ((f.c & 31) == 0) {
    // The fans of the two sides lean inward toward one another: the upper bullets are 16 degrees
    // off the aim, the middle ones 8, and the lowest fly straight along it. The centre adds a
    // bullet in this frame and the five after it, so the first frame has seven shots.
    f.blink(-12, -12, 8, a + 16, 28);
    f.blink(-12, 0, 8, a + 8, 28);
    f.blink(-12, 12, 8, a, 28);
    f.blink(12, -12, 8, a - 16, 28);
    f.blink(12, 0, 8, a - 8, 28);
    f.blink(12, 12, 8, a, 28);
  }
  if ((f.c & 31) < 6) f.spin(0, 0, 10, a, 0);
}

void midBossWorn(const Frame& f) {
  int k = f.c & 31;
  if (k < 4) {
    // The pair moves outward and down as the burst runs: from (20, 12) and its mirror at k = 0 to
    // (38, 24) and its mirror at k = 3, all heading straight down.
    f.blink(-6 * k - 20, 4 * k + 12, 4, 90, 30, 4);
    f.blink(6 * k + 20, 4 * k + 12, 4, 90, 30, 4);
  }
}

Sprite* stage3Boss(BossFigures& f, uint16_t phase, uint16_t hp, uint16_t heading) {
  auto* b = f.put(new Stage3Boss(120, 80, 0, 67), 3);
  still(b);
  // Phase 3 chooses its pattern by whether the body heads 270, so the heading is part of the setup
  // even for a boss that stands still.
  b->direction = heading;
  b->phase = phase;
  b->hitPoints = hp;
  // The two guns stay in place but lose their programs, so what takeShots finds comes from the
  // body alone.
  for (Emitter* g : {b->gunLeft, b->gunRight}) g->setScript(nullptr);
  return b;
}

void stage3Phase2(const Frame& f) {
  if ((f.c & 7) != 0) return;
  static const int programs[4] = {0, 29, 28, 0}, modes[4] = {0, 3, 4, 2};
  int k = (f.c >> 3) & 3;
  for (int i = 0; i < 12; ++i) {
    // A draw for every bullet, in ring order. The range 0 to 31 is folded into the 30 degree slot,
    // so 30 gives 0 and 31 gives 1, and each bullet stays within its own slot.
    int r = f.rand() & 31;
    f.blink(0, 0, 8, 30 * i + r - (r >= 30 ? 30 : 0), programs[k], modes[k], -4);
  }
  // Once every 128 frames two emitters leave at right angles to the aim. Count 64 is a multiple of
  // 8, so the early return above lets it through and the emitters come together with a ring.
  if ((f.c & 127) == 64) {
    int e = f.aim();
    if (e > 269) e -= 360;
    f.shot("EmitterBullet", 0, 0, 7, e + 90, 0, 25, 0, 0, 1);
    f.shot("EmitterBullet", 0, 0, 7, e + 270, 0, 25, 0, 0, 1);
  }
}

// Turning on its circle (heading not 270).
void stage3Phase3(const Frame& f) {
  if ((f.c & 7) != 3) return;
  // Shots come every 8 frames and alternate: a single bullet at count 3, a cross of four at count
  // 11, the single one again at 19. The four use the heading from the boss's centre, not from
  // their own points.
  if (f.c & 8) {
    for (auto [dx, dy] : {P{-6, 0}, P{6, 0}, P{0, -6}, P{0, 6}})
      f.shot("TimedBullet", dx, dy, 1, f.aim(), 0, 25, 3, -6, 1);
  } else {
    f.shot("TimedBullet", 0, 0, 1, f.aim(), 0, 25, 2, -1, 2);
  }
}

Sprite* stage4B(BossFigures& f, uint16_t phase, uint16_t hp, uint16_t counter) {
  auto* b = still(f.put(new Stage4BossB, 9));
  // The satellites fire for themselves and would mix their shots into the body's, so they are
  // taken off. The rows named with satellites add three back at known headings.
  withoutChildrenOf(b, [](Sprite* s) { return dynamic_cast<BossSatellite*>(s) != nullptr; });
  b->x = 120;
  b->y = 80;
  b->collisionLayer = CollisionLayer::Air;
  b->phase = phase;
  b->hitPoints = hp;
  b->counter = counter;
  return b;
}

void stage4Phase0(const Frame& f) {
  int d = f.c & 63;
  if (d > 16 || (d & 3)) return;
  // The half angle step: the fan opens over d = 0, 4, 8, 12, 16 with s = 0, 8, 16, 24, 32 and in
  // the other half of the cycle closes again. At d = 8 the nine bullets run from 64 degrees below
  // the aim to 64 above; at s = 0 they all lie on one heading and still count as nine.
  int s = (f.c & 64) ? 2 * (16 - d) : 2 * d;
  for (int k = 0; k < 9; ++k) f.spin(0, 0, 8 + d / 4, f.aim() - 4 * s + k * s, 28);
}

void stage4Phase1(const Frame& f) {
  int d = f.c & 63;
  if (d > 24 || (d & 3)) return;
  int a = f.aim();
  // In one half five bullets spread by s on each volley, 12 degrees at first and 18 at d = 24. In
  // the other half three pairs close from 48 degrees to 0 while their speed grows from 6 to 18, so
  // the later volleys run up on the earlier ones.
  if (f.c & 64) {
    int s = d / 4 + 12;
    for (int k = 0; k < 5; ++k) f.blink(0, 0, 9, a - 2 * s + k * s, 28, 4);
  } else {
    int s = 48 - 2 * d;
    for (int h : {a - s, a, a + s}) f.blink(-3, 0, d / 2 + 6, h, 28), f.blink(3, 0, d / 2 + 6, h, 28);
  }
}

void stage4Phase2(const Frame& f) {
  int a = f.aim();
  // Only counts that are multiples of 64 pass both tests. The fan is nine bullets 22 degrees
  // apart, from 88 below the aim to 88 above.
  if ((f.c & 31) == 0 && (f.c & 32) == 0)
    for (int k = 0; k < 9; ++k) f.shot("TimedBullet", 0, 0, 6, a - 88 + 22 * k, 0, 25, 0, -2, 4);
  int e = f.c & 31;
  // Two streams start 60 degrees either side of the aim and cross it: the left one is on the aim
  // at e = 5 and 120 past it at e = 15, the right one ends 105 past on its other side. Two speeds
  // for two streams make four bullets a frame.
  if ((f.c & 32) && e < 16) {
    for (int sp : {e / 4 + 7, e / 4 + 8}) {
      f.blink(-6, 0, sp, a + 12 * e - 60, 28);
      f.blink(6, 0, sp, a - 11 * e + 60, 28);
    }
  }
}

void stage4Phase3(const Frame& f) {
  int d = f.c & 63;
  // Twenty bullets start on a circle of 50 pixels around the boss and all head for the point
  // halfway to the ship, so the ring closes there. At d = 33 this branch takes the place of the
  // circling pair below, which is why the two are an else-if chain.
  if ((f.c & 64) && (f.c & 31) == 1) {
    int mx = (f.bx + shipX) / 2, my = (f.by + shipY) / 2;
    for (int k = 0; k < 20; ++k) {
      int16_t ox, oy;
      polarOffset(18 * k, 50, ox, oy);
      f.spin(ox, oy, 9, angleOf(static_cast<int16_t>(mx - f.bx - ox), static_cast<int16_t>(my - f.by - oy)), 29);
    }
  } else if (d > 10 && d < 50) {
    // The muzzle goes around the boss 9 degrees a frame, from 9 at d = 11 to 351 at d = 49, with a
    // second bullet from the opposite point. Negating the offset keeps the two exactly opposite
    // after rounding.
    int16_t ox, oy;
    polarOffset(9 * (d - 10), 36, ox, oy);
    f.spin(ox, oy, 9, f.aim(), 28);
    f.spin(-ox, -oy, 9, f.aim(), 28);
  }
}

Sprite* stage5A(BossFigures& f, uint16_t hp, bool swaying) {
  auto* b = still(f.put(new Stage5BossA(85), 5));
  b->x = 120;
  b->y = 50;
  b->hitPoints = hp;
  b->collisionLayer = CollisionLayer::Air;
  // The program is put back after still has cleared it, so these windows also cover a boss that
  // moves: aims must follow its place in each frame.
  if (swaying) b->setScript(&stage5_programs::firstFormSway);
  return b;
}

void stage5AStrong(const Frame& f) {
  // The cycle is 256 counts, cut into 32 steps of 8 numbered by e.
  int c = f.c, e = (c >> 3) & 31;
  if (e >= 1 && e <= 9 && (c & 7) == 1) {
    // Four columns, two and their mirrors, walk past each other: at e = 1 they stand at 8, 72, -8
    // and -72, at e = 9 at 72, 8, -72 and -8. Each bullet aims from its own column, and four
    // speeds from 12 to 15 string it out into a line.
    for (int i = 0; i < 4; ++i)
      for (int mx : {8 * e, 80 - 8 * e, -8 * e, 8 * e - 80}) f.blink(mx, 10, 12 + i, f.aim(mx, 10), 0);
  } else if (e > 12 && e < 30 && (c & 7) == 1) {
    // The second fan mirrors the first about straight down, since the two headings add up to 180.
    // At e = 13 they cover 38 to 42 and 142 to 138, and later steps carry them across each other.
    for (int i = 0; i < 5; ++i) f.spin(0, 10, 12, 8 * e + i - 66, 29), f.spin(0, 10, 12, 246 - i - 8 * e, 29);
  }
  // This has no test on c & 7, so it fires on each of eight successive frames. Odd counts shift
  // the fan by 2 degrees: 39 to 139 on even counts, 41 to 141 on odd ones. At the second of the
  // eight the paired fans above fire as well.
  if (e == 24)
    for (int i = 0; i < 11; ++i) f.blink(0, 10, 10, 39 + 10 * i + 2 * (c & 1), 28, 4);
}

std::function<void(const Frame&)> stage5AWorn(bool sevenGuns) {
  return [sevenGuns](const Frame& f) {
    static const int gx[7] = {0, -55, 55, -80, 80, -95, 95}, gy[7] = {31, 45, 45, 31, 31, 25, 25};
    // The volley rests for counts 0 to 20 of each 128 and then comes every fourth frame, from 21
    // to 125. The aimed fan below runs whether or not the guns are allowed.
    if (sevenGuns && (f.c & 3) == 1 && (f.c & 127) > 20)
      for (int i = 0; i < 7; ++i) f.blink(gx[i], gy[i] + 10, 12, 90, 30, 2, -2);
    if ((f.c & 63) == 0) {
      int a = f.aim(0, 10);
      for (int i = 0; i < 5; ++i) {
        f.spin(0, 10, 8 + i, a, 29);
        f.blink(0, 10, 8 + i, a + 15, 29);
        f.blink(0, 10, 8 + i, a - 15, 29);
      }
    }
  };
}

Sprite* stage5B(BossFigures& f, uint16_t phase, uint16_t hp) {
  auto* b = still(f.put(new Stage5BossB(120, 68), 7));
  b->collisionLayer = CollisionLayer::Air;
  b->phase = phase;
  b->hitPoints = hp;
  b->spinAngle = 0;
  return b;
}
// No 1 is added here, unlike counterClock: this boss fires on the counter as it stands and raises
// it afterwards, so its first frame has count 0.
int stage5BClock(Sprite& s, int) { return static_cast<Stage5BossB&>(s).counter; }

// From counter 0, where the kept aims are first taken.
void stage5BPhase0(const Frame& f) {
  int c = f.c, u = c & 63;
  bool h = c & 64;
  if (u != 0 && u < 32 && (u & 1) == 0) {
    // The swing of the two side fans around their aims. In the first half it goes from 6 down to 0
    // at u = 8, up to 8 at u = 16, and down to 0 again at u = 24; in the other half it makes one
    // wider pass from 14 through 0 at u = 16 to 14.
    int s = h ? std::abs(u - 16) : u < 16 ? std::abs(u - 8) : std::abs(u - 24);
    // The aim is measured 80 pixels to the side while the bullets leave from 65. Using one
    // distance for both would turn the headings slightly.
    int l = f.aim(-80, 0), r = f.aim(80, 0);
    for (int k : {30, 0, -30}) f.blink(-65, 0, 6, l + s + k, 30, 1, -2);
    for (int k : {-30, 0, 30}) f.blink(65, 0, 6, r + s + k, 30, 1, -2);
  }
  if (u == 48 && !h) {
    // Nine rays of three bullets cover headings 0 to 160, with a single bullet between each two,
    // 35 shots in all. The other half uses six rays to 150 with three bullets after each, and one
    // at 180 to close the half circle, 37 in all.
    for (int ray = 0; ray < 9; ++ray) {
      for (int sp : {9, 10, 11}) f.blink(0, 0, sp, 20 * ray, 29);
      if (ray < 8) f.spin(0, 0, 10, 20 * ray + 10, 29);
    }
  } else if (u == 48) {
    for (int ray = 0; ray < 6; ++ray) {
      for (int sp : {9, 10, 11}) f.blink(0, 0, sp, 30 * ray, 29);
      for (int off : {10, 15, 20}) f.spin(0, 0, 10, 30 * ray + off, 29);
    }
    f.blink(0, 0, 9, 180, 29);
  }
}

void stage5BPhase1(const Frame& f) {
  int c = f.c, u = c & 63;
  bool h = c & 64;
  if (u == 5 && !h) {
    for (int k : {-20, 0, 20}) f.shot("EmitterBullet", 0, 0, 12, f.aim() + k, 0, 25, 0, 0, 4);
  } else if (u == 5) {
    for (int i = 0; i < 5; ++i) {
      f.spin(5 * i + 2, 20, 12, 90 - 9 * i, 29);
      f.spin(-5 * i - 2, 20, 12, 90 + 9 * i, 29);
      f.spin(5 * i + 2, -20, 14, 90 - 9 * i, 29);
      f.spin(-5 * i - 2, -20, 14, 90 + 9 * i, 29);
    }
  } else if (u == 36 && !h) {
    int l = f.aim(-80, 0) - 9, r = f.aim(80, 0) - 9;
    for (int i = 0; i < 7; ++i) {
      // Speed is highest in the middle, 14 against 11 at the edges, so the seven bullets form an
      // arrowhead. The starting heading is 9 below the aim and the steps are 3, which puts the
      // middle bullet on the aim.
      f.blink(-65, 0, 14 - std::abs(i - 3), l + 3 * i, 28);
      f.blink(65, 0, 14 - std::abs(i - 3), r + 3 * i, 28);
    }
  } else if (u == 36) {
    for (auto [mx, my] : {P{-65, -30}, P{-65, 30}, P{-75, -20}, P{-75, 20}, P{65, -30}, P{65, 30}, P{75, -20},
                          P{75, 20}}) {
      int a = f.aim(mx, my);
      for (int j = 0; j < 5; ++j) {
        // The turn adds up from bullet to bullet: 0, 1, 3, 6 and 10 degrees from the aim, with
        // speeds 9 to 13. The left side turns one way and the right side the other.
        a += mx < 0 ? -j : j;
        f.blink(mx, my, 9 + j, a, 28);
      }
    }
  }
}

void stage5BPhase2(const Frame& f) {
  int c = f.c, u = c & 63;
  bool h = c & 64;
  if (!h && u < 61) {
    // On odd counts c & 5 is 1 or 5, so the five bullets start at heading 8 or 12 and reach 168 or
    // 172. The aimed line of three comes on multiples of 16, which are even, so the two do not
    // share a frame.
    if (c & 1)
      for (int k = 0; k < 5; ++k) f.blink(0, 0, 8, (c & 5) + 7 + 40 * k, 30);
    if ((c & 15) == 0)
      for (int sp : {10, 11, 12}) f.spin(0, 0, sp, f.aim(), 29);
  } else if (h && u < 51 && (c & 3) == 0) {
    // The starting headings of the two side fans turn 4 degrees a count and change direction with
    // every second burst. With bit 7 clear the left one runs from 240 to 432, which is 72; with it
    // set, from 420, which is 60, down to 228.
    int l = (c & 128) ? 420 - 4 * u : 4 * (u + 60);
    for (int k = 0; k < 5; ++k) f.blink(-65, 0, 8, wrap(l) + 10 * k, 28, 4, -2);
    int r = (c & 128) ? 240 - 4 * u : 4 * (u + 15);
    for (int k = 0; k < 5; ++k) f.blink(65, 0, 8, wrap(r) + 10 * k, 28, 4, -2);
  }
}

// From counter 0 and spin angle 0, as a phase change leaves them.
void stage5BPhase3(const Frame& f) {
  int c = f.c, u = c & 63;
  bool h = c & 64;
  int& spin = f.keep[0];
  if (u < 24 && !h) {
    // The angle lives in keep and carries over between frames. The loop moves it 2 degrees for
    // each of three pairs and the line after it 26 more, 32 a frame: the first frame fires 0, 2, 4
    // and their opposites, the second starts at 32.
    for (int i = 0; i < 3; ++i, spin = wrap(spin + 2)) {
      f.blink(-65, 0, 10, spin, 28);
      f.blink(65, 0, 10, spin + 180, 28);
    }
    spin = wrap(spin + 26);
  }
  if (u == 50 && h) {
    for (int i = 0; i < 5; ++i) {
      // Two rows of speeds that meet at the ends and part in the middle, 12 and 12 at the edges
      // against 14 and 10 in the centre, so the bullets open into a closed outline. At the edges
      // the two are identical shots and both are due.
      int k = std::abs(i - 2);
      for (int sp : {14 - k, 10 + k}) f.spin(5 * i + 2, 20, sp, 70, 28), f.spin(-5 * i - 2, 20, sp, 110, 28);
    }
    for (int i = 0; i < 7; ++i) {
      int k = std::abs(i - 3);
      f.spin(4 * (i - 3), -20, 15 - k, 90, 28);
      f.spin(4 * (i - 3), -20, 9 + k, 90, 28);
    }
    // The side changes with each 128 counts: count 114 sends it from the left, count 242 from the
    // right.
    f.shot("EmitterBullet", (c & 128) ? 65 : -65, 0, 10, 90, 0, 25, 0, 0, 5);
  } else if (u == 50) {
    f.shot("EmitterBullet", 0, 0, 12, 90, 0, 25, 0, 0, 5);
  }
}

Sprite* stage6A(BossFigures& f, uint16_t hp, uint16_t counter) {
  auto* b = f.put(new Stage6BossA(120, 40, 71), 9);
  b->hitPoints = hp;
  b->counter = counter;
  // The model's angle starts at 0 in keep, so the boss's has to start there too.
  b->spinAngle = 0;
  return b;
}

// A plain round bullet whose size and strength are drawn.
void roundDrawn(const Frame& f, int speed, int heading) {
  // One draw per bullet gives a size change from -5 to 2. It follows any draw for the heading, so
  // a caller must draw the heading first.
  int g = 2 - (f.rand() & 7);
  f.round(0, 0, speed, heading, 0, g, 4);
}

void stage6AStrong(const Frame& f) {
  int u = f.c & 63;
  // Six volleys of five per half, speeds 4 to 9. The headings start at 10, 40, 70, 100, 130 and
  // drift up with u; in the other half they start at 160 and drift down.
  if (u < 24 && (f.c & 3) == 0)
    for (int i = 0; i < 5; ++i) roundDrawn(f, u / 4 + 4, (f.c & 64) ? 160 - 30 * i - u : 30 * i + u + 10);
}

// From spin angle 0.
void stage6AFlames(const Frame& f) {
  int v = f.c & 511, k = std::abs(v - 256);
  int& spin = f.keep[0];
  // The flames stop for the 17 frames around v = 256, when the missiles leave, and their speed
  // drops toward that pause: 36 while k is 36 or more, then k itself down to 9.
  if (k > 8) {
    // A small draw moves the first flame by 0 to 3 degrees, and each later one turns 120 plus a
    // draw of its own from the flame before, so the jitter adds up. The jitter stays out of the
    // kept angle, which moves exactly 1 degree a frame and turns back after v = 256.
    int d = wrap(spin + (f.rand() & 3));
    for (int i = 0; i < 3; ++i) {
      if (i) d = wrap(d + 120 + (f.rand() & 3));
      f.shot("FlamePuff", 0, 0, std::min(k, 36), d, 0, 23, 10);
    }
    spin = wrap(spin + (v <= 256 ? -1 : 1));
  }
  if (v == 256)
    for (int h : {0, 180, 60, 120}) f.shot("EnemyMissile", 0, 0, 2, h, 0, 60);
}

void stage6ASpread(const Frame& f) {
  if ((f.c & 31) >= 10 || (f.c & 1)) return;
  // Two headings walk away from the aim in opposite directions, each by 0 to 31 degrees a bullet.
  // The four draws of a round come in a fixed order: first heading, its size, second heading, its
  // size. The volleys fall on counts 0, 2, 4, 6 and 8 with speeds 5 to 13.
  int a1 = f.aim(), a2 = a1, s = (f.c & 31) + 5;
  for (int i = 0; i < 5; ++i) {
    a1 += f.rand() & 31;
    roundDrawn(f, s, a1);
    a2 -= f.rand() & 31;
    roundDrawn(f, s, a2);
  }
}

Stage6BossB* stage6B(BossFigures& f, uint16_t life, uint16_t phase, uint16_t hp, uint16_t counter) {
  auto* b = still(f.put(new Stage6BossB, 9));
  b->x = 120;
  b->y = 60;
  b->collisionLayer = CollisionLayer::Air;
  b->life = life;
  b->phase = phase;
  b->hitPoints = hp;
  b->counter = counter;
  b->spinAngle = 0;
  // The mine timer runs on scene time, not on the counter, so it is set to the present; otherwise
  // the wait for the first mine would depend on the scene's earlier frames.
  b->lastMineTime = f.theScene()->time;
  return b;
}

void stage6BLife0Phase0(const Frame& f) {
  int c = f.c, u = c & 63;
  bool h = c & 64;
  int& s = f.keep[0];
  // The aim is taken once per 64 counts and kept, so the later volleys of a burst do not follow
  // the ship. The row starts with counter 127 so that the first frame is count 128 and takes it.
  if (u == 0) s = f.aim();
  if (!h && u < 10 && (c & 1) == 0) {
    // The wedge narrows from five pairs at u = 0 to one at u = 8, with nothing on the aim itself.
    // In the other half a fan grows from one bullet to eight steps on each side; its centre bullet
    // belongs to both sides and is counted once.
    for (int i = 0; i < 5 - u / 2; ++i) {
      f.shot("BlinkBullet", 0, 0, 10 - i, s + 5 * (i + 1), 30, 4, 1, -2);
      f.shot("BlinkBullet", 0, 0, 10 - i, s - 5 * (i + 1), 30, 4, 1, -2);
    }
  } else if (h && u < 16 && (c & 1) == 0) {
    for (int i = 0; i <= u / 2; ++i) {
      f.round(0, 0, 12, s + 4 * i, 29, -5, 4);
      if (i) f.round(0, 0, 12, s - 4 * i, 29, -5, 4);
    }
  }
}

void stage6BLife0Phase1(const Frame& f) {
  int c = f.c, u = c & 63;
  bool h = c & 64;
  if (!h && u == 32) {
    // One draw turns the whole star. Six rays each have side bullets to 30 degrees, speeds rising
    // from 7 at the ray to 13. Neighbouring rays meet halfway, so two bullets lie on each halfway
    // heading: 78 shots in all.
    int r = f.rand() & 31;
    for (int k = 0; k < 6; ++k)
      for (int j = 0; j <= 6; ++j) {
        f.shot("BlinkBullet", 0, 0, 7 + j, r + 60 * k + 5 * j, 30, 4, 0, -2);
        if (j) f.shot("BlinkBullet", 0, 0, 7 + j, r + 60 * k - 5 * j, 30, 4, 0, -2);
      }
  } else if (h && u > 21 && u <= 42) {
    // The number of bullets grows by one with each 128 counts, from 1 to 4, and then starts over,
    // so the window has to be 512 frames long to show each number. The sweep runs from 10 to 170
    // degrees, or back when bit 7 is set.
    int n = ((c >> 7) & 3) + 1;
    for (int sp = 13; sp <= 12 + n; ++sp) f.round(0, 0, sp, (c & 128) ? 346 - 8 * u : 8 * u - 166, 29, -5, 4);
  }
}

void stage6BLife0Phase2(const Frame& f) {
  int c = f.c, u = c & 63;
  bool h = c & 64;
  int& s = f.keep[0];
  if (!h && u < 13) {
    if (u == 0) s = f.rand() & 31;
    // Half the width of each of the six fans, in steps of 4 degrees. It goes 6 to 0 and back to 6
    // with bit 7 clear, and 0 to 6 and back with it set, so the rays pinch or swell. At width 0 a
    // further bullet fills the middle between two rays.
    int k = std::abs(u - 6), b = (c & 128) ? 6 - k : k, mode = (c & 128) ? 4 : 0;
    for (int d = 0; d < 6; ++d) {
      int at = s + 60 * d;
      if (b == 0) f.round(0, 0, 6, at + 30, 30, -2, mode);
      for (int j = 0; j <= b; ++j) {
        f.round(0, 0, 6, at + 4 * j, 30, -5, mode);
        if (j) f.round(0, 0, 6, at - 4 * j, 30, -5, mode);
      }
    }
  } else if (h && u == 0) {
    // The kept angle is drawn anew for the ring. Each of 24 rays has four bullets: speeds 14 and
    // 15 on the ray and two of 13 set 5 degrees to the sides, 96 in one frame.
    s = f.rand() & 15;
    for (int i = 0; i < 24; ++i) {
      int d = s + 15 * i;
      f.round(0, 0, 14, d, 0, -2, 5);
      f.round(0, 0, 15, d, 0, -5, 4);
      f.round(0, 0, 13, d + 5, 0, -5, 4);
      f.round(0, 0, 13, d - 5, 0, -5, 4);
    }
  }
}

void stage6BLife0Phase3(const Frame& f) {
  int c = f.c, u = c & 63;
  bool h = c & 64;
  int& s = f.keep[0];
  if (!h && (c & 1)) {
    // The second test below runs on odd counts, so the aim is taken at 1 and not at 0. The row's
    // counter of 0 makes that its first frame.
    if (u == 1) s = f.aim();
    // The fan opens from the centre outward: the pair at step i, 8 * i degrees from the aim, fires
    // from u = 2i + 1 to 2i + 9, five times. The outermost, at 64 degrees, starts at 17 and ends
    // at 25.
    for (int i = 0; i <= 8; ++i)
      if (2 * i <= u && u <= 2 * i + 10) {
        f.round(0, 0, 14, s + 8 * i, 29, -4, 5);
        if (i) f.round(0, 0, 14, s - 8 * i, 29, -4, 5);
      }
  } else if (h && u == 0) {
    s = f.rand() & 31;
    for (int k = 0; k < 6; ++k) f.shot("EmitterBullet", 0, 0, 8, s + 60 * k, 0, 90, 10, -60, 6);
  }
}

void stage6BLife1Phase0(const Frame& f) {
  // The offset grows 2 degrees every 16 counts. The second fan mirrors the first about straight
  // down: at count 32 the offset is 4 and the first covers 4 to 84, the second 96 to 176.
  int c = f.c, o = 2 * ((c >> 4) & 63);
  if ((c & 15) < 5)
    for (int i = 0; i < 6; ++i) f.round(0, 0, 14, o + 16 * i, 29, -6, 4);
  else if ((c & 15) > 10)
    for (int i = 0; i < 6; ++i) f.round(0, 0, 14, wrap(460 - o) + 16 * i, 29, -6, 2);
}

void stage6BLife1Phase1(const Frame& f) {
  int c = f.c, u = c & 63;
  bool h = c & 64;
  if ((c & 128) == 0) {
    // The frame's first draw, taken whether or not a ring is due. The rings come every fourth
    // count with speeds 7, 8, 9, 10 in turn and alternate between two blit modes.
    int r = f.rand() & 31;
    if ((c & 3) == 0)
      for (int i = 0; i < 12; ++i) f.round(0, 0, ((c >> 2) & 3) + 7, r + 30 * i, 29, -6, (c & 4) ? 4 : 0);
  } else if (u > 9 && u < 53 && (c & 1) == 0) {
    // The start of a fan of nine bullets 16 degrees apart, moving one degree a count. In the first
    // 64 counts it falls from 52 at u = 10 to 10 at u = 52; in the next 64 it rises from 0 to 42.
    int t = wrap((h ? 0 : 52) + (h ? u - 10 : 370 - u));
    for (int i = 0; i < 9; ++i) f.round(0, 0, 12, t + 16 * i, 30, -6, 5);
  }
}

void stage6BLife1Phase2(const Frame& f) {
  int c = f.c, u = c & 63;
  // Seven rows of three orbs, at u = 20, 24 and so on to 44. Bit 7 of the count decides the
  // direction and the turn sign together, so the two must not be modelled apart.
  if ((c & 3) == 0 && u > 19 && u < 46) {
    if (c & 128)
      for (int dy : {20, 0, -20}) f.own("WeavingOrb", 0, dy, 0, 0);
    else
      for (int dy : {-20, 0, 20}) f.own("WeavingOrb", 0, dy, 180, 1);
  }
  if ((c & 15) < 5)
    for (int dx : {0, -3, 3}) f.round(dx, 0, 4, f.aim(), 30, -3, 5);
}

// The lines across the aim; the serpent of this phase is left to its own tests.
void stage6BLife1Phase3(const Frame& f) {
  int c = f.c;
  if ((c & 31) >= 10) return;
  int s = f.aim();
  int16_t ox, oy;
  // The two outer bullets stand at right angles to the aim and move 4 pixels further out each
  // frame, up to 36, while all three fly parallel. In the first frame the distance is 0 and the
  // three lie on one point.
  polarOffset(s + 90, 4 * (c & 31), ox, oy);
  for (auto [dx, dy] : {P{ox, oy}, P{-ox, -oy}, P{0, 0}}) f.round(dx, dy, 8, s, 29, -3);
}

// Mines every 32 frames of the first half of each 64, turning by the half.
void stage6BLife2Phase0(const Frame& f) {
  // By the count, mines come at 1 and 33 of each 128, six at a time and 60 degrees apart from a
  // drawn heading. They are made as the boss's children, so takeShots finds them in the boss and
  // takes their first step back.
  if ((f.c & 64) == 0 && (f.c & 31) == 1) {
    int r = f.rand() & 31;
    for (int k = 0; k < 6; ++k) f.own("BurstMine", 0, 0, r + 60 * k, (f.c & 32) == 0 ? 1 : 0);
  }
}

// From the frame after a mine: one every 51 frames, turned by the half.
void stage6BLife2Phase1(const Frame& f) {
  int& last = f.keep[0];
  // Matches lastMineTime as stage6B sets it: the scene time before the first frame, which is that
  // frame's t less 1.
  if (f.index == 0) last = f.t - 1;
  // Strictly more than 50 after the last mine means the 51st frame: with the last at 1000, time
  // 1050 is still too early and 1051 fires. The casts keep the comparison in 16 bits, like the
  // scene time.
  if (static_cast<uint16_t>(f.t) > static_cast<uint16_t>(last + 50)) {
    f.own("CrossMine", 0, 0, 0, (f.c & 64) ? 45 : 0);
    last = f.t;
  }
}

// The three satellites, which fire by the boss's phase: headings 0, 120 and
// 240 at first, spin angles 0, counters 0; kept in keep[4..12].
void satellites(const Frame& f, int phase) {
  for (int i = 0; i < 3; ++i) {
    int& c = f.keep[4 + 3 * i];
    int& heading = f.keep[5 + 3 * i];
    int& a = f.keep[6 + 3 * i];
    if (f.index == 0) c = 0, heading = 120 * i, a = 0;
    ++c;
    // The satellites go around 5 degrees a frame, but in phase 3 only on every fourth. The turn
    // comes before the muzzle is worked out, so a shot uses the new heading.
    if (phase != 3 || (c & 3) == 1) heading = wrap(heading + 5);
    int16_t ox, oy;
    polarOffset(heading, 48, ox, oy);
    // The orbit is 96 pixels, taken as twice the offset for 48. Doubling after rounding can differ
    // by a pixel from asking for 96 at once, so this form is part of the figure. Phase 0 adds the
    // same doubled offset again and fires from 192 pixels out.
    const int sx = 2 * ox, sy = 2 * oy;
    if (phase == 0 && (c & 3) == 0) {
      for (int sp : {8, 9, 10}) f.blink(sx + 2 * ox, sy + 2 * oy, sp, heading, 28);
    } else if (phase == 1 && (c & 15) == 0) {
      for (int k = 0; k < 3; ++k) f.spin(sx, sy, 8, a + 120 * k, 29);
      a = wrap(a + 7);
    } else if (phase == 2 && (c & 15) == 0) {
      // A step of 10 pixels across the heading. It makes a row of three bullets, fired once
      // forward and once backward.
      int16_t px, py;
      polarOffset(wrap(heading + 90), 10, px, py);
      for (int back : {0, 180})
        for (auto [dx, dy] : {P{px, py}, P{0, 0}, P{-px, -py}}) f.spin(sx + dx, sy + dy, 8, heading + back, 29);
    } else if (phase == 3 && (c & 3) == 0 && (c & 63) > 15) {
      for (int k = 0; k < 3; ++k) f.blink(sx, sy, 8, a + 120 * k, 0, 0, -4);
      a = wrap(a + 11);
    }
  }
}

// A cannon of the battleship on its own, turning toward the ship from heading 0.
Sprite* cannon(BossFigures& f, uint16_t firePhase) { return f.put(new BattleshipCannon(60, 100, firePhase), 9); }

std::function<void(const Frame&)> cannonFires(int firePhase) {
  return [firePhase](const Frame& f) {
    int& h = f.keep[0];
    // The aim is lifted by 360 when it lies below h, so d - h is 0 to 359 and says how far
    // clockwise the ship is. Beyond 185 the short way is back, below 175 it is forward, and in
    // between, with the ship nearly behind, the cannon holds. On target the difference is 0 and it
    // still steps forward, then back.
    int a = f.aim(), d = a < h ? a + 360 : a;
    if (d > h + 185)
      h = wrap(h - 1);
    else if (d < h + 175)
      h = wrap(h + 1);
    if ((f.t & 63) != firePhase) return;
    int16_t mx, my;
    polarOffset(h, 36, mx, my);
    // Nine bullets in a V: one line along the barrel with speeds 14 to 10, and pairs 2 and 4
    // degrees to the sides with speeds 13 and 12. The muzzle uses the heading after this frame's
    // turn.
    for (int i = 0; i < 5; ++i) f.spin(mx, my, 14 - i, h, 29, 0, -i);
    for (int j = 1; j <= 2; ++j) f.spin(mx, my, 14 - j, h + 2 * j, 29, 0, -j), f.spin(mx, my, 14 - j, h - 2 * j, 29, 0, -j);
  };
}

// The core with every cannon gone (its holder has no hit points left).
Sprite* core(BossFigures& f, uint16_t hp, uint16_t time) {
  auto* b = f.put(new BattleshipCore(120, 80), 9);
  b->hitPoints = hp;
  f.theScene()->time = time;
  return b;
}

// From a first frame with t & 31 = 0, where the aim is taken.
void coreFires(const Frame& f, bool worn) {
  int m = f.t & 31;
  if (m <= 8) {
    // Seven bullets from 60 degrees below the aim to 60 above, in each of nine frames. When worn,
    // every bullet draws its own shift of -1 to 2 degrees, and in the second burst, with m from 16
    // to 24, of -3 to 4.
    for (int i = 0; i < 7; ++i) f.spin(0, 0, 11, f.aim() - 60 + 20 * i + (worn ? (f.rand() & 3) - 1 : 0), 28);
  } else if (m <= 24 && (f.t & 16)) {
    for (int i = 0; i < 6; ++i) f.spin(0, 0, 14, f.aim() - 50 + 20 * i + (worn ? (f.rand() & 7) - 3 : 0), 29);
  }
}

void coreLast(const Frame& f) {
  if ((f.t & 15) != 1) return;
  // Nine bundles of seven bullets, each 24 degrees wide with a 16 degree gap after it. The next
  // volley starts at 29 instead of 3, so its bundles cover the gaps the last one left.
  int b = (f.t & 16) ? 29 : 3;
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 6; ++j) f.blink(0, 0, 8, b + 40 * i + 4 * j, 28);
}

Sprite* hatch(BossFigures& f, uint16_t type, uint16_t cycle, uint16_t openLimit) {
  return f.put(new BattleshipHatch(100, 100, type, cycle, openLimit, 0), 9);
}

// Open while 8 <= counter <= the open limit; the counter wraps after the cycle.
std::function<void(const Frame&)> hatchFires(int type, int cycle, int openLimit) {
  return [=](const Frame& f) {
    int& c = f.keep[0];
    int& a = f.keep[1];
    if (f.index == 0) a = 90;
    // The counter shows the value cycle itself before it returns to 0, so a cycle of 230 takes 231
    // frames. The window of 470 frames therefore holds two full cycles and the first frames of a
    // third.
    c = c == cycle ? 0 : c + 1;
    if (c < 8 || c > openLimit || (c & 3)) return;
    if (type == 1) {
      if ((c & 63) < 20) {
        for (int k = 0; k < 3; ++k) f.spin(0, 0, 6, a + 120 * k, 28, 0, -2);
        a = wrap(a + 3);
      }
      return;
    }
    int g = c & 63;
    // The aim is renewed at counts 64 and 128 while the hatch is open, not at count 0, when it is
    // shut. The first burst of all flies straight down at 90, and the first burst after the wrap
    // uses the aim kept from the cycle before.
    if (g == 0) a = f.aim();
    // With shots on multiples of 4, the centre bullet comes at 8, 12 and 16 and the side pair at
    // 12, 16 and 20, so a burst begins with one bullet and ends with two.
    if (g >= 6 && g <= 18) f.blink(0, 0, 10, a, 28, 0, -4);
    if (g >= 12 && g <= 22) f.blink(0, 0, 10, a + 10, 28), f.blink(0, 0, 10, a - 10, 28);
  };
}

// On its own programs: the body's climbs time these shots.
Sprite* stage3Moving(BossFigures& f, uint16_t phase, uint16_t hp) {
  auto* b = f.put(new Stage3Boss(120, 200, 0, 67), 3);
  b->phase = phase;
  b->hitPoints = hp;
  for (Emitter* g : {b->gunLeft, b->gunRight}) g->setScript(nullptr);
  // Setting the phase by hand skips the change that would install this program, so it is set here.
  if (phase == 3) b->setScript(&stage3_programs::bodyPhase3);
  return b;
}

// Reads the boss before the frame, so the count is the one left by the frame before. Many waits
// pass through the same count, and the callers tell them apart by speed and heading.
bool waitingWith(const Sprite& b, int count) { return b.scriptWord() == MotionOp::Wait && b.waitCount == count; }

// 31 frames into each slow climb of the body program.
void stage3Phase0(const Frame& f) {
  if (waitingWith(f.boss, 30) && f.boss.speed == 1 && f.boss.direction == 270)
    for (int h : {45, 135}) f.shot("EmitterBullet", 0, 0, 16, h, 0, 25, 0, 0, 0);
}

// The circle's timed bullets, and one aimed emitter 33 frames into each climb.
void stage3Phase3Moving(const Frame& f) {
  if (f.boss.direction != 270)
    stage3Phase3(f);
  else if (waitingWith(f.boss, 32))
    f.shot("EmitterBullet", 0, 0, 10, f.aim(), 0, 25, 0, 0, 3);
}

// The table is built once, on first use. Hit points are mostly chosen at the edges of a band, and
// the starting counters and times so that the first frame is one where an aim or an angle is
// taken. A model that keeps an aim cannot start in the middle of a burst.
const std::vector<Pattern>& patterns() {
  static const std::vector<Pattern> all = {
      {"Stage1BossA", "800 and over", 1, [](BossFigures& f) { return stage1A(f, 800, 7000); }, timeClock, 128,
       stage1AFull},
      {"Stage1BossA", "650-799 on EASY", 0, [](BossFigures& f) { return stage1A(f, 799, 7039); }, timeClock, 256,
       stage1AWorn(0)},
      {"Stage1BossA", "650-799 on NORMAL", 1, [](BossFigures& f) { return stage1A(f, 650, 7039); }, timeClock, 256,
       stage1AWorn(1)},
      {"Stage1BossA", "650-799 on HARD", 2, [](BossFigures& f) { return stage1A(f, 700, 7039); }, timeClock, 256,
       stage1AWorn(2)},
      {"TwinArmBoss", "phase 0 on NORMAL", 1, [](BossFigures& f) { return twinArm(f, 0, 1700); }, timeClock, 640,
       twinArmPhase0(false)},
      {"TwinArmBoss", "phase 0 on HARD", 2, [](BossFigures& f) { return twinArm(f, 0, 1700); }, timeClock, 384,
       twinArmPhase0(true)},
      {"TwinArmBoss", "phase 2", 1, [](BossFigures& f) { return twinArm(f, 2, 1000); }, timeClock, 64,
       twinArmPhase2},
      {"TwinArmBoss", "phase 3 on NORMAL", 1, [](BossFigures& f) { return twinArm(f, 3, 600); }, timeClock, 256,
       twinArmPhase3(false)},
      {"TwinArmBoss", "phase 3 on HARD", 2, [](BossFigures& f) { return twinArm(f, 3, 600); }, timeClock, 256,
       twinArmPhase3(true)},
      {"Stage3MidBoss", "621 and over", 1, [](BossFigures& f) { return midBoss(f, 621, 31); },
       counterClock<Stage3MidBoss>, 128, midBossStrong},
      {"Stage3MidBoss", "201-620", 1, [](BossFigures& f) { return midBoss(f, 620, 0); }, counterClock<Stage3MidBoss>,
       128, midBossWorn},
      {"Stage3MidBoss", "201-620 at 201", 1, [](BossFigures& f) { return midBoss(f, 201, 0); },
       counterClock<Stage3MidBoss>, 64, midBossWorn},
      {"Stage3Boss", "phase 2", 1, [](BossFigures& f) { return stage3Boss(f, 2, 1000, 90); },
       counterClock<Stage3Boss>, 256, stage3Phase2},
      {"Stage3Boss", "phase 3 turning", 1, [](BossFigures& f) { return stage3Boss(f, 3, 600, 0); },
       counterClock<Stage3Boss>, 64, stage3Phase3},
      {"Stage3Boss", "phase 0 on its body program", 1, [](BossFigures& f) { return stage3Moving(f, 0, 2000); },
       counterClock<Stage3Boss>, 720, stage3Phase0},
      {"Stage3Boss", "phase 3 on its circling program", 1, [](BossFigures& f) { return stage3Moving(f, 3, 600); },
       counterClock<Stage3Boss>, 400, stage3Phase3Moving},
      {"Stage4BossB", "phase 0", 1, [](BossFigures& f) { return stage4B(f, 0, 2000, 63); }, counterClock<Stage4BossB>,
       256, stage4Phase0},
      {"Stage4BossB", "phase 1", 1, [](BossFigures& f) { return stage4B(f, 1, 1600, 63); }, counterClock<Stage4BossB>,
       256, stage4Phase1},
      {"Stage4BossB", "phase 2", 1, [](BossFigures& f) { return stage4B(f, 2, 1200, 63); }, counterClock<Stage4BossB>,
       128, stage4Phase2},
      {"Stage4BossB", "phase 3", 1, [](BossFigures& f) { return stage4B(f, 3, 750, 63); }, counterClock<Stage4BossB>,
       256, stage4Phase3},
      {"BattleshipCannon", "fire phase 31", 1, [](BossFigures& f) { return cannon(f, 31); }, timeClock, 256,
       cannonFires(31)},
      {"BattleshipCannon", "fire phase 0", 1, [](BossFigures& f) { return cannon(f, 0); }, timeClock, 128,
       cannonFires(0)},
      {"BattleshipCore", "above 200", 1, [](BossFigures& f) { return core(f, 300, 1023); }, timeClock, 128,
       [](const Frame& f) { coreFires(f, false); }},
      {"BattleshipCore", "101-200", 1, [](BossFigures& f) { return core(f, 200, 1023); }, timeClock, 128,
       [](const Frame& f) { coreFires(f, true); }},
      {"BattleshipCore", "100 and below", 1, [](BossFigures& f) { return core(f, 100, 1023); }, timeClock, 64,
       coreLast},
      {"BattleshipHatch", "type 0", 1, [](BossFigures& f) { return hatch(f, 0, 230, 180); }, timeClock, 470,
       hatchFires(0, 230, 180)},
      {"BattleshipHatch", "type 1", 1, [](BossFigures& f) { return hatch(f, 1, 230, 210); }, timeClock, 470,
       hatchFires(1, 230, 210)},
      {"Stage4BossB with satellites", "phase 0", 1,
       [](BossFigures& f) {
         // Three new satellites with counters at 0 take the place of those stage4B removed, at the
         // headings the satellites model starts from. Both models write into the same list and are
         // compared as one.
         auto* b = stage4B(f, 0, 2000, 63);
         for (uint16_t h : {0, 120, 240}) b->addChildFront(new BossSatellite(h));
         return b;
       },
       counterClock<Stage4BossB>, 128, [](const Frame& f) { stage4Phase0(f), satellites(f, 0); }},
      {"Stage4BossB with satellites", "phase 1", 1,
       [](BossFigures& f) {
         auto* b = stage4B(f, 1, 1600, 63);
         for (uint16_t h : {0, 120, 240}) b->addChildFront(new BossSatellite(h));
         return b;
       },
       counterClock<Stage4BossB>, 128, [](const Frame& f) { stage4Phase1(f), satellites(f, 1); }},
      {"Stage4BossB with satellites", "phase 2", 1,
       [](BossFigures& f) {
         auto* b = stage4B(f, 2, 1200, 63);
         for (uint16_t h : {0, 120, 240}) b->addChildFront(new BossSatellite(h));
         return b;
       },
       counterClock<Stage4BossB>, 128, [](const Frame& f) { stage4Phase2(f), satellites(f, 2); }},
      {"Stage4BossB with satellites", "phase 3", 1,
       [](BossFigures& f) {
         auto* b = stage4B(f, 3, 750, 63);
         for (uint16_t h : {0, 120, 240}) b->addChildFront(new BossSatellite(h));
         return b;
       },
       counterClock<Stage4BossB>, 128, [](const Frame& f) { stage4Phase3(f), satellites(f, 3); }},
      {"Stage5BossA", "1501 and over", 1, [](BossFigures& f) { return stage5A(f, 1501, false); },
       counterClock<Stage5BossA>, 256, stage5AStrong},
      {"Stage5BossA", "1000-1500 above 1450", 1, [](BossFigures& f) { return stage5A(f, 1500, true); },
       counterClock<Stage5BossA>, 256, stage5AWorn(false)},
      {"Stage5BossA", "1000-1450", 1, [](BossFigures& f) { return stage5A(f, 1450, true); },
       counterClock<Stage5BossA>, 256, stage5AWorn(true)},
      {"Stage5BossA", "1000-1450 at 1000", 1, [](BossFigures& f) { return stage5A(f, 1000, true); },
       counterClock<Stage5BossA>, 128, stage5AWorn(true)},
      {"Stage5BossB", "phase 0", 1, [](BossFigures& f) { return stage5B(f, 0, 2500); }, stage5BClock, 256,
       stage5BPhase0},
      {"Stage5BossB", "phase 1", 1, [](BossFigures& f) { return stage5B(f, 1, 2000); }, stage5BClock, 256,
       stage5BPhase1},
      {"Stage5BossB", "phase 2", 1, [](BossFigures& f) { return stage5B(f, 2, 1300); }, stage5BClock, 256,
       stage5BPhase2},
      {"Stage5BossB", "phase 3", 1, [](BossFigures& f) { return stage5B(f, 3, 600); }, stage5BClock, 256,
       stage5BPhase3},
      {"Stage6BossA", "1200 and over", 1, [](BossFigures& f) { return stage6A(f, 1200, 0); },
       counterClock<Stage6BossA>, 128, stage6AStrong},
      {"Stage6BossA", "400-1199", 1, [](BossFigures& f) { return stage6A(f, 1199, 0); }, counterClock<Stage6BossA>,
       600, stage6AFlames},
      {"Stage6BossA", "400-1199 at 400", 1, [](BossFigures& f) { return stage6A(f, 400, 200); },
       counterClock<Stage6BossA>, 100, stage6AFlames},
      {"Stage6BossA", "200-399", 1, [](BossFigures& f) { return stage6A(f, 399, 0); }, counterClock<Stage6BossA>, 64,
       stage6ASpread},
      {"Stage6BossA", "200-399 at 200", 1, [](BossFigures& f) { return stage6A(f, 200, 0); },
       counterClock<Stage6BossA>, 32, stage6ASpread},
      {"Stage6BossB", "life 0 phase 0", 1, [](BossFigures& f) { return stage6B(f, 0, 0, 2000, 127); },
       counterClock<Stage6BossB>, 256, stage6BLife0Phase0},
      {"Stage6BossB", "life 0 phase 1", 1, [](BossFigures& f) { return stage6B(f, 0, 1, 1600, 0); },
       counterClock<Stage6BossB>, 512, stage6BLife0Phase1},
      {"Stage6BossB", "life 0 phase 2", 1, [](BossFigures& f) { return stage6B(f, 0, 2, 1200, 255); },
       counterClock<Stage6BossB>, 256, stage6BLife0Phase2},
      {"Stage6BossB", "life 0 phase 3", 1, [](BossFigures& f) { return stage6B(f, 0, 3, 600, 0); },
       counterClock<Stage6BossB>, 256, stage6BLife0Phase3},
      {"Stage6BossB", "life 1 phase 0", 1, [](BossFigures& f) { return stage6B(f, 1, 0, 2000, 0); },
       counterClock<Stage6BossB>, 256, stage6BLife1Phase0},
      {"Stage6BossB", "life 1 phase 1", 1, [](BossFigures& f) { return stage6B(f, 1, 1, 1600, 0); },
       counterClock<Stage6BossB>, 256, stage6BLife1Phase1},
      {"Stage6BossB", "life 1 phase 2", 1, [](BossFigures& f) { return stage6B(f, 1, 2, 1200, 0); },
       counterClock<Stage6BossB>, 256, stage6BLife1Phase2},
      {"Stage6BossB", "life 1 phase 3", 1, [](BossFigures& f) { return stage6B(f, 1, 3, 600, 0); },
       counterClock<Stage6BossB>, 64, stage6BLife1Phase3},
      {"Stage6BossB", "life 2 phase 0", 1, [](BossFigures& f) { return stage6B(f, 2, 0, 2000, 1); },
       counterClock<Stage6BossB>, 256, stage6BLife2Phase0},
      {"Stage6BossB", "life 2 phase 1", 1, [](BossFigures& f) { return stage6B(f, 2, 1, 1600, 5); },
       counterClock<Stage6BossB>, 160, stage6BLife2Phase1},
  };
  return all;
}

std::string listed(const std::vector<Shot>& v) {
  std::ostringstream os;
  for (const Shot& s : v) os << "\n    " << s;
  return os.str();
}

// Runs each row frame by frame: the model says what is due from the state before the frame, the
// game runs the frame, and the shots are collected and compared. The seed is set again for each
// row, so a row gives the same result wherever it stands in the table.
TEST_F(BossFigures, EveryPatternFiresWhatItsTableGives) {
  for (const Pattern& p : patterns()) {
    SCOPED_TRACE(std::string(p.boss) + ", " + p.when);
    difficulty = p.difficulty;
    seedGameRand(2210);
    Sprite* boss = p.make(*this);
    // Turns null if the boss is deleted, which ends the loop before the dead pointer is read.
    SpriteRef alive(boss);
    std::array<int, 16> keep{};
    int volleys = 0;
    for (int i = 0; i < p.frames && alive.get(); ++i) {
      const int t = static_cast<uint16_t>(scene->time + 1);
      const int c = p.clock(*boss, t);
      const int bx = boss->x, by = boss->y;
      // A copy, so the model's draws leave the game's generator alone. It is taken anew each
      // frame, so a wrong number of draws in the model cannot spoil the frames after it.
      Random rng = gameRandom;
      std::vector<Shot> want;
      // Has to come before frame(), which changes the boss's counter, place, program and generator
      // that the model reads.
      p.fires(Frame{i, t, c, bx, by, rng, keep, want, *boss});
      frame();
      std::vector<Shot> got = takeShots(boss, bx, by);
      // The order in which a boss makes its shots is not part of the figures, so both lists are
      // sorted; a missing or doubled shot still shows.
      std::sort(want.begin(), want.end());
      std::sort(got.begin(), got.end());
      volleys += !want.empty();
      if (got != want) {
        ADD_FAILURE() << p.boss << ", " << p.when << ": frame " << i << " (clock " << c << ") fired " << got.size()
                      << " shots where " << want.size() << " were due\n  due:" << listed(want)
                      << "\n  fired:" << listed(got);
        // After a first difference the kept aims and angles may be off as well, and the later
        // frames would only repeat the report.
        break;
      }
    }
    // Guards against a row that passes because neither side fires, as with a wrong starting
    // counter or too short a window.
    EXPECT_GT(volleys, 0) << p.boss << ", " << p.when << ": the window holds no volley";
    ASSERT_NE(alive.get(), nullptr) << p.boss << " left the scene";
    // Emptied before the boss goes, since list 11 may hold a gauge that watches it. The children
    // are deleted and not the lists, so the trays stay in use for the next row.
    for (int n : {4, 10, 11})
      for (Sprite* s : children(lists[n])) delete s;
    delete boss;
    for (int n : {2, 3, 5, 7, 9}) clearList(n);
  }
}

// ---- thresholds ------------------------------------------------------------------------------

struct Thresholds {
  const char* boss;
  std::function<Sprite*(BossFigures&)> make;
  // phase and hp return references, because the test both sets and reads them and the hit points
  // are not in the same place for each boss.
  std::function<uint16_t&(Sprite*)> phase;
  std::function<uint16_t&(Sprite*)> hp;
  // In rising order: the last is the full strength, and phase k ends below entry 3 - k. For
  // Stage4BossB phase 0 ends below 1600 and phase 3 below 400.
  std::array<uint16_t, 5> entries;
  int phases;        // how many phases the table leads through
  bool clamps;       // hit points set back to the threshold just passed
};

template <class T>
uint16_t& phaseOf(Sprite* s) {
  return static_cast<T*>(s)->phase;
}
uint16_t& ownHp(Sprite* s) { return s->hitPoints; }

TEST_F(BossFigures, PhasesChangeBelowEachThreshold) {
  const Thresholds tables[] = {
      {"Stage1BossB", [](BossFigures& f) -> Sprite* { return f.put(new Stage1BossB(120, -100, 8), 9); },
       phaseOf<Stage1BossB>, ownHp, {200, 700, 1200, 1600, 2000}, 4, true},
      {"TwinArmBoss", [](BossFigures& f) -> Sprite* { return f.put(new TwinArmBoss(120, 100), 2); },
       phaseOf<TwinArmBoss>, [](Sprite* s) -> uint16_t& { return static_cast<TwinArmBoss*>(s)->core->hitPoints; },
       {600, 1000, 1400, 1700, 2000}, 4, false},
      {"Stage3Boss", [](BossFigures& f) -> Sprite* { return f.put(new Stage3Boss(120, 80, 0, 67), 3); },
       phaseOf<Stage3Boss>, ownHp, {400, 800, 1200, 1600, 2000}, 4, true},
      {"Stage4BossB", [](BossFigures& f) -> Sprite* { return f.put(new Stage4BossB, 9); }, phaseOf<Stage4BossB>,
       ownHp, {400, 750, 1200, 1600, 2000}, 4, true},
      {"Stage5BossB",
       [](BossFigures& f) -> Sprite* {
         auto* b = f.put(new Stage5BossB(120, 68), 7);
         b->collisionLayer = CollisionLayer::Air;
         return b;
       },
       phaseOf<Stage5BossB>, ownHp, {100, 600, 1300, 2000, 2500}, 4, false},
      {"Stage6BossB",
       [](BossFigures& f) -> Sprite* {
         auto* b = f.put(new Stage6BossB, 9);
         b->collisionLayer = CollisionLayer::Air;
         return b;
       },
       phaseOf<Stage6BossB>, ownHp, {40, 600, 1200, 1600, 2000}, 4, false},
      {"Stage6BossB third life",
       [](BossFigures& f) -> Sprite* {
         auto* b = f.put(new Stage6BossB, 9);
         b->collisionLayer = CollisionLayer::Air;
         // With two phases only entries 3 and 2 are used as thresholds, 1600 and 1200; the zeros
         // are placeholders the loop does not reach.
         b->life = 2;
         return b;
       },
       phaseOf<Stage6BossB>, ownHp, {0, 0, 1200, 1600, 2000}, 2, false},
  };
  for (const Thresholds& t : tables) {
    Sprite* boss = t.make(*this);
    EXPECT_EQ(t.hp(boss), t.entries[4]) << t.boss << " starts with the table's full strength";
    for (int k = 0; k < t.phases; ++k) {
      // Exactly at the threshold the phase must hold and one point lower it must move on by one:
      // 1600 stays in phase 0, 1599 enters phase 1. Trying both values catches a comparison that
      // is off by one.
      const uint16_t below = t.entries[3 - k];
      // Set again in every round, so one failed change does not shift the phases that follow.
      t.phase(boss) = static_cast<uint16_t>(k);
      t.hp(boss) = below;
      frame();
      EXPECT_EQ(t.phase(boss), k) << t.boss << " phase " << k << " left at " << below << " hit points";
      t.hp(boss) = static_cast<uint16_t>(below - 1);
      frame();
      EXPECT_EQ(t.phase(boss), k + 1) << t.boss << " phase " << k << " kept at " << below - 1 << " hit points";
      if (t.clamps) {
        EXPECT_EQ(t.hp(boss), below) << t.boss << " into phase " << k + 1;
      }
    }
    if (t.phases == 2) {
      // Almost no strength left and three frames to act: were there a further threshold, the phase
      // would move past 2.
      t.hp(boss) = 1;
      frame(3);
      EXPECT_EQ(t.phase(boss), 2) << t.boss << ": its defeat is phase 2";
    }
    for (int n : {4, 10, 11})
      for (Sprite* s : children(lists[n])) delete s;
    delete boss;
    for (int n : {1, 2, 3, 5, 7, 9}) clearList(n);
  }
}

// The first forms and the mid-boss change at fixed hit points: the last point
// of each band still fires its pattern (above), one less ends the form.
TEST_F(BossFigures, FirstFormsEndBelowTheirLastBand) {
  struct End {
    const char* boss;
    uint16_t last;  // the lowest hit points of the last band
    std::function<Sprite*(BossFigures&, uint16_t hp)> make;
    std::function<bool(BossFigures&, Sprite*)> ended;
  };
  // Success for a first form is that its second form appeared in list 9. The Stage6BossA factory
  // also places its boss in that list, so the test looks for the second form's type and not for a
  // longer list.
  auto secondFormIn9 = [](BossFigures& f, Sprite*) {
    for (Sprite* s : children(f.list(9)))
      if (dynamic_cast<Stage1BossB*>(s) || dynamic_cast<Stage6BossB*>(s)) return true;
    return false;
  };
  const End ends[] = {
      {"Stage1BossA", 650, [](BossFigures& f, uint16_t hp) -> Sprite* { return stage1A(f, hp, 7000); },
       secondFormIn9},
      {"Stage6BossA", 200, [](BossFigures& f, uint16_t hp) -> Sprite* { return stage6A(f, hp, 0); }, secondFormIn9},
      {"Stage5BossA", 1000, [](BossFigures& f, uint16_t hp) -> Sprite* { return stage5A(f, hp, true); },
       [](BossFigures&, Sprite* b) { return b->collisionLayer == CollisionLayer::Inert; }},
      {"Stage3MidBoss", 201, [](BossFigures& f, uint16_t hp) -> Sprite* { return midBoss(f, hp, 0); },
       [](BossFigures&, Sprite* b) { return b->collisionLayer == CollisionLayer::Inert; }},
  };
  // Each form is built twice, at the last value of its band and one below, and must have ended
  // only in the second case.
  for (const End& e : ends)
    for (uint16_t hp : {e.last, static_cast<uint16_t>(e.last - 1)}) {
      Sprite* boss = e.make(*this, hp);
      SpriteRef alive(boss);
      frame();
      EXPECT_EQ(e.ended(*this, boss), hp < e.last) << e.boss << " at " << hp << " hit points";
      for (int n : {4, 10, 11})
        for (Sprite* s : children(lists[n])) delete s;
      // The form may have left the scene when it ended, in which case the reference is null and
      // the delete does nothing.
      delete alive.get();
      for (int n : {1, 2, 3, 5, 6, 7, 9}) clearList(n);
    }
}

// ---- programs --------------------------------------------------------------------------------

using Words = std::vector<int16_t>;
// Copies the words so that programs are compared by content. A sprite without a program gives an
// empty list, which the gun test uses to mean a silent gun.
Words wordsOf(const MotionScript* p) { return p ? Words(p->words, p->words + p->length) : Words{}; }

// These lists serve two tests, one for the program itself and one for the gun that runs it in a
// phase. They are written out and not taken from the game's arrays, so a changed word there is
// noticed.
const Words burst31 = {111, 1, 100, 2, 0, 1282, 3, 103, 6, 108, 10004, 6, 0, 5, 106, 104, 2, 5, 6, 8, 0, 14, 5, 100, 11, 7};
const Words fans32 = {111, 1, 100, 2, 0, 1282, 3, 103, 6, 108, 10004, 6, 0, 5, 105, 3, 10, 350, 104, 1, 5, 2, 8, 0, 14,
                      5, 100, 11, 7};
const Words rings33 = {111, 1,  100, 1, 0, 1282, 4, 103, 8, 108, 10004, 6,   0,   5,   105, 12, 30,
                       0,   104, -1, 109, 5, 5,    2, 8,   0, 14,  6,     0,   5,   105, 12,  30, 0,
                       104, 1,  109, 350, 5, 2,    8, 0,   30, 5,  100,   11,  7};
const Words spiral34 = {111, 1, 100, 1, 0, 1282, 4, 103, 6, 108, 10004, 6, 0, 40, 106, 104, 0, 109, 20, 5, 2, 8, 0, 14,
                        5, 100, 11, 7};
const Words wideFans35 = {111, 1, 100, 1, 0, 1282, 4, 103, 8, 108, 10004, 6, 0, 60, 105, 8, 40, 320, 104, 0, 109, 16,
                          5, 2, 8, 0, 14, 5, 100, 11, 7};
const Words centreGun = {111, 1, 100, 1, 0, 1282, 4, 103, 12, 108, 90, 6, 0, 200, 105, 3, 60, 300, 5, 12, 8, 0, 14, 5,
                         100, 11, 7};
const Words twinGun0 = {111, 1, 100, 2, 0,   1282, 3,   5,   50, 103, 6,   6,   0,   3, 105, 6,  10, 330, 109, 120, 105, 6,
                        10,  330, 109, 120, 105, 6, 10, 330, 109, 120, 5, 2, 104, 1, 8, 0, 14, 109, 70, 11, 7};
const Words twinSide1 = {111, 1, 100, 1, 0, 1282, 4, 103, 9, 108, 90, 5, 60, 6, 0, 3, 105, 3, 30, 330, 5, 5, 8, 0, 16,
                         11, 11};
const Words twinSide2 = {111, 1, 100, 1, 0, 1282, 4, 103, 9, 108, 90, 5, 60, 6, 0, 30, 105, 7, 45, 225, 5, 5, 8, 0, 16,
                         11, 11};
const Words twinInner = {111, 1, 100, 1, 0, 1282, 4, 5, 80, 103, 8, 108, 10004, 6, 0, 10, 106, 104, 2, 5, 1, 8, 0, 16,
                         11, 7};
const Words twinArms = {25, 1, 3, 0, 5, 150, 3, 1, 5, 46, 3, 0, 5, 300, 102, 180, 3, 2, 5, 23, 102, 180, 11, 2};
// The two claws differ in one word, 5 against 355, which are opposite turns modulo 360. The
// mid-boss guns (13 and 347) and the phase 0 guns of Stage3Boss (21 and 339) are paired the same
// way, so the two sides of a pair have to be changed together.
const Words clawLeft = {102, 5, 5, 2, 11, 0};
const Words clawRight = {102, 355, 5, 2, 11, 0};
const Words midGunLeft = {111, 1, 100, 1, 0, 1282, 4, 103, 4, 108, 90, 5, 3, 105, 3, 120, 240, 109, 13, 11, 11};
const Words midGunRight = {111, 1, 100, 1, 0, 1282, 4, 103, 4, 108, 90, 5, 3, 105, 3, 120, 240, 109, 347, 11, 11};
const Words s3Left0 = {111, 1, 100, 1, 28, 1282, 4, 103, 6, 108, 90, 5, 5, 105, 3, 120, 240, 109, 21, 11, 11};
const Words s3Right0 = {111, 1, 100, 1, 28, 1282, 4, 103, 6, 108, 90, 5, 5, 105, 3, 120, 240, 109, 339, 11, 11};
const Words s3Left1 = {5,   30,  100, 2,   28,  1282, 3,   108, 10004, 103, 12,  109, 345, 110, -10, -20, 104, -1,
                       110, -10, -10, 104, -1,  110,  -10, 0,   104,   -1,  110, -10, 10,  104, -1,  110, -10, 20,
                       103, 12,  109, 30,  110, 10,   -20, 104, -1,    110, 10,  -10, 104, -1,  110, 10,  0,   104,
                       -1,  110, 10,  10,  104, -1,   110, 10,  20,    103, 12,  109, 345, 110, 0,   -20, 104, -1,
                       110, 0,   -10, 104, -1,  110,  0,   0,   104,   -1,  110, 0,   10,  104, -1,  110, 0,   20,
                       5,   25,  11,  7};
const Words s3Right1 = {5,   50, 100, 1,   28,  1282, 4,   108, 10004, 103, 12, 105, 9,   40, 320, 103, 11,
                        105, 9,  40,  318, 103, 10,   105, 9,   40,    316, 103, 9,  105, 9,  40,  292, 103,
                        8,   105, 9,  40,  294, 103,  7,   105, 9,     40,  296, 5,  100, 11, 7};
const Words s3Body = {5,   280, 3,   1,   101, 270, 5,  100, 101, 0,  3,   3,   5,   30,  101, 180, 5,   60,
                      101, 0,   5,   30,  101, 270, 5,  60,  3,   1,  101, 270, 5,   100, 101, 180, 3,   3,
                      5,   30,  101, 0,   5,   60,  101, 180, 5,   30, 101, 270, 5,   60,  11,  2};
const Words s3Body1 = {3, 6, 6, 0, 16, 101, 350, 5, 30, 101, 190, 5, 60, 101, 350, 5, 30, 8, 0, 5, 101, 270, 3, 1, 22};
const Words s3Body3 = {3, 4, 101, 270, 5, 32, 101, 0, 6, 0, 72, 5, 3, 102, 5, 8, 0, 11, 3, 4, 101, 270, 5, 40, 11, 0};
const Words s4Sway = {3, 1, 101, 0, 5, 100, 101, 180, 5, 200, 101, 0, 5, 100, 11, 4};

TEST_F(BossFigures, ProgramsHoldTheirWords) {
  struct Program {
    const char* name;
    const MotionScript* program;
    Words words;
  };
  const Program programs[] = {
      {"stage 1 gun program 31", &stage1_programs::gunBurst, burst31},
      {"stage 1 gun program 32", &stage1_programs::gunFans, fans32},
      {"stage 1 gun program 33", &stage1_programs::gunRings, rings33},
      {"stage 1 gun program 34", &stage1_programs::gunSpiral, spiral34},
      {"stage 1 gun program 35", &stage1_programs::gunWideFans, wideFans35},
      {"stage 1 centre gun", &stage1_programs::centreGun, centreGun},
      {"stage 1 second form entrance (55)", &stage1_programs::secondEntrance,
       {18, 0, 5, 320, 18, 4, 101, 90, 3, 8, 6, 0, 8, 5, 10, 4, -1, 8, 0, 13, 22}},
      {"stage 1 jet path", &stage1_programs::jetPath, {5, 50, 101, 90, 5, 150, 1}},
      {"stage 1 gun of a jet flying left", &stage1_programs::jetGunLeft,
       {111, 1, 100, 1, 0, 1282, 4, 108, 0, 5, 150, 6, 0, 5, 103, 6, 106, 104, 1, 8, 0, 16, 11, 9}},
      {"stage 1 gun of a jet flying right", &stage1_programs::jetGunRight,
       {111, 1, 100, 1, 0, 1282, 4, 108, 180, 5, 100, 6, 0, 5, 103, 5, 106, 104, 1, 8, 0, 16, 11, 9}},
      {"TwinArmBoss body", &stage2_programs::body,
       {3, 0,   5, 280, 3, 2,   101, 315, 5, 60, 3,   0, 5,   63,  3, 3,  101, 270, 5, 40, 3,   0,  5,  63, 3, 2,
        101, 225, 5, 120, 3, 0, 5,   63,  3, 3, 101, 270, 5, 40, 3, 0, 5,   63,  3, 2, 101, 315, 5, 60, 11, 4}},
      {"TwinArmBoss turret", &stage2_programs::turret,
       {26, 90, 5, 280, 26, 315, 5, 60, 5, 63, 26, 270, 5, 40, 5, 63, 26, 225, 5, 120, 5, 63, 26, 270, 5, 40, 5, 63, 26,
        315, 5, 60, 11, 4}},
      {"TwinArmBoss gun 0", &stage2_programs::gun0, twinGun0},
      {"TwinArmBoss guns 1-2, phase 1", &stage2_programs::sideGunsPhase1, twinSide1},
      {"TwinArmBoss guns 1-2, phase 2", &stage2_programs::sideGunsPhase2, twinSide2},
      {"TwinArmBoss guns 3-6", &stage2_programs::innerGuns, twinInner},
      {"TwinArmBoss arms", &stage2_programs::arms, twinArms},
      {"TwinArmBoss left claw", &stage2_programs::clawLeft, clawLeft},
      {"TwinArmBoss right claw", &stage2_programs::clawRight, clawRight},
      {"stage 3 mid-boss entrance", &stage3_programs::midEntrance, {6, 0, 20, 5, 2, 13, -5, 14, -4, 8, 0, 3, 18, 4, 3, 0, 22}},
      {"stage 3 mid-boss left gun", &stage3_programs::midGunLeft, midGunLeft},
      {"stage 3 mid-boss right gun", &stage3_programs::midGunRight, midGunRight},
      {"Stage3Boss body", &stage3_programs::body, s3Body},
      {"Stage3Boss phase 1 body", &stage3_programs::bodyPhase1, s3Body1},
      {"Stage3Boss phase 3 body", &stage3_programs::bodyPhase3, s3Body3},
      {"Stage3Boss left gun, phase 0", &stage3_programs::gunLeftPhase0, s3Left0},
      {"Stage3Boss right gun, phase 0", &stage3_programs::gunRightPhase0, s3Right0},
      {"Stage3Boss left gun, phase 1", &stage3_programs::gunLeftPhase1, s3Left1},
      {"Stage3Boss right gun, phase 1", &stage3_programs::gunRightPhase1, s3Right1},
      {"Stage3Boss glow", &stage3_programs::glow, {304, 0, 16, 303, 200, 0, 309, 300, -1, 304, 5, 10, 6, 0, 5, 307, 1, 2, 8, 0, 15, 1}},
      {"Battleship course", &battleship_programs::course,
       {5,   120, 3,   0,   5,   200, 3,   1,   5,   160, 101, 0,   5,   200, 3, 2,   101, 45,  5, 265, 3,   1,
        101, 90,  5,   600, 3,   2,   101, 135, 5,   265, 101, 180, 5,   200, 101, 225, 5, 265, 3, 1,   101, 270,
        5,   600, 3,   2,   101, 315, 5,   265, 101, 0,   5,   100, 101, 90, 5,   260, 3, 0,   22}},
      {"Battleship sinking", &battleship_programs::sinking,
       {6, 0, 8, 3, 8, 101, 0, 5, 1, 101, 180, 5, 2, 101, 0, 5, 1, 8, 0, 5, 101, 90, 3, 4, 5, 30, 4, 2, 5, 30, 4, 2, 5,
        30, 4, 2, 5, 30, 4, 2, 5, 30, 1}},
      {"Stage4BossB entrance", &battleship_programs::secondFormEntrance,
       {5, 70, 3, 0, 101, 90, 5, 100, 3, 6, 5, 40, 3, 4, 5, 20, 3, 2, 5, 20, 3, 0, 18, 4, 22}},
      {"Stage4BossB sway", &battleship_programs::secondFormSway, s4Sway},
      {"Stage5BossA entrance", &stage5_programs::firstFormEntrance, {6, 0, 40, 5, 2, 13, 3, 14, 2, 8, 0, 3, 18, 4, 3, 0, 22}},
      {"Stage5BossA sway", &stage5_programs::firstFormSway, {3, 0, 5, 90, 3, 2, 101, 0, 5, 60, 101, 180, 5, 120, 101, 0, 5, 60, 11, 0}},
      {"Stage5BossB entrance", &stage5_programs::secondFormEntrance,
       {5, 300, 3, 6, 6, 0, 30, 5, 2, 13, -6, 14, -3, 8, 0, -6, 3, 0, 6, 0, 5, 2, 13, 6, 14, 3, 8, 0, -6, 18, 4, 22}},
      {"Stage6BossB entrance", &stage6_programs::secondFormEntrance,
       {6, 0, 10, 4, 2, 5, 4, 8, 0, -4, 3, 0, 101, 90, 5, 300, 4, 20, 6, 0, 10, 4, -2, 5, 4, 8, 0, -4, 18, 4, 22}},
      {"the boss shake", &boss::quakeScript, {6, 0, 6, 3, 6, 101, 0, 5, 1, 101, 180, 5, 2, 101, 0, 5, 1, 8, 0, 5, 3, 0, 22}},
      {"the ground's shake", &boss::scrollerQuakeScript,
       {6, 0, 6, 3, 6, 101, 6, 5, 1, 101, 174, 5, 2, 101, 6, 5, 1, 8, 0, 5, 3, 1, 101, 90, 22}},
  };
  for (const Program& p : programs) {
    const Words got = wordsOf(p.program);
    if (got == p.words) continue;
    // Walks to the first word that differs. If one list is the beginning of the other, the index
    // stops at the shorter one's end and the message says none for that side.
    std::size_t i = 0;
    while (i < got.size() && i < p.words.size() && got[i] == p.words[i]) ++i;
    ADD_FAILURE() << p.name << ": " << got.size() << " words where " << p.words.size() << " are due; first difference at word "
                  << i << ": " << (i < got.size() ? std::to_string(got[i]) : "none") << " where "
                  << (i < p.words.size() ? std::to_string(p.words[i]) : "none") << " is due";
  }
}

// Which gun runs which words in each phase, as the bosses reach the phase.
TEST_F(BossFigures, EachPhaseGivesEachGunItsProgram) {
  // A missing gun and a gun without a program both compare as an empty list, so either one
  // satisfies a phase where the gun should be silent.
  auto check = [](const char* boss, int phase, const char* gun, const Sprite* g, const Words& want) {
    EXPECT_EQ(wordsOf(g ? g->script : nullptr), want) << boss << " phase " << phase << ": the " << gun;
  };
  {
    // The phase 0 programs are read only after the entrance program has reached its Halt and one
    // more frame has run. The limit of 600 frames ends the wait if the Halt is not reached, and
    // the checks then report the difference.
    auto* b = place(new Stage1BossB(120, -100, 8), 9);
    SpriteRef alive(b);
    int n = 0;
    while (b->scriptWord() != MotionOp::Halt && n++ < 600) frame();
    frame();
    struct Row {
      const Words *side, *centre, *low;
    };
    const Row rows[] = {{&spiral34, &centreGun, &burst31},
                        {&burst31, &wideFans35, &burst31},
                        {&fans32, &rings33, &burst31},
                        {&centreGun, &centreGun, &fans32}};
    const Words none;
    for (int phase = 0; phase <= 4; ++phase) {
      if (phase > 0) {
        // The thresholds rise with their index, so phase 1 is entered below entry 3 and phase 4
        // below entry 0. Each pass goes one phase further, which lets the boss make the change
        // itself.
        b->hitPoints = static_cast<uint16_t>(boss::stage1BossBThresholds[4 - phase] - 1);
        frame();
      }
      if (b->phase != phase) {
        ADD_FAILURE() << "Stage1BossB did not reach phase " << phase;
        break;
      }
      // Phase 4 is the defeat, when the five guns must be silent. The conditional yields a
      // temporary Row, which the reference keeps alive to the end of the pass.
      const Row& r = phase < 4 ? rows[phase] : Row{&none, &none, &none};
      check("Stage1BossB", phase, "left side gun", b->sideLeft, *r.side);
      check("Stage1BossB", phase, "right side gun", b->sideRight, *r.side);
      check("Stage1BossB", phase, "centre gun", b->centre, *r.centre);
      check("Stage1BossB", phase, "left lower gun", b->lowLeft, *r.low);
      check("Stage1BossB", phase, "right lower gun", b->lowRight, *r.low);
    }
    EXPECT_EQ(b->collisionLayer, CollisionLayer::Inert);
    for (Sprite* s : children(lists[11])) delete s;
    delete alive.get();
  }
  {
    auto* b = place(new TwinArmBoss(120, 100), 2);
    const Words none;
    // One below each threshold of the core. The phases are passed in order because each check
    // depends on what the change itself hands to the guns.
    const uint16_t below[] = {1699, 1399, 999, 599};
    for (int phase = 1; phase <= 4; ++phase) {
      b->core->hitPoints = below[phase - 1];
      frame();
      if (b->phase != phase) {
        ADD_FAILURE() << "TwinArmBoss did not reach phase " << phase;
        break;
      }
      const Words* want[7];
      if (phase == 1) {
        want[0] = &twinGun0;
        want[1] = want[2] = &twinSide1;
        for (int i = 3; i < 7; ++i) want[i] = &twinInner;
      } else {
        // From phase 2 on a gun is silent unless named: guns 1 and 2 still fire in phase 2, and in
        // phases 3 and 4 none of the seven does.
        for (auto& w : want) w = &none;
        if (phase == 2) want[1] = want[2] = &twinSide2;
      }
      for (int i = 0; i < 7; ++i) check("TwinArmBoss", phase, ("gun " + std::to_string(i)).c_str(), b->guns[i], *want[i]);
      if (phase == 2) {
        check("TwinArmBoss", phase, "left arm", b->armLeft, twinArms);
        check("TwinArmBoss", phase, "right arm", b->armRight, twinArms);
        check("TwinArmBoss", phase, "left claw", b->clawLeft, clawLeft);
        check("TwinArmBoss", phase, "right claw", b->clawRight, clawRight);
      }
    }
    EXPECT_EQ(b->core->collisionLayer, CollisionLayer::Inert);
    EXPECT_EQ(b->script, nullptr);
    EXPECT_EQ(b->speed, 0);
    for (Sprite* s : children(lists[11])) delete s;
    delete b;
  }
  {
    auto* b = place(new Stage3Boss(120, 80, 0, 67), 3);
    const Words none;
    check("Stage3Boss", 0, "left gun", b->gunLeft, s3Left0);
    check("Stage3Boss", 0, "right gun", b->gunRight, s3Right0);
    check("Stage3Boss", 0, "body", b, s3Body);
    const uint16_t below[] = {1599, 1199, 799, 399};
    for (int phase = 1; phase <= 4; ++phase) {
      b->hitPoints = below[phase - 1];
      frame();
      if (b->phase != phase) {
        ADD_FAILURE() << "Stage3Boss did not reach phase " << phase;
        break;
      }
      check("Stage3Boss", phase, "left gun", b->gunLeft, phase == 1 ? s3Left1 : none);
      check("Stage3Boss", phase, "right gun", b->gunRight, phase == 1 ? s3Right1 : none);
      // The body's program is compared in phase 0 above and here in phases 3 and 4, where it must
      // be the circling program and then none.
      if (phase >= 3) check("Stage3Boss", phase, "body", b, phase == 3 ? s3Body3 : none);
    }
    EXPECT_EQ(b->collisionLayer, CollisionLayer::Inert);
    for (Sprite* s : children(lists[11])) delete s;
    delete b;
  }
  {
    // At 620 the first frame gives both guns their programs, and at 200, one below the last band,
    // the next frame takes them away. The numbers 1 and 2 passed to check only label the messages.
    auto* b = midBoss(*this, 620, 0);
    frame();
    check("Stage3MidBoss", 1, "left gun", b->gunLeft, midGunLeft);
    check("Stage3MidBoss", 1, "right gun", b->gunRight, midGunRight);
    b->hitPoints = 200;
    frame();
    check("Stage3MidBoss", 2, "left gun", b->gunLeft, Words{});
    check("Stage3MidBoss", 2, "right gun", b->gunRight, Words{});
    for (Sprite* s : children(lists[11])) delete s;
    delete b;
  }
  {
    auto* b = place(new Stage4BossB, 9);
    b->hitPoints = 1599;
    frame();
    check("Stage4BossB", 1, "body", b, s4Sway);
    for (Sprite* s : children(lists[11])) delete s;
    delete b;
  }
}

// The battleship's parts where the table puts them, with their cycles, delays
// and fire phases; each part's own firing is among the patterns above.
TEST_F(BossFigures, BattleshipCarriesItsPartsWhereTheTableGives) {
  auto* ship = place(new Battleship(120, -331, 2, 90, 72), 9);
  using Hatch = std::array<int, 6>;  // x, y, type, cycle, open limit, delay
  // Nine mirrored pairs, 18 hatches. The two of a pair share all but the sign of x, except the
  // first pair, whose delays are 280 and 320. Both lists are sorted before comparing, so the order
  // in which the ship makes its parts is free.
  std::vector<Hatch> hatches, wantHatches = {
      {-105, 240, 1, 220, 200, 280}, {105, 240, 1, 220, 200, 320}, {-85, 309, 0, 230, 180, 60},
      {85, 309, 0, 230, 180, 60},    {-118, 309, 0, 230, 180, 90}, {118, 309, 0, 230, 180, 90},
      {-151, 309, 0, 230, 180, 120}, {151, 309, 0, 230, 180, 120}, {-303, 39, 0, 230, 180, 0},
      {303, 39, 0, 230, 180, 0},     {-339, 39, 0, 230, 180, 40},  {339, 39, 0, 230, 180, 40},
      {-200, -116, 1, 230, 210, 0},  {200, -116, 1, 230, 210, 0},  {-280, -116, 1, 230, 210, 30},
      {280, -116, 1, 230, 210, 30},  {-360, -116, 1, 230, 210, 60}, {360, -116, 1, 230, 210, 60}};
  using Gun = std::array<int, 3>;  // x, y, fire phase
  std::vector<Gun> cannons, wantCannons = {{-65, 3, 31}, {65, 3, 31}, {-65, -97, 0}, {65, -97, 0}};
  std::vector<std::array<int, 4>> others;  // x, y, item type (-1 for the core), hit points
  for (Sprite* s : children(ship)) {
    // Places are taken relative to the ship, so the table holds wherever the ship is put.
    const int dx = s->x - ship->x, dy = s->y - ship->y;
    if (auto* h = dynamic_cast<BattleshipHatch*>(s))
      hatches.push_back({dx, dy, h->type, h->cycle, h->openLimit, h->delay});
    else if (auto* c = dynamic_cast<BattleshipCannon*>(s))
      cannons.push_back({dx, dy, c->firePhase});
    else if (dynamic_cast<BattleshipCore*>(s))
      others.push_back({dx, dy, -1, s->hitPoints});
    else if (auto* i = dynamic_cast<ItemCarrier*>(s))
      others.push_back({dx, dy, static_cast<int>(i->type), i->hitPoints});
  }
  std::sort(hatches.begin(), hatches.end());
  std::sort(wantHatches.begin(), wantHatches.end());
  std::sort(cannons.begin(), cannons.end());
  std::sort(wantCannons.begin(), wantCannons.end());
  std::sort(others.begin(), others.end());
  EXPECT_EQ(hatches, wantHatches) << "hatches: x, y, type, cycle, open limit, delay";
  EXPECT_EQ(cannons, wantCannons) << "cannons: x, y, fire phase";
  EXPECT_EQ(others, (std::vector<std::array<int, 4>>{{0, -47, -1, 300}, {220, -60, 5, 20}}))
      << "the core and the extra-life carrier: x, y, item type, hit points";
  EXPECT_EQ(ship->hitPoints, 4);
  for (Sprite* s : children(lists[11])) delete s;
  delete ship;
}

// The fourth phase's jets: one every 128 frames, flying left on the first half
// of each 256 and firing right, then the other way.
TEST_F(BossFigures, Stage1BossBLaunchesItsJetsInPhaseThree) {
  auto* b = still(place(new Stage1BossB(120, 80, 8), 9));
  b->phase = 3;
  b->hitPoints = 700;
  const Words path = {5, 50, 101, 90, 5, 150, 1};
  const Words firesRight = {111, 1, 100, 1, 0, 1282, 4, 108, 0, 5, 150, 6, 0, 5, 103, 6, 106, 104, 1, 8, 0, 16, 11, 9};
  const Words firesLeft = {111, 1, 100, 1, 0, 1282, 4, 108, 180, 5, 100, 6, 0, 5, 103, 5, 106, 104, 1, 8, 0, 16, 11, 9};
  int jets = 0;
  for (int i = 0; i < 512; ++i) {
    const uint16_t t = static_cast<uint16_t>(scene->time + 1);
    frame();
    std::vector<JetFighter*> made = childrenOf<JetFighter>(b);
    // A frame without a jet due must leave none behind. That works because each jet is deleted
    // once checked, so a jet found here was made in this very frame.
    if ((t & 127) != 1) {
      EXPECT_TRUE(made.empty()) << "a jet at scene time " << t;
      continue;
    }
    ASSERT_EQ(made.size(), 1u) << "scene time " << t;
    JetFighter* jet = made[0];
    // Bit 7 of the scene time chooses the side: at time 1 the jet flies at 180 and its gun fires
    // right, at time 129 it flies at 0 and the gun fires left.
    const bool left = (t & 128) == 0;
    EXPECT_EQ(jet->direction, left ? 180 : 0) << "scene time " << t;
    EXPECT_EQ(jet->speed, 4);
    EXPECT_EQ(jet->hitPoints, 8);
    EXPECT_EQ(imageIdOf(jet->imageSet), 20);
    EXPECT_EQ(wordsOf(jet->script), path);
    auto guns = childrenOf<Emitter>(jet);
    ASSERT_EQ(guns.size(), 1u);
    EXPECT_EQ(wordsOf(guns[0]->script), left ? firesRight : firesLeft) << "scene time " << t;
    EXPECT_EQ(guns[0]->target, DisplayList::Effects);
    delete jet;
    ++jets;
  }
  // 512 frames hold four times with t & 127 equal to 1, whatever the scene time was at the start.
  EXPECT_EQ(jets, 4);
  for (Sprite* s : children(lists[11])) delete s;
  delete b;
}

// A cannon under the mid-boss: hittable from its 61st update, a laser every
// 128 frames at speed 12 while whole, then bursts of fast ones once worn.
TEST_F(BossFigures, MidBossCannonsFireTheirLasersByStrength) {
  // The two values on either side of the change: 26 still counts as whole, 25 as worn.
  for (uint16_t hp : {26, 25}) {
    auto* cannon = place(new MidBossCannon(100, 100), 9);
    cannon->hitPoints = hp;
    int lasers = 0;
    for (int i = 0; i < 600; ++i) {
      // Read before the frame: with 60 updates behind it the cannon takes its armed layer in the
      // next one, the 61st.
      const bool armed = cannon->counter >= 60;
      const int c = cannon->counter + 1;
      frame();
      EXPECT_EQ(cannon->collisionLayer, armed ? CollisionLayer::Air : CollisionLayer::Inert) << "update " << c;
      // A whole cannon fires at updates 129, 257, 385 and 513, since update 1 comes before it is
      // armed. A worn one fires at 65, then nine times from 257 to 321 and nine from 513 to 577,
      // which gives the 4 and 19 expected below.
      const bool due = armed && (hp >= 26 ? (c & 127) == 1 : (c & 255) < 70 && (c & 7) == 1);
      auto made = childrenOf<Laser>(cannon);
      ASSERT_EQ(made.size(), due ? 1u : 0u) << "cannon at " << hp << " hit points, update " << c;
      for (Laser* l : made) {
        int16_t phase = 0, dx, dy;
        // The laser is the cannon's child and has already moved once, so its first step is taken
        // off to find the muzzle, 6 pixels below the cannon.
        polarStep(phase, l->direction, l->speed, dx, dy);
        EXPECT_EQ(P(l->x - dx - cannon->x, l->y - dy - cannon->y), P(0, 6)) << "update " << c;
        EXPECT_EQ(l->speed, hp >= 26 ? 12 : 20);
        EXPECT_EQ(l->direction, 90);
        delete l;
        ++lasers;
      }
    }
    EXPECT_EQ(lasers, hp >= 26 ? 4 : 19) << "cannon at " << hp << " hit points";
    delete cannon;
  }
}

// The third life drifts down and up between y 60 and 260 in its first phase,
// then heads at speed 2 for a point it renews from the ship when it gets there.
TEST_F(BossFigures, Stage6BossBThirdLifeDriftsThenChasesItsTarget) {
  auto* b = stage6B(*this, 2, 0, 2000, 0);
  b->y = 100;
  frame();
  EXPECT_EQ(b->speed, 1);
  EXPECT_EQ(b->direction, 90);
  int turns = 0, lowest = b->y, highest = b->y;
  for (int i = 0; i < 1300; ++i) {
    const int y = b->y;
    const uint16_t before = b->direction;
    frame();
    // The boss decides by its place before the move, so it passes the limit before it turns. That
    // is why the bounds checked after the loop are 58 and 262 and not 60 and 260.
    const uint16_t want = y > 260 ? 270 : y < 60 ? 90 : before;
    EXPECT_EQ(b->direction, want) << "from y " << y;
    turns += b->direction != before;
    lowest = std::min<int>(lowest, b->y);
    highest = std::max<int>(highest, b->y);
    // The tray does not drop its children, so over 1300 frames whatever is fired into list 10
    // would pile up.
    for (Sprite* s : children(lists[10])) delete s;
  }
  EXPECT_GE(turns, 3);
  EXPECT_GE(lowest, 58);
  EXPECT_LE(highest, 262);

  b->phase = 1;
  b->hitPoints = 1600;
  b->x = 120;
  b->y = 60;
  // A target straight below, 100 pixels away and different from the ship's place, so that the
  // moment it is renewed can be seen. Until then each frame must leave it unchanged.
  b->targetX = 120;
  b->targetY = 160;
  b->counter = 5;
  b->lastMineTime = scene->time;
  bool renewed = false;
  for (int i = 0; i < 300 && !renewed; ++i) {
    frame();
    EXPECT_EQ(b->speed, 2);
    renewed = b->targetX == shipX && b->targetY == shipY;
    if (!renewed) {
      EXPECT_EQ(P(b->targetX, b->targetY), P(120, 160)) << "frame " << i;
    }
  }
  EXPECT_TRUE(renewed) << "the target never became the ship's position";
  // The frame that renews the target may still have moved by the old heading, so one more is run
  // before the heading is compared.
  frame();
  EXPECT_EQ(b->direction, wrap(angleOf(static_cast<int16_t>(shipX - b->x), static_cast<int16_t>(shipY - b->y))))
      << "heads for the ship";
  for (int n : {10, 11})
    for (Sprite* s : children(lists[n])) delete s;
  delete b;
}

}  // namespace
