// The ship's shots, missiles and bombs in a real stage on the headless machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <cstdint>
#include <vector>

#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/sprites/emitter.h"
#include "engine/surface.h"
#include "game/bomb_objects.h"
#include "game/bombs.h"
#include "game/enemies/explosions.h"
#include "game/enemies/rockets.h"
#include "game/missiles.h"
#include "game/player_shots.h"
#include "game/weapon_kinds.h"
#include "game/weapons.h"
#include "tests/game_fixture.h"
#include "tests/support/teardown.h"

using game_test::StageTest;
using game_test::allIn;

namespace {

template <class T>
int countIn(Sprite* list) {
  int n = 0;
  if (!list || !list->firstChild) return 0;
  Sprite* c = list->firstChild;
  do {
    if (dynamic_cast<T*>(c)) ++n;
    c = c->next;
  } while (c != list->firstChild);
  return n;
}

class WeaponsTest : public StageTest {
 protected:
  PlayerShip* ship = nullptr;
  void SetUp() override {
    StageTest::SetUp();
    ship = enterStage();
    ASSERT_NE(ship, nullptr);
    finishFlyIn();
    put({3, 0});
    step();
    silenceWeapon();
  }
  // The ship's own volleys stay out of the tests that place shots themselves.
  void silenceWeapon() {
    if (ship->weapon) ship->weapon->setScript(nullptr);
    for (Sprite* s : allIn<Sprite>(effects())) s->state = SpriteState::Remove;
    put({3, 0});
    step();
  }
  void TearDown() override {
    StageTest::TearDown();
    // The loaded pictures, so that the leak check sees only what the game leaks.
    testing_support::releaseLoadedContent();
  }
  Sprite* effects() { return scene->layers.get(11); }
  // Whether a still bullet placed by enemyAt is there yet. Sprites are told
  // apart by where they stand, never by address: a removed sprite's memory is
  // soon another's.
  bool bulletAt(int16_t x, int16_t y) {
    for (Sprite* c : allIn<Sprite>(scene->layers.get(10)))
      if (c->collisionLayer == CollisionLayer::EnemyShot && c->x == x && c->y == y) return true;
    return false;
  }
  // A still target of a real picture on the air layer, in list 10.
  Sprite* enemyAt(int16_t x, int16_t y, uint16_t hp, int32_t layer = CollisionLayer::Air) {
    auto* e = new Sprite(x, y, 0, 0, 0, 25);
    e->collisionLayer = layer;
    e->hitPoints = hp;
    scene->layers.get(10)->addChildFront(e);
    return e;
  }
  void arm(uint8_t type, uint16_t kind, uint16_t power) {
    ship->setShipType(type);
    ship->power = power;
    ship->setWeaponKind(kind);
  }
  void glide(int frames) {
    for (int i = 0; i < frames; ++i) {
      put({3, 0});
      step();
    }
  }
};

}  // namespace

TEST(WeaponPrograms, TwoProgramsWordForWordAndAllLoopOnTheirVolleys) {
  const int16_t t0k0p0[] = {107, 11, 100, 19, 0, 0, 14, 103, 26, 108, 270, 110, -5, -2, 110, 5, -2, 5, 6, 11, 11};
  const int16_t t1k0p2[] = {107, 11, 103, 26, 108, 3, 100, 40, 0, 0, 61, 110, 0, -2, 5, 8, 11, 11};
  const MotionScript* a = weaponProgram(0, 0, 0);
  const MotionScript* b = weaponProgram(1, 0, 2);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->length, std::size(t0k0p0));
  ASSERT_EQ(b->length, std::size(t1k0p2));
  for (std::size_t i = 0; i < a->length; ++i) EXPECT_EQ(a->words[i], t0k0p0[i]) << i;
  for (std::size_t i = 0; i < b->length; ++i) EXPECT_EQ(b->words[i], t1k0p2[i]) << i;
  for (unsigned t = 0; t < 3; ++t)
    for (unsigned k = 0; k < 2; ++k)
      for (unsigned p = 0; p < 6; ++p) {
        const MotionScript* m = weaponProgram(t, k, p);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->at(0), 107);
        EXPECT_EQ(m->at(1), 11);
        EXPECT_EQ(m->at(static_cast<int64_t>(m->length) - 2), 11) << t << k << p;
        EXPECT_LT(m->at(static_cast<int64_t>(m->length) - 1), static_cast<int16_t>(m->length));
      }
  EXPECT_EQ(weaponProgram(3, 0, 0), nullptr);
  EXPECT_EQ(weaponProgram(0, 2, 0), nullptr);
  EXPECT_EQ(weaponProgram(0, 0, 6), nullptr);
}

