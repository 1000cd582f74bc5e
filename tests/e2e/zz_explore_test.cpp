/*
 * Two opt-in explorations that fly the real game through the flight harness and print a trace to
 * read. Each skips itself unless its environment variable is set. Assertions cover only starting
 * up, opening a game and moving to the next stage; what a flight achieves is printed, not checked.
 * One flies a single chosen stage, the other carries one game through up to six in a row, and both
 * sample the live GameScene from a per-frame callback.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include "engine/scene.h"
#include "game/game_app.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "engine/sprites/scroll_map.h"
#include "tests/support/flight.h"
#include "tests/support/harness.h"

TEST(Explore, Stage) {
  const char* e = std::getenv("EXPLORE_STAGE");
  if (!e) GTEST_SKIP();
  // Text that is not a number gives 0, which keeps the stage the new game opened.
  int k = std::atoi(e);
  int d = std::getenv("EXPLORE_DIFF") ? std::atoi(std::getenv("EXPLORE_DIFF")) : 2;
  testing_support::freshMachine("explore");
  GameApp app;
  testing_support::GameFlight f(app);
  ASSERT_TRUE(f.startUp());
  ASSERT_TRUE(f.newGame(d, 0));
  // The new game is already in its scene, so another stage means leaving it, then setting the
  // index before entering again.
  if (k != 0) {
    GameScene::instance()->leave();
    stageIndex = k;
    enterScene(GameScene::instance());
  }
  testing_support::FlightOptions o;
  o.seed = 7;
  o.frameLimit = std::getenv("EXPLORE_LIMIT") ? std::atoi(std::getenv("EXPLORE_LIMIT")) : 20000;
  o.picturePrefix = "explore";
  // Twelve frames: 4400, 4450 and so on up to 4950.
  for (int t = 4400; t < 5000; t += 50) o.saveAt.push_back(t);
  o.everyFrame = [](int stage, int frame) {
    if (frame % 100) return;
    GameScene* g = GameScene::instance();
    Sprite* map = g->layer(1);
    // The negative fallbacks keep the line printable when layer 1 is null.
    std::printf("t %d map y %d sp %d dir %d st %d", frame, map ? map->y : -999, map ? map->speed : -1, map ? map->direction : -1, map ? map->state : -1);
    int n = 0;
    // Siblings form a ring, so the count stops on coming back to the first child; an empty layer
    // prints 0.
    for (std::size_t i = 0; i < g->layers.count(); ++i) if (Sprite* l = g->layer(i)) { int c = 0; if (Sprite* s = l->firstChild) { do { ++c; s = s->next; } while (s != l->firstChild); } std::printf(" L%zu:%d", i, c); }
    auto b = testing_support::findBoss(*g, stage);
    int16_t x, y;
    if (b.first) { testing_support::screenPosition(*b.first, x, y); std::printf(" first(%d,%d hp %u L%d)", x, y, b.first->hitPoints, b.first->collisionLayer); }
    if (b.last) { testing_support::screenPosition(*b.last, x, y); std::printf(" last(%d,%d hp %u L%d)", x, y, b.last->hitPoints, b.last->collisionLayer); }
    if (b.midBoss) { testing_support::screenPosition(*b.midBoss, x, y); std::printf(" mid(%d,%d hp %u)", x, y, b.midBoss->hitPoints); }
    if (PlayerShip* s = g->ship()) std::printf(" ship(%d,%d p%u)", s->x, s->y, s->power);
    std::printf(" score %u\n", scoreCounter);
  };
  auto r = f.flyStage(o);
  std::printf("clear %d first %d last %d mid %d-%d beaten %d\n", r.framesToClear, r.firstFormOnScreen, r.lastFormOnScreen, r.midBossOnScreen, r.midBossGone, r.lastFormBeaten);
  f.shutDown();
}

#include <typeinfo>
#include "screens/stage_result_scene.h"
TEST(Explore, Chain) {
  if (!std::getenv("EXPLORE_CHAIN")) GTEST_SKIP();
  testing_support::freshMachine("explore2");
  GameApp app;
  testing_support::GameFlight f(app);
  ASSERT_TRUE(f.startUp());
  ASSERT_TRUE(f.newGame(2, 0));
  for (int k = 0; k < 6; ++k) {
    testing_support::FlightOptions o;
    o.seed = 7;
    o.frameLimit = 30000;
    o.everyFrame = [](int stage, int frame) {
      if (frame % 500 || stage != 3) return;
      GameScene* g = GameScene::instance();
      auto b = testing_support::findBoss(*g, stage);
      int16_t x, y;
      if (b.first) { testing_support::screenPosition(*b.first, x, y); std::printf(" first(%d,%d hp %u L%d st %d)", x, y, b.first->hitPoints, b.first->collisionLayer, b.first->state); }
      if (PlayerShip* s = g->ship()) std::printf(" ship(%d,%d p%u l%u)", s->x, s->y, s->power, s->lives);
      std::printf(" t %d\n", frame);
    };
    auto r = f.flyStage(o);
    // The null test must come first, as typeid on a dereferenced null polymorphic pointer throws.
    std::printf("stage %d clear %d first %d last %d scene %s time %d\n", k, r.framesToClear, r.firstFormOnScreen, r.lastFormOnScreen, currentScene ? typeid(*currentScene).name() : "null", GameScene::instance()->time);
    // Breaking out still reaches shutDown, whereas a failed ASSERT_TRUE returns from the test at
    // once.
    if (r.framesToClear < 0) break;
    ASSERT_TRUE(f.nextStage());
  }
  f.shutDown();
}
