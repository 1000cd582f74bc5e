// A busy little battle: the same seed replays it exactly, and a few frames of
// it are saved as pictures for a person to look at.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/enemies/air_enemy.h"
#include "game/enemies/boss_projectiles.h"
#include "game/enemies/turrets.h"
#include "platform/headless/headless.h"
#include "tests/enemies_fixture.h"

using namespace enemies_test;

namespace {

class Battle : public EnemyTest {
 protected:
  void build() {
    difficulty = 2;
    auto* carrier = place(new Sprite(0, 0, 0, 0, 0, 0), 3);
    auto add = [&](Sprite* t, uint16_t dir) {
      t->direction = dir;
      carrier->addChildBack(t);
    };
    add(new GunTurret(60, 60, 28, 0), 90);
    add(new GunTurret(180, 60, 29, 0), 0);
    add(new GunTurret(120, 40, 29, 3), 0);
    add(new RoofTurret(30, 120, 0), 0);
    add(new RoofTurret(210, 120, 4), 0);
    add(new LaserTurret(20, 200, 58, 0), 0);
    add(new LaserTurret(220, 30, 58, 135), 135);
    for (int i = 0; i < 6; ++i) {
      auto* e = place(new AirEnemy(static_cast<int16_t>(20 + 40 * i), -20, 4, 90, 42, i & 1 ? 10 : 11, 0), 9);
      e->hitPoints = static_cast<uint16_t>(30 + 20 * i);  // they die one after another, on HARD
    }
    place(new SplitBullet(120, 60, 4, 80, 0, 25), 10);
    place(new EmitterBullet(60, 20, 6, 70, 2, 25), 10);
    place(new BurstMine(120, 160, 0, 1), 9);
    place(new CrossMine(60, 200, 45), 9);
    place(new WeavingOrb(0, 100, 0, 0), 10);
    place(new BigExplosion(160, 220), 11);
    place(new SmokeEmitter(100, 250), 11);
  }
  // Everything that moves or can be hit, folded into one number per frame.
  static void fold(uint64_t& h, const Sprite* s) {
    for (uint64_t v : {uint64_t(uint16_t(s->x)), uint64_t(uint16_t(s->y)), uint64_t(s->direction),
                       uint64_t(s->hitPoints), uint64_t(s->state), uint64_t(s->frame)})
      h = (h ^ v) * 1099511628211ull;
    if (Sprite* c = s->firstChild) do {
        fold(h, c);
        c = c->next;
      } while (c != s->firstChild);
  }
  std::vector<uint64_t> run(int frames) {
    std::vector<uint64_t> hashes;
    for (int f = 0; f < frames; ++f) {
      // The ship wanders so that aims change.
      ship->x = static_cast<int16_t>(120 + (f % 80) - 40);
      frame();
      // The player's shots: a blow now and then on every air enemy.
      if (f % 7 == 0)
        for (Sprite* s : children(lists[9])) s->damage = 10;
      uint64_t h = 1469598103934665603ull;
      fold(h, scene->root);
      hashes.push_back(h);
    }
    return hashes;
  }
};

}  // namespace

TEST_F(Battle, SameSeedReplaysExactly) {
  build();
  const std::vector<uint64_t> first = run(400);
  const int draws = gameRand();

  TearDown();
  SetUp();
  build();
  EXPECT_EQ(run(400), first);
  EXPECT_EQ(gameRand(), draws);

  TearDown();
  SetUp();
  build();
  seedGameRand(7);
  EXPECT_NE(run(400), first);  // the draws do shape the battle
}

TEST_F(Battle, Pictures) {
  build();
  for (int shot = 0; shot < 4; ++shot) {
    run(shot == 0 ? 105 : 25);
    screen.fill(0x1082);
    scene->draw();
    auto path = testing_support::outputDir() / ("enemies-battle-" + std::to_string(shot) + ".png");
    ASSERT_TRUE(platform::headless::savePng(path, screen.pixels, screen.width, screen.height));
  }
}