TEST_F(WeaponsTest, ShotsDealTheirHitPointsAndMissileExtrasPickTheClass) {
  struct Case {
    Sprite* shot;
    uint16_t damage;
  } cases[] = {{createPowerShot(0, 0, 0, 1, 0, 55, 0), 1},
               {createPowerShot(0, 0, 0, 3, 0, 55, 1), 2},
               {createFlashShot(0, 0, 0, 5, 0, 61, 0), 5},
               {createGradeShot(0, 0, 0, 1, 0, 66, 0), 2},
               {createPlayerShot(0, 0, 0, 270, 0, 14, 0), 1}};
  for (const Case& c : cases) {
    ASSERT_NE(c.shot, nullptr);
    EXPECT_EQ(c.shot->hitPoints, c.damage);
    EXPECT_EQ(c.shot->collisionLayer, CollisionLayer::PlayerShot);
    delete c.shot;
  }
  Sprite* mirrored = createPowerShot(0, 0, 0, 3, 0, 55, 0x101);
  EXPECT_EQ(mirrored->blitFlags, 1);
  delete mirrored;

  for (uint16_t extra : {3, 4, 7}) EXPECT_EQ(spawnObject(39, 0, 0, 2, 135, 0, 60, extra), nullptr) << extra;
  Sprite* side = spawnObject(39, 0, 0, 2, 135, 0, 60, 0);
  Sprite* homing = spawnObject(39, 0, 0, 26, 135, 0, 93, 9);
  Sprite* seeker = spawnObject(39, 0, 0, 2, 45, 0, 60, 10);
  EXPECT_NE(dynamic_cast<SideMissile*>(side), nullptr);
  EXPECT_NE(dynamic_cast<HomingMissile*>(homing), nullptr);
  EXPECT_NE(dynamic_cast<SeekerMissile*>(seeker), nullptr);
  EXPECT_EQ(homing->speed, 6) << "the homing missile ignores the launch speed";
  delete side;
  delete homing;
  delete seeker;

  // A real hit: the enemy loses the shot's hit points; the shot is gone.
  Sprite* enemy = enemyAt(120, 100, 10);
  auto* shot = createPowerShot(120, 100, 0, 3, 0, 55, 0);
  effects()->addChildFront(shot);
  game_test::silenceVoices();
  step();
  EXPECT_EQ(countIn<PowerShot>(effects()), 0);
  EXPECT_EQ(countIn<HitSpark>(effects()), 1);
  EXPECT_TRUE(game_test::soundStarted(2));
  step();
  EXPECT_EQ(enemy->hitPoints, 8);
}

TEST_F(WeaponsTest, AShotLeavingAtTheTopGoesOnceItsWholeBoxIsAbove) {
  auto* shot = createPlayerShot(120, 0, 0, 270, 0, 14, 0);
  effects()->addChildFront(shot);
  const int h = shot->height;
  ASSERT_GT(h, 0);
  // The ship fires beside it: the still shot is told apart by where it stands.
  auto stillShotAt = [&](int y) {
    for (PlayerShot* s : allIn<PlayerShot>(effects()))
      if (s->x == 120 && s->y == y && s->speed == 0) return true;
    return false;
  };
  shot->y = static_cast<int16_t>(-h);
  step();
  ASSERT_TRUE(stillShotAt(-h)) << "still touching the top edge";
  shot->y = static_cast<int16_t>(-h - 1);
  shot->speed = 0;
  step();
  EXPECT_FALSE(stillShotAt(-h - 1));
}

