// The whole game flown from its start-up: the title and mode select by keys,
// each stage with seeded input and a ship whose lives and weapon power the
// test tops up between frames, to its boss, the stage clear and the result
// screen, then the next stage; after the sixth, the ending and the name entry.
// Pictures of each HARD stage go to the test output folder (flight-hard-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/surface.h"
#include "game/bosses/stage5_boss.h"
#include "game/game_scene.h"
#include "game/item_objects.h"
#include "engine/registry.h"
#include "engine/sprites/emitter.h"
#include "game/structures/elevated_structure.h"
#include "tests/support/flight.h"
#include "tests/support/harness.h"

namespace {

using testing_support::FlightOptions;
using testing_support::GameFlight;
using testing_support::StageFlight;

// When each stage's boss must be on screen, in stage frames, from the
// timelines: the stage 1 tower comes at 4656 and its gun wakes at 6920; the
// stage 2 boss is spawned above the screen at 7050 and carried down by the
// ground; the stage 3 mid-boss zooms in at 3250 and the boss comes 4220 frames
// after the mid-boss's death, above the screen; the battleship at 3870 with
// its front hatches 90 pixels above the screen, and the stage 5 boss at 5526;
// the stage 6 tower at 4864 carries its gun down into the screen, where it
// stops the ground. The clear bounds leave room for the seeded pilot's misses
// (a HARD flight clears in about 9,400, 9,000, 11,400, 12,200, 8,900 and
// 19,500 frames).
//
// Shots that leave the screen or hit go, so a shot list stays short: a flight
// holds at most about 250 at once (600 in stage 6's rings), and a list whose
// members stood still piled up a thousand in stage 1.
struct StageBound {
  int bossOnScreenBy;    // -1: counted from the mid-boss (stage 3)
  int bossAfterMidBoss;  // stage 3: frames after the mid-boss has gone
  int clearWithin;       // stage frames to the clear
  int mostShots;         // in one shot list at once
};
constexpr StageBound bounds[6] = {
    {6920, 0, 12000, 400}, {7250, 0, 12000, 400}, {-1, 4400, 15000, 400},
    {4100, 0, 17000, 400}, {5600, 0, 12000, 400}, {5400, 0, 26000, 800},
};

// Every T in a list's tree.
template <class T>
void collect(Sprite* list, std::vector<T*>& out) {
  if (!list || !list->firstChild) return;
  Sprite* c = list->firstChild;
  do {
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    collect(c, out);
    c = c->next;
  } while (c != list->firstChild);
}
template <class T>
std::vector<T*> allOf(Sprite* list) {
  std::vector<T*> out;
  collect(list, out);
  return out;
}

// How many pixels a sprite's tree draws on a screen of its own.
int pixelsDrawn(Sprite& s) {
  constexpr uint16_t background = 0x0821;
  Surface probe;
  probe.createFilled(240, 320, background);
  Surface* saved = renderTarget;
  renderTarget = &probe;
  s.draw();
  renderTarget = saved;
  return static_cast<int>(std::count_if(probe.pixels, probe.pixels + 240 * 320,
                                        [](uint16_t p) { return p != background; }));
}

// A structure goes at a set frame, or once its y passes a line; by then the
// ground must have carried it off the screen, or it vanishes in sight. Those
// of lists 2 and 3 that still draw on their last frame (or within a few
// pixels of their line), as "stage N: frame F, (x, y) px P". A sliver at the
// bottom edge is not counted: the outlines around the feet of stage 3's
// buildings reach a few rows above the lines they go at (up to about 530
// pixels); a building in sight draws thousands.
void structuresInSightAtTheirEnd(GameScene& game, int stage, std::vector<std::string>& out) {
  for (int list : {2, 3})
    for (ElevatedStructure* e : allOf<ElevatedStructure>(game.layers.get(list))) {
      if (e->parent != game.layers.get(list)) continue;  // a storey, which goes with its building or as designed
      const bool last = e->lifetime > 0 ? e->lifetime == game.time : e->y + e->lifetime > -4 && e->y + e->lifetime <= 0;
      const int px = last ? pixelsDrawn(*e) : 0;
      if (px > 1000)
        out.push_back("stage " + std::to_string(stage + 1) + ": frame " + std::to_string(game.time) + ", (" +
                      std::to_string(e->x) + ", " + std::to_string(e->y) + ") px " + std::to_string(px));
    }
}

// Some of a sprite's picture is on the field: its centre within 16 pixels of
// it (formation members are 30 pixels across or more).
bool inSight(const Sprite& s) {
  const int m = 16;
  return s.x >= -m && s.x < 240 + m && s.y >= -m && s.y < 320 + m;
}

// Formations as they fly, each followed from the frame it is first found (by
// a handle, which reads null once it is gone) until it goes.
struct FormationWatch {
  FormationWatch(Formation* f, std::string seenAs)
      : formation(f), seenAs(std::move(seenAs)), killsNeeded(f->remaining) {}
  SpriteHandle<Formation> formation;
  std::string seenAs;  // "stage N: program P from (x, y) at frame F"
  uint16_t killsNeeded;
  bool met = false;  // a member came in sight or was shot down (the pilot fires at the top edge)
};
struct FormationWatcher {
  std::list<FormationWatch> live;  // handles stay where they were made
  std::vector<std::string> neverMet;  // went without a member in sight or shot down