namespace {

// One projectile as the weapon made it, read off the object in the frame it
// appeared: its class, its offset from the ship, its heading, its strength or
// grade, its speed (a missile's cruise speed), its image set and whether it is
// mirrored.
struct Fired {
  char cls;
  int dx, dy, direction, value, speed, imageSet, mirrored;
  auto operator<=>(const Fired&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Fired& f) {
  return o << f.cls << " at (" << f.dx << ", " << f.dy << ") heading " << f.direction << " value " << f.value
           << " speed " << f.speed << " image " << f.imageSet << (f.mirrored ? " mirrored" : "");
}

// The volleys of one weapon program, written as its table says:
//   P<heading>@dx,dy   a plain shot (image set 14)
//   W<s>@dx,dy         a power shot of strength s (55), M<s> the mirrored one
//   F<s>@dx,dy         a flashing shot (61);  G<g>@dx,dy a graded shot (66)
//   S<heading>*<v>     a side missile (60) launched at speed v, K<...> a seeker (60)
//   H<heading>         a homing missile (93), which flies off at its own speed 6
// and "/n", the wait before the next volley. Shots fly up at 26 unless said;
// missiles leave from the ship itself.
struct Volley {
  std::vector<Fired> shots;
  int wait = 0;
};

std::vector<Volley> parseVolleys(const std::string& text) {
  std::vector<Volley> out(1);
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) {
    if (tok == "|") {
      out.emplace_back();
      continue;
    }
    Fired f{tok[0], 0, 0, 270, 0, 26, 0, 0};
    int a = 0, b = 0, c = 0;
    if (tok[0] == '/') {
      out.back().wait = std::stoi(tok.substr(1));
      continue;
    }
    switch (tok[0]) {
      case 'P':
        std::sscanf(tok.c_str() + 1, "%d@%d,%d", &a, &b, &c);
        f = {'P', b, c, a, 0, 26, 14, 0};
        break;
      case 'W':
      case 'M':
      case 'F':
      case 'G':
        std::sscanf(tok.c_str() + 1, "%d@%d,%d", &a, &b, &c);
        f = {tok[0] == 'M' ? 'W' : tok[0], b, c, 270, a, 26, tok[0] == 'F' ? 61 : tok[0] == 'G' ? 66 : 55,
             tok[0] == 'M'};
        break;
      case 'S':
      case 'K':
        std::sscanf(tok.c_str() + 1, "%d*%d", &a, &b);
        f = {tok[0], 0, 0, a, 0, b, 60, 0};
        break;
      case 'H':
        std::sscanf(tok.c_str() + 1, "%d", &a);
        f = {'H', 0, 0, a, 0, 6, 93, 0};
        break;
      default:
        ADD_FAILURE() << "no such shot " << tok;
    }
    out.back().shots.push_back(f);
  }
  for (Volley& v : out) std::sort(v.shots.begin(), v.shots.end());
  return out;
}

int imageSetId(const Sprite& s) {
  for (int id : {14, 55, 60, 61, 66, 93})
    if (s.imageSet && s.imageSet == getImageSet(static_cast<uint16_t>(id))) return id;
  return -1;
}

// The ship's own projectile as seen, or cls 0 for anything else (the Scouts'
// shots, drawn in blit mode 4, sparks and gems).
Fired seen(const Sprite& s, const Sprite& ship) {
  const int dx = s.x - ship.x, dy = s.y - ship.y, img = imageSetId(s);
  if (auto* p = dynamic_cast<const PlayerShot*>(&s); p && p->blitMode != 4)
    return {'P', dx, dy, p->direction, 0, p->speed, img, p->blitFlags & 1};
  if (auto* p = dynamic_cast<const PowerShot*>(&s))
    return {'W', dx, dy, p->direction, p->strength, p->speed, img, p->blitFlags & 1};
  if (auto* p = dynamic_cast<const FlashShot*>(&s))
    return {'F', dx, dy, p->direction, p->strength, p->speed, img, p->blitFlags & 1};
  if (auto* p = dynamic_cast<const GradeShot*>(&s))
    return {'G', dx, dy, p->direction, p->grade, p->speed, img, p->blitFlags & 1};
  if (auto* p = dynamic_cast<const SideMissile*>(&s))
    return {'S', dx, dy, p->direction, 0, p->cruiseSpeed, img, p->blitFlags & 1};
  if (auto* p = dynamic_cast<const SeekerMissile*>(&s))
    return {'K', dx, dy, p->direction, 0, p->cruiseSpeed, img, p->blitFlags & 1};
  if (auto* p = dynamic_cast<const HomingMissile*>(&s))
    return {'H', dx, dy, p->direction, 0, p->speed, img, p->blitFlags & 1};
  return {};
}

// Every program of the weapon table: ship type, weapon kind, power, volleys.
struct WeaponRow {
  uint8_t type;
  uint16_t kind, power;
  const char* volleys;
};
constexpr WeaponRow weaponTable[] = {
    {0, 0, 0, "P270@-5,-2 P270@5,-2 /6"},
    {0, 0, 1, "P270@0,-2 P265@-5,-2 P275@5,-2 /6"},
    {0, 0, 2, "P270@-5,-2 P270@5,-2 P260@-5,-2 P280@5,-2 /6"},
    {0, 0, 3, "P270@-6,-2 P270@0,-2 P270@6,-2 P260@-5,-2 P280@5,-2 /7"},
    {0, 0, 4, "P270@-6,-2 P270@0,-2 P270@6,-2 P260@-5,-1 P260@5,-2 P280@-5,-2 P280@5,-1 /8"},
    {0, 0, 5, "P270@-6,-2 P270@0,-2 P270@6,-2 P260@-5,-1 P260@5,-2 P280@-5,-2 P280@5,-1 P255@-5,4 P285@5,4 /10"},
    {0, 1, 0, "W1@-3,-2 M1@3,-2 /5 | S135*2 S45*2 W1@-3,-2 M1@3,-2 /5"},
    {0, 1, 1, "W2@-4,-2 M2@4,-2 /6 | S135*2 S45*2 W2@-4,-2 M2@4,-2 /6"},
    {0, 1, 2, "W2@-4,-2 M2@4,-2 /6 | S135*2 S45*2 S135*4 S45*4 W2@-4,-2 M2@4,-2 /6"},
    {0, 1, 3, "W3@-5,-2 M3@5,-2 /6 | S135*2 S45*2 S135*4 S45*4 W2@-5,-2 M2@5,-2 /6"},
    {0, 1, 4, "W3@-5,-2 M3@5,-2 /6 | S135*2 S45*2 S135*4 S45*4 S135*6 S45*6 W2@-5,-2 M2@5,-2 /6"},
    {0, 1, 5, "W3@-6,-2 M3@6,-2 /8 | S135*2 S45*2 S135*4 S45*4 S135*6 S45*6 W3@-6,-2 M3@6,-2 /8"},
    {1, 0, 0, "F1@0,-2 /6"},
    {1, 0, 1, "F2@0,-2 /7"},
    {1, 0, 2, "F3@0,-2 /8"},
    {1, 0, 3, "F4@0,-2 /8"},
    {1, 0, 4, "F5@0,-2 /7"},
    {1, 0, 5, "F5@0,-2 /6"},
    {1, 1, 0, "P270@0,-2 /5 | P270@0,-2 K135*2 K45*2 /5 | P270@0,-2 /5"},
    {1, 1, 1, "P270@0,-2 /5 | P270@0,-2 K135*2 K45*2 /5 | P270@0,-2 /5"},
    {1, 1, 2, "P270@0,-2 /6 | P270@-5,-2 P270@5,-2 K135*2 K45*2 K135*4 K45*4 /6 | P270@0,-2 /6"},
    {1, 1, 3, "P270@0,-2 /6 | P270@-5,-2 P270@5,-2 K135*2 K45*2 K135*4 K45*4 /6 | P270@0,-2 /6"},
    {1, 1, 4,
     "P270@-5,-2 P270@5,-2 /7 | P270@-5,-2 P270@5,-2 K135*1 K45*1 K135*3 K45*3 K135*5 K45*5 /7 |"
     " P270@-5,-2 P270@5,-2 /7"},
    {1, 1, 5,
     "P270@-5,-2 P270@5,-2 /6 | P270@-5,-2 P270@5,-2 K135*1 K45*1 K135*3 K45*3 K135*5 K45*5 /6 |"
     " P270@-5,-2 P270@5,-2 /8"},
    {2, 0, 0, "G0@-5,-2 G0@5,-2 /6"},
    {2, 0, 1, "G1@-5,-2 G1@5,-2 /6"},
    {2, 0, 2, "G0@-9,-2 G0@9,-2 G1@0,-2 /7"},
    {2, 0, 3, "G1@-9,-2 G1@9,-2 G1@0,-2 /8"},
    {2, 0, 4, "G1@-5,-2 G1@5,-2 G0@-11,-2 G0@11,-2 /8"},
    {2, 0, 5, "G1@-5,-2 G1@5,-2 G1@-11,-2 G1@11,-2 /8"},
    {2, 1, 0, "P270@0,-2 /5 | P270@0,-2 H135 H45 /5 | P270@0,-2 /5"},
    {2, 1, 1, "P270@0,-2 /5 | P270@0,-2 H135 H45 /5 | P270@0,-2 /5"},
    {2, 1, 2, "P270@0,-2 /6 | P270@-5,-2 P270@5,-2 H145 H35 H135 H45 /6 | P270@0,-2 /6"},
    {2, 1, 3, "P270@0,-2 /6 | P270@-5,-2 P270@5,-2 H145 H35 H135 H45 /6 | P270@0,-2 /6"},
    {2, 1, 4,
     "P270@-5,-2 P270@5,-2 /7 | P270@-5,-2 P270@5,-2 H155 H25 H145 H35 H135 H45 /7 | P270@-5,-2 P270@5,-2 /7"},
    {2, 1, 5,
     "P270@-5,-2 P270@5,-2 /6 | P270@-5,-2 P270@5,-2 H155 H25 H145 H35 H135 H45 /6 | P270@-5,-2 P270@5,-2 /6"},
};

}  // namespace

// Every program the ship can fire, run by the ship in the stage: each volley's
// shots and the frames between volleys. A wait of n holds the program n frames,
// the jump back to the first volley lands on a shot word, which waits for the
// next frame: so the last volley of a round is followed by the first of the
// next after n + 1 frames.
TEST_F(WeaponsTest, EveryProgramFiresItsVolleysOnTheirFrames) {
  for (const WeaponRow& row : weaponTable) {
    SCOPED_TRACE(testing::Message() << "ship type " << int(row.type) << ", weapon kind " << row.kind << ", power "
                                    << row.power);
    const std::vector<Volley> volleys = parseVolleys(row.volleys);
    // Two rounds and the first volley of the third, frame by frame from the
    // first frame of the program.
    std::vector<std::pair<int, std::vector<Fired>>> expected;
    int frame = 1;
    for (int round = 0; round < 2; ++round)
      for (std::size_t i = 0; i < volleys.size(); ++i) {
        expected.push_back({frame, volleys[i].shots});
        frame += volleys[i].wait + (i + 1 == volleys.size() ? 1 : 0);
      }
    expected.push_back({frame, volleys[0].shots});

    arm(row.type, row.kind, row.power);
    for (Sprite* s : allIn<Sprite>(effects())) s->state = SpriteState::Remove;
    std::vector<std::pair<int, std::vector<Fired>>> observed;
    for (int f = 1; f <= frame + 2; ++f) {
      glide(1);
      std::vector<Fired> now;
      // Each frame's shots are taken away once read, so the list holds only new ones.
      for (Sprite* s : allIn<Sprite>(effects())) {
        if (s->state == SpriteState::Remove) continue;
        if (Fired fired = seen(*s, *ship); fired.cls) now.push_back(fired);
        s->state = SpriteState::Remove;
      }
      std::sort(now.begin(), now.end());
      if (!now.empty()) observed.push_back({f, now});
    }
    ASSERT_EQ(observed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(observed[i].first, expected[i].first) << "volley " << i;
      EXPECT_EQ(observed[i].second, expected[i].second) << "volley " << i;
    }
  }
}