  void frame(GameScene& game, int stage) {
    for (int list = 0; list < 16; ++list)
      for (Formation* f : allOf<Formation>(game.layers.get(list))) {
        if (std::any_of(live.begin(), live.end(), [&](const FormationWatch& w) { return w.formation.get() == f; }))
          continue;
        int program = -1;
        for (int id = 70; id <= 92; ++id)
          if (f->script == getMotionScript(static_cast<uint16_t>(id))) program = id;
        live.emplace_back(f, "stage " + std::to_string(stage + 1) + ": program " + std::to_string(program) + " from (" +
                            std::to_string(f->x) + ", " + std::to_string(f->y) + ") at frame " +
                                 std::to_string(game.time));
      }
    for (FormationWatch& w : live) {
      Formation* f = w.formation.get();
      if (!f) continue;
      w.met = w.met || f->remaining < w.killsNeeded;
      if (!f->firstChild) continue;
      Sprite* m = f->firstChild;
      do {
        w.met = w.met || inSight(*m);
        m = m->next;
      } while (m != f->firstChild);
    }
    live.remove_if([&](const FormationWatch& w) {
      if (w.formation) return false;
      if (!w.met) neverMet.push_back(w.seenAs);
      return true;
    });
  }
  // A stage's end takes the formations still there with its tree.
  void stageOver() { live.clear(); }
};

struct GameResult {
  std::vector<StageFlight> stages;
  std::vector<std::string> formationsNeverMet;
  std::vector<std::string> structuresInSight;  // at the frame they went
  std::vector<int32_t> stage5BossItems;  // types, in the order the boss made them
  bool reachedEnding = false;
  bool finished = false;  // name entry (or the title when no rank) came
  int rank = 10;
};

// One game from a fresh machine: start-up, the menus, then stages from the
// first until stageCount are flown (6: the ending and name entry follow).
GameResult flyGame(const char* name, int difficulty, uint32_t seed, int stageCount, bool pictures) {
  GameResult g;
  testing_support::freshMachine(name);
  GameApp app;
  GameFlight flight(app);
  EXPECT_TRUE(flight.startUp());
  if (!flight.newGame(difficulty, 0)) {
    ADD_FAILURE() << "no game scene after the mode select";
    flight.shutDown();
    return g;
  }
  FormationWatcher formations;
  for (int stage = 0; stage < stageCount; ++stage) {
    FlightOptions o;
    o.seed = seed;
    o.frameLimit = bounds[stage].clearWithin + 2000;
    if (pictures) {
      o.picturePrefix = std::string("flight-") + name;
      o.saveAt = {300, 2500, 4000};
    }
    // The stage 5 boss's items: new items where its first form stands (or
    // stood the frame before, as it goes in the frame it drops the weapon).
    struct At {
      bool seen = false;
      int16_t x = 0, y = 0;
    };
    At now, before;
    o.everyFrame = [&](int s, int) {
      GameScene* scene = GameScene::instance();
      structuresInSightAtTheirEnd(*scene, s, g.structuresInSight);
      formations.frame(*scene, s);
      if (s != 4) return;
      before = now;
      now = At{};
      for (int list = 0; list < 16; ++list)
        for (Stage5BossA* boss : allOf<Stage5BossA>(scene->layers.get(list))) now = At{true, boss->x, boss->y};
      for (Item* item : allOf<Item>(scene->layers.get(11))) {
        if (item->age > 1) continue;
        for (const At& a : {now, before})
          if (a.seen && std::abs(item->x - a.x) <= 8 && std::abs(item->y - a.y) <= 8) {
            g.stage5BossItems.push_back(item->type);
            break;
          }
      }
    };
    auto started = std::chrono::steady_clock::now();
    StageFlight f = flight.flyStage(o);
    formations.stageOver();
    auto secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("[flight %s] stage %d: clear %d, first form %d, last form %d, mid-boss %d-%d, score %u, shots %d, %.1fs\n",
                name, stage + 1, f.framesToClear, f.firstFormOnScreen, f.lastFormOnScreen, f.midBossOnScreen,
                f.midBossGone, f.scoreAtClear, f.mostShots, secs);
    g.stages.push_back(f);
    if (f.framesToClear < 0) break;
    if (stage + 1 < stageCount || stageCount == 6) {
      if (!flight.nextStage(pictures ? std::string("flight-") + name : std::string())) {
        ADD_FAILURE() << "stage " << stage + 1 << ": no next screen after the result";
        break;
      }
    }
  }
  if (stageCount == 6 && g.stages.size() == 6 && g.stages.back().framesToClear >= 0) {
    g.reachedEnding = true;
    g.finished = flight.endingAndNameEntry(g.rank, pictures ? std::string("flight-") + name : std::string());
  }
  g.formationsNeverMet = formations.neverMet;
  flight.shutDown();
  return g;
}

void checkStages(const GameResult& g, std::size_t expected) {
  EXPECT_EQ(g.structuresInSight, std::vector<std::string>{});
  EXPECT_EQ(g.formationsNeverMet, std::vector<std::string>{});
  ASSERT_EQ(g.stages.size(), expected);
  for (const StageFlight& f : g.stages) {
    SCOPED_TRACE("stage " + std::to_string(f.stage + 1));
    const StageBound& b = bounds[f.stage];
    EXPECT_TRUE(f.lastFormBeaten);
    EXPECT_LE(f.mostShots, b.mostShots);
    ASSERT_GE(f.framesToClear, 0) << "never cleared";
    EXPECT_LE(f.framesToClear, b.clearWithin);
    ASSERT_GE(f.firstFormOnScreen, 0) << "the boss never came on screen";
    ASSERT_GE(f.lastFormOnScreen, 0) << "the boss's last form never came on screen";
    if (b.bossOnScreenBy >= 0) {
      EXPECT_LE(f.firstFormOnScreen, b.bossOnScreenBy);
    } else {
      ASSERT_GE(f.midBossOnScreen, 0) << "the mid-boss never came on screen";
      EXPECT_LE(f.midBossOnScreen, 3300);
      EXPECT_GT(f.midBossGone, f.midBossOnScreen);
      EXPECT_LE(f.firstFormOnScreen, f.midBossGone + b.bossAfterMidBoss);
    }
  }
}

// Every stage of HARD, to the name entry, with pictures of each stage.
TEST(WholeGameFlight, HardFromStartUpThroughEveryStageToTheNameEntry) {
  GameResult g = flyGame("hard", 2, 7, 6, true);
  checkStages(g, 6);
  // No shield on HARD; the weapon as the first form goes.
  EXPECT_EQ(g.stage5BossItems, std::vector<int32_t>{ItemType::Weapon});
  EXPECT_TRUE(g.reachedEnding);
  EXPECT_TRUE(g.finished);
  EXPECT_LT(g.rank, 10) << "a first game's score enters the table";
}

// EASY and NORMAL, each its own test so that they can run side by side.
class WholeGameFlightAt : public ::testing::TestWithParam<int> {};

TEST_P(WholeGameFlightAt, EveryStageClears) {
  const int d = GetParam();
  GameResult g = flyGame(d == 0 ? "easy" : "normal", d, 11, 6, false);
  checkStages(g, 6);
  // A shield as the first form turns to sway, big on EASY; the weapon as it goes.
  const std::vector<int32_t> items = {d == 0 ? ItemType::BigShield : ItemType::SmallShield, ItemType::Weapon};
  EXPECT_EQ(g.stage5BossItems, items);
  EXPECT_TRUE(g.finished);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, WholeGameFlightAt, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 0 ? "Easy" : "Normal"; });

// The same seed flies the same game: frame counts and score, over the first
// two stages and the result screen between them.
TEST(WholeGameFlight, SameSeedFliesTheSameStages) {
  GameResult a = flyGame("rerun-a", 1, 3, 2, false);
  GameResult b = flyGame("rerun-b", 1, 3, 2, false);
  ASSERT_EQ(a.stages.size(), 2u);
  ASSERT_EQ(b.stages.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("stage " + std::to_string(i + 1));
    EXPECT_GE(a.stages[i].framesToClear, 0);
    EXPECT_EQ(a.stages[i].framesToClear, b.stages[i].framesToClear);
    EXPECT_EQ(a.stages[i].firstFormOnScreen, b.stages[i].firstFormOnScreen);
    EXPECT_EQ(a.stages[i].lastFormOnScreen, b.stages[i].lastFormOnScreen);
    EXPECT_EQ(a.stages[i].scoreAtClear, b.stages[i].scoreAtClear);
  }
}

}  // namespace