TEST_F(WeaponsTest, SideMissileTurnsLevelThenClimbsFasterAndFaster) {
  auto* m = new SideMissile(120, 200, 2, 135, 0, 60);
  effects()->addChildFront(m);
  for (int u = 1; u <= 11; ++u) step();
  EXPECT_EQ(m->direction, 135);
  step();  // the twelfth update
  EXPECT_EQ(m->direction, 180);
  EXPECT_EQ(m->speed, 2);
  for (int u = 13; u <= 19; ++u) step();
  EXPECT_EQ(m->direction, 180);
  step();  // the twentieth
  EXPECT_EQ(m->direction, 270);
  EXPECT_EQ(m->speed, 6);
  m->y = 300;  // keep it on screen while it accelerates
  step();
  EXPECT_EQ(m->speed, 8);
  for (int i = 0; i < 20; ++i) {
    m->y = 300;
    step();
  }
  EXPECT_EQ(m->speed, 32);
}

TEST_F(WeaponsTest, SeekerSteersAtTargetsAheadOnlyAndHomingFliesToItsTarget) {
  auto* seeker = new SeekerMissile(120, 300, 2, 45, 0, 60);
  effects()->addChildFront(seeker);
  enemyAt(30, 310, 100);  // below: ignored
  for (int i = 0; i < 22; ++i) step();
  EXPECT_EQ(seeker->targetY, 0) << "the enemy below is no target";
  EXPECT_EQ(seeker->targetX, 120);
  Sprite* ahead = enemyAt(30, 100, 100);
  step();
  step();
  EXPECT_EQ(seeker->direction, 255) << "at most 15 degrees off vertical";
  EXPECT_EQ(seeker->targetX, 30);
  ahead->x = 220;
  step();
  step();
  EXPECT_EQ(seeker->direction, 285);
  seeker->state = SpriteState::Remove;
  ahead->state = SpriteState::Remove;
  step();

  // No target: the homing missile heads for the top above its launch point.
  // The stage's first formations (list 9) are on their way in by now.
  for (int list : {9, 10})
    for (Sprite* s : allIn<Sprite>(scene->layers.get(list))) s->state = SpriteState::Remove;
  auto* homing = new HomingMissile(100, 300, 26, 180, 0, 93);
  effects()->addChildFront(homing);
  for (int i = 0; i < 30; ++i) step();
  EXPECT_EQ(homing->targetX, 100);
  EXPECT_EQ(homing->targetY, 0);
  EXPECT_GE(homing->direction, 260);
  EXPECT_LE(homing->direction, 280);
  EXPECT_GT(homing->speed, 6);
  homing->state = SpriteState::Remove;
  step();

  // After 60 updates it no longer turns.
  auto* late = new HomingMissile(120, 160, 26, 270, 0, 93);
  effects()->addChildFront(late);
  for (int i = 0; i < 60; ++i) {
    late->x = 120;
    late->y = 160;
    step();
  }
  late->direction = 0;
  enemyAt(120, 60, 100);
  late->x = 120;
  late->y = 160;
  step();
  EXPECT_EQ(late->direction, 0);
}

TEST_F(WeaponsTest, BurstThrowsFourRingsOfEightAndEnds) {
  auto* holder = new Sprite(120, 200, 0, 0, 0, 0);
  auto* burst = static_cast<BombBurst*>(newBombBurst(120, 200));
  holder->addChildFront(burst);
  std::vector<int16_t> speeds;
  for (int age = 1; age <= 14; ++age) {
    ASSERT_EQ(holder->firstChild, burst);
    holder->update();
    if (age % 4 == 1) speeds.push_back(static_cast<BombShard*>(effects()->firstChild)->speed);
  }
  holder->update();
  EXPECT_EQ(holder->firstChild, nullptr) << "gone at age 15";
  EXPECT_EQ(countIn<BombShard>(effects()), 32);
  EXPECT_EQ(speeds, (std::vector<int16_t>{1, 5, 9, 13}));
  delete holder;
}

TEST_F(WeaponsTest, WavesCancelBulletsIntoGemsAndHurtByTheFrame) {
  // The blast cancels every bullet; the mega bomb only those under 99 hit
  // points and hurts the stronger ones as it hurts enemies, so a 99-point
  // bullet goes a frame later, once it is down to 97.
  // Well left of the ship's line of fire.
  enemyAt(30, 150, 98, CollisionLayer::EnemyShot);
  enemyAt(40, 150, 99, CollisionLayer::EnemyShot);
  Sprite* tough = enemyAt(40, 170, 1000, CollisionLayer::EnemyShot);
  Sprite* enemy = enemyAt(20, 160, 100);
  // Bullets by hit points, read only from what is still in the list.
  auto bullets = [&] {
    std::vector<int> hp;
    for (Sprite* c : allIn<Sprite>(scene->layers.get(10)))
      if (c->collisionLayer == CollisionLayer::EnemyShot && c->state != SpriteState::Remove) hp.push_back(c->hitPoints);
    std::sort(hp.begin(), hp.end());
    return hp;
  };
  auto* bomb = static_cast<MegaBomb*>(newMegaBomb(30, 150 + 150));
  effects()->addChildFront(bomb);
  bomb->y = 150 + 150;  // 24 frames of 24..1 half pixels climb 150 px
  int updates = 0;
  while (bomb->speed > 0) {
    step();
    ++updates;
  }
  EXPECT_EQ(updates, 24);
  EXPECT_LT(bomb->y, 300 - 130) << "it climbs about 150 px";
  EXPECT_EQ(bomb->collisionLayer, CollisionLayer::Blast);
  // The wave already acted in the frame the bomb stopped.
  EXPECT_EQ(bullets(), (std::vector<int>{99, 1000})) << "98 cancelled, the stronger about to take 2";
  EXPECT_EQ(countIn<ScoreGem>(effects()), 1);
  const uint16_t before = enemy->hitPoints;
  step();
  EXPECT_EQ(bullets(), std::vector<int>{998}) << "99 went down to 97, under the limit";
  EXPECT_EQ(countIn<ScoreGem>(effects()), 2);
  step();
  EXPECT_EQ(bullets(), std::vector<int>{996});
  const uint16_t mid = enemy->hitPoints;
  EXPECT_LT(mid, before);
  step();
  EXPECT_EQ(enemy->hitPoints, mid - 2) << "2 a frame, not the wave's hit points";
  EXPECT_EQ(tough->hitPoints, 994);
  int after = 3;
  // Counted by kind: once gone, the bomb's address may belong to a new gem.
  while (countIn<MegaBomb>(effects()) == 1 && after < 60) {
    step();
    ++after;
  }
  EXPECT_EQ(after, 46);

  auto* blast = static_cast<BombBlast*>(newBombBlast(40, 150));
  effects()->addChildFront(blast);
  const uint16_t hp = enemy->hitPoints;
  int n = 0;
  while (countIn<BombBlast>(effects()) == 1 && n < 60) {
    step();
    ++n;
  }
  EXPECT_EQ(n, 34);
  EXPECT_EQ(bullets(), std::vector<int>{}) << "the blast cancels everything";
  EXPECT_LT(enemy->hitPoints, hp);
  EXPECT_GE(enemy->hitPoints, hp - 35) << "1 a frame";
}

TEST_F(WeaponsTest, TheMegaBombsWaveReachesRadius78) {
  // At radius 60 the band's outer edge lies on the last ring and the bomb's
  // own picture is no longer drawn.
  Surface canvas;
  canvas.create(240, 320);
  canvas.fill(0);
  Surface* saved = renderTarget;
  renderTarget = &canvas;
  MegaBomb bomb(100, 160);
  bomb.speed = 0;
  bomb.radius = 60;
  bomb.draw();
  renderTarget = saved;
  EXPECT_NE(canvas.pixels[160 * 240 + 100 + 77], 0);
  EXPECT_NE(canvas.pixels[160 * 240 + 100 + 78], 0) << "the outermost ring";
  EXPECT_EQ(canvas.pixels[160 * 240 + 100 + 79], 0);
  EXPECT_NE(canvas.pixels[(160 - 78) * 240 + 100], 0);
  canvas.freePixels();
}

TEST_F(WeaponsTest, AStrongShardPassesThroughAWeakEnemy) {
  Sprite* enemy = enemyAt(120, 100, 5);
  auto* shard = static_cast<BombShard*>(newBombShard(120, 100, 270, true));
  shard->speed = 0;
  effects()->addChildFront(shard);
  step();
  step();
  EXPECT_EQ(enemy->hitPoints, 0);
  EXPECT_EQ(shard->hitPoints, 15);
  EXPECT_EQ(countIn<BombShard>(effects()), 1);
}

TEST_F(WeaponsTest, TheSameSeedFightsTheSameTwice) {
  auto run = [&] {
    game_test::clearGameScene();
    seedGameRand(77);
    ship = enterStage();
    finishFlyIn();
    arm(2, 1, 5);
    for (int i = 0; i < 4; ++i) enemyAt(static_cast<int16_t>(40 + 50 * i), static_cast<int16_t>(60 + 20 * i), 30);
    uint32_t h = 0;
    for (int f = 0; f < 90; ++f) {
      put({3, 0});
      step();
      if (f == 30) effects()->addChildFront(newBombBlast(ship->x, ship->y));
      for (Sprite* s : allIn<Sprite>(effects())) h = h * 31 + static_cast<uint16_t>(s->x) * 7 + s->y + s->direction;
    }
    return h;
  };
  const uint32_t a = run();
  const uint32_t b = run();
  EXPECT_EQ(a, b);
}
