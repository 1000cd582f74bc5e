// The game from its own start-up. Each stage flown for its whole length: what its
// timelines and formations spawn, counted kind by kind against the stage
// schedules and the formations' members. The ship is kept alive and the stage
// 3 mid-boss is shot down, as a player would; frames are saved as pictures
// (census-stageN-TIME.png in the test output folder). And the formations and
// the crater smoke as the started game registers them, each in a small scene
// of display lists of its own.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "engine/image_set.h"
#include "engine/load_progress.h"
#include "engine/loading_scene.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sprites/emitter.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "game/background_layer.h"
#include "game/bosses/stage3_bosses.h"
#include "game/content/loader.h"
#include "game/enemies/air_enemy.h"
#include "game/enemies/aircraft.h"
#include "game/enemies/armed_enemy.h"
#include "game/enemies/explosions.h"
#include "game/enemies/fortresses.h"
#include "app/game_app.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "platform/headless/headless.h"
#include "screens/title_scene.h"
#include "tests/support/harness.h"
#include "tests/support/teardown.h"

namespace hl = platform::headless;

namespace {

// What was spawned: kind, program, image set, and the extra value for the
// kind that it turns into another class (53: Spinner or TriSpinner).
using Key = std::tuple<int, int, int, int>;
Key key(int kind, int program, int image, int extra = 0) { return {kind, program, image, extra}; }

std::map<Key, int> spawned;
struct Spawn {
  uint16_t time;
  int x, y;
};
std::map<Key, std::vector<Spawn>> spawns;  // when and where, in order
std::array<ObjectFactory, 64> realFactory{};

template <int Kind>
Sprite* counting(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5) {
  const Key k = key(Kind, p3, p4, Kind == 53 ? p5 : 0);
  ++spawned[k];
  spawns[k].push_back({currentScene ? currentScene->time : uint16_t{0}, x, y});
  return realFactory[Kind](x, y, p1, p2, p3, p4, p5);
}

template <int... Kinds>
void countKinds(std::integer_sequence<int, Kinds...>) {
  auto one = [](int kind, ObjectFactory probe) {
    ObjectFactoryEntry* e = objectFactories.get(static_cast<std::size_t>(kind));
    if (!e || !e->make) return;
    realFactory[kind] = e->make;
    e->make = probe;
  };
  (one(Kinds, counting<Kinds>), ...);
}
void restoreKinds() {
  for (int kind = 0; kind < 64; ++kind)
    if (realFactory[kind])
      if (ObjectFactoryEntry* e = objectFactories.get(static_cast<std::size_t>(kind))) e->make = realFactory[kind];
  realFactory = {};
}

std::vector<Sprite*> childrenOf(Sprite* s) {
  std::vector<Sprite*> out;
  if (Sprite* c = s ? s->firstChild : nullptr) do {
      out.push_back(c);
      c = c->next;
    } while (c != s->firstChild);
  return out;
}

class GameFromStartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDifficulty = difficulty;
    testing_support::freshMachine("census");
    testing_support::screensAsAtProgramStart();
    ASSERT_TRUE(app.startup());
    for (int frame = 0; frame < 300 && currentScene != TitleScene::instance(); ++frame) {
      frames(1);
      if (frame == 150) joinLoader();
    }
    joinLoader();
    ASSERT_EQ(currentScene, TitleScene::instance());
    spawned.clear();
    spawns.clear();
    // Kinds 6-58 less the effects and shots: the formations and whatever the stages bring.
    countKinds(std::integer_sequence<int, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 21, 23, 24, 26, 27, 28, 29,
                                     30, 31, 32, 34, 35, 36, 37, 38, 39, 41, 42, 44, 45, 46, 47, 48, 49, 50, 51,
                                     52, 53, 54, 55, 56, 57, 58>{});
  }
  void TearDown() override {
    restoreKinds();
    for (Scene* s : std::initializer_list<Scene*>{GameScene::instance(), TitleScene::instance()}) s->reset();
    GameScene::instance()->subject = nullptr;  // the ship went with the stage's tree
    currentScene = nullptr;
    transitionRunning = nullptr;
    pendingScene = nullptr;
    scoreCounter = 0;
    stageIndex = 0;
    difficulty = savedDifficulty;
    app.shutdown();
    testing_support::releaseLoadedContent();
  }

  void frames(int n) { testing_support::runFrames(app, n); }

  // A new game at the given stage, entered as the mode select enters it.
  GameScene* startStage(int stage) {
    stageIndex = static_cast<uint8_t>(stage);
    difficulty = 1;
    scoreCounter = 0;
    GameScene* game = GameScene::instance();
    game->newPlayer();
    enterScene(TransitionScene::start(currentScene, game, 0));
    for (int i = 0; i < 200 && currentScene != game; ++i) frames(1);
    EXPECT_EQ(currentScene, game);
    return game;
  }
  // One frame with the ship kept flying: the stage is what is being looked at.
  void fly(GameScene* game) {
    if (PlayerShip* ship = game->ship()) {
      ship->lives = 5;
      ship->hitPoints = 40;
    }
    frames(1);
  }
  static std::vector<Sprite*> timelines(GameScene* game) {
    Sprite* l0 = game->layer(0);
    if (!l0) return {};
    if (l0->script) return {l0};
    return childrenOf(l0);
  }
  // Every timeline on the halt that ends it (stage 3 halts once before, for its mid-boss).
  static bool allHalted(GameScene* game) {
    auto ts = timelines(game);
    if (ts.empty()) return false;
    for (Sprite* t : ts)
      if (!t->script || t->pc != static_cast<int32_t>(t->script->length) - 1 || t->scriptWord() != MotionOp::Halt)
        return false;
    return true;
  }
  // True while a formation somewhere is still firing its members.
  static bool formationsFiring(Sprite* s) {
    for (Sprite* c : childrenOf(s)) {
      if (auto* f = dynamic_cast<Formation*>(c))
        if (f->script && f->scriptWord() != FormationOp::WaitClear && f->script != getMotionScript(71)) return true;
      if (formationsFiring(c)) return true;
    }
    return false;
  }
  Stage3MidBoss* midBoss(GameScene* game) {
    for (Sprite* c : childrenOf(game->layer(9)))
      if (auto* b = dynamic_cast<Stage3MidBoss*>(c)) return b;
    return nullptr;
  }
  void save(int stage, int time) {
    char name[48];
    std::snprintf(name, sizeof name, "census-stage%d-%04d.png", stage + 1, time);
    EXPECT_TRUE(hl::savePng(testing_support::outputDir() / name, hl::frameBuffer().data(), 240, 320));
  }

  GameApp app;
  uint8_t savedDifficulty = 0;
};

// The schedules' spawns, formations by their program, members by kind,
// program and image set, each count from the stage tables times the members
// tables.
std::map<Key, int> expectedSpawns(int stage) {
  switch (stage) {
    case 0:
      return {
          {key(18, 10, 12), 2},  {key(7, 12, 2), 1},   {key(6, 82, 0), 2},   {key(6, 81, 0), 2},
          {key(6, 73, 0), 3},    {key(6, 83, 0), 4},   {key(6, 87, 0), 2},   {key(6, 86, 0), 2},
          {key(6, 88, 0), 2},    {key(6, 72, 0), 3},   {key(6, 89, 0), 5},   {key(6, 85, 0), 2},
          {key(6, 84, 0), 3},    {key(17, 42, 11), 24}, {key(17, 41, 10), 24}, {key(17, 0, 11), 15},
          {key(17, 43, 11), 36}, {key(17, 44, 11), 10}, {key(24, 0, 21), 34}, {key(23, 45, 20), 15},
          {key(23, 46, 20), 10}, {key(21, 51, 16), 1},  {key(21, 52, 16), 2},  {key(21, 53, 16), 2},
          {key(21, 53, 17), 5},  {key(21, 54, 31), 5},  {key(21, 0, 31), 2},   {key(21, 52, 17), 1},
          {key(8, 0, 0), 5},     {key(9, 0, 0), 6},     {key(13, 0, 0), 7},    {key(10, 0, 0), 1},
          {key(12, 0, 0), 1},    {key(11, 0, 0), 1},    {key(58, 0, 0), 2},    {key(26, 0, 0), 1},
      };
    case 1:
      return {
          {key(7, 12, 2), 1},   {key(27, 0, 0), 15}, {key(21, 0, 41), 22}, {key(41, 0, 62), 6},
          {key(28, 0, 31), 4},  {key(6, 89, 0), 8},  {key(6, 72, 0), 5},   {key(24, 0, 21), 61},
          {key(21, 0, 39), 5},  {key(7, 22, 33), 1}, {key(29, 0, 0), 1},   {key(21, 52, 17), 1},
          {key(21, 51, 17), 1}, {key(21, 0, 31), 2}, {key(21, 0, 40), 2},  {key(45, 0, 17), 1},
          {key(30, 0, 0), 7},   {key(31, 160, 0), 1}, {key(15, 0, 0), 4},
      };
    case 2:
      return {
          {key(7, 12, 2), 1},   {key(31, 128, 0), 1}, {key(6, 88, 0), 6},   {key(17, 44, 11), 30},
          {key(6, 87, 0), 2},   {key(17, 42, 11), 12}, {key(6, 86, 0), 2},  {key(17, 41, 10), 12},
          {key(23, 53, 20), 12}, {key(6, 90, 0), 3},   {key(36, 42, 56), 15}, {key(32, 0, 0), 11},
          {key(6, 91, 0), 2},   {key(36, 0, 57), 10}, {key(38, 0, 59), 8},  {key(18, 21, 12), 1},
          {key(42, 0, 64), 1},  {key(34, 0, 0), 9},   {key(50, 0, 0), 2},   {key(35, 0, 0), 3},
          {key(7, 22, 33), 1},  {key(44, 0, 67), 1},
      };
    case 3:
      return {
          {key(7, 12, 2), 1},   {key(45, 0, 68), 2},  {key(45, 1, 69), 1},  {key(45, 0, 69), 1},
          {key(45, 0, 70), 1},  {key(6, 74, 0), 13},  {key(17, 47, 10), 78}, {key(39, 0, 73), 180},
          {key(6, 92, 0), 6},   {key(17, 47, 11), 48}, {key(39, 0, 74), 25}, {key(46, 0, 72), 1},
      };
    case 4:
      return {
          {key(7, 12, 2), 1},   {key(6, 75, 0), 11},  {key(17, 47, 81), 66}, {key(47, 0, 82), 51},
          {key(45, 2, 83), 4},  {key(16, 0, 0), 1},   {key(48, 0, 0), 1},    {key(17, 41, 81), 1},
          {key(17, 42, 81), 1}, {key(49, 0, 85), 1},
      };
    default:
      return {
          {key(7, 12, 2), 1},      {key(18, 27, 12), 1},    {key(18, 26, 12), 1}, {key(51, 0, 81), 97},
          {key(52, 0, 81), 8},     {key(53, 0, 0, 0), 16},  {key(53, 0, 0, 1), 4}, {key(54, 0, 0), 8},
          {key(37, 0, 0), 4},      {key(57, 0, 0), 1},      {key(56, 0, 0), 2},   {key(55, 0, 0), 2},
      };
  }
}

// When and where the spawns that repeat in rows come. A wait for a scene time
// ends the frame in which it passes: what the schedule lists at frame t comes
// at scene time t + 1, and the rows after it at their spacing.
void checkPlaces(const Key& k, std::initializer_list<std::pair<int, int>> first) {
  const std::vector<Spawn>& v = spawns[k];
  ASSERT_GE(v.size(), first.size());
  std::size_t i = 0;
  for (const auto& [x, y] : first) {
    EXPECT_EQ(v[i].x, x) << "spawn " << i;
    EXPECT_EQ(v[i].y, y) << "spawn " << i;
    ++i;
  }
}
void checkSchedule(int stage) {
  if (stage == 3) {
    // Rows of seven and eight rockets alternately, 30 frames apart from 1300.
    const std::vector<Spawn>& rockets = spawns[key(39, 0, 73)];
    ASSERT_EQ(rockets.size(), 180u);
    std::size_t i = 0;
    for (int row = 0; row < 24; ++row) {
      const std::size_t n = row % 2 ? 8 : 7;
      for (std::size_t k = 0; k < n; ++k, ++i) EXPECT_EQ(rockets[i].time, 1301 + 30 * row) << "row " << row;
    }
    checkPlaces(key(39, 0, 73), {{0, -18}, {40, -18}, {80, -18}, {120, -18}, {160, -18}, {200, -18}});
    const std::vector<Spawn>& bombers = spawns[key(39, 0, 74)];
    ASSERT_EQ(bombers.size(), 25u);
    EXPECT_EQ(bombers.front().time, 2571);
    EXPECT_EQ(bombers.back().time, 3651);
    checkPlaces(key(39, 0, 74), {{120, -35}, {40, -35}, {200, -35}, {80, -35}, {160, -35}, {120, -35}});
  }
  if (stage == 4) {
    const std::vector<Spawn>& craft = spawns[key(47, 0, 82)];
    ASSERT_EQ(craft.size(), 51u);
    EXPECT_EQ(craft.front().time, 531);
    EXPECT_EQ(craft.back().time, 1397);
    checkPlaces(key(47, 0, 82), {{210, -40}, {90, -50}, {30, -40}, {120, -40}, {32, -50}, {180, -40}});
  }
  if (stage == 5) {
    const std::vector<Spawn>& drones = spawns[key(51, 0, 81)];
    ASSERT_EQ(drones.size(), 97u);
    EXPECT_EQ(drones.front().time, 101);
    EXPECT_EQ(drones.back().time, 1035);
    checkPlaces(key(51, 0, 81), {{150, 50}, {90, 50}, {30, 70}, {210, 70}, {120, 30}, {70, 40}});
    checkPlaces(key(52, 0, 81), {{40, -40}, {200, -40}, {120, -40}, {190, -40}, {50, -40}, {225, -40}});
    std::vector<uint16_t> tri, pairs;
    for (const Spawn& sp : spawns[key(53, 0, 0, 1)]) tri.push_back(sp.time);
    for (const Spawn& sp : spawns[key(53, 0, 0, 0)]) pairs.push_back(sp.time);
    EXPECT_EQ(tri, (std::vector<uint16_t>{1785, 2165, 2545, 2925}));
    EXPECT_EQ(pairs, (std::vector<uint16_t>{1665, 1665, 1905, 1905, 2045, 2045, 2285, 2285, 2425, 2425, 2665, 2665,
                                            2805, 2805, 3045, 3045}));
  }
}

TEST_F(GameFromStartUp, EveryStageSpawnsWhatItsScheduleAndFormationsList) {
  for (int stage = 0; stage < 6; ++stage) {
    SCOPED_TRACE(::testing::Message() << "stage " << stage + 1);
    spawned.clear();
    spawns.clear();
    GameScene* game = startStage(stage);
    const uint16_t start = game->time;
    int lastSaved = -550;
    // Until the last timeline stands on its boss halt and no formation is still
    // firing; the bosses' own launches come after.
    for (int n = 0; n < 12000; ++n) {
      fly(game);
      if (Stage3MidBoss* boss = midBoss(game))
        if (boss->collisionLayer == CollisionLayer::Air && boss->hitPoints > 200)
          boss->damage = static_cast<uint16_t>(boss->hitPoints - 100);  // shot down
      const int t = static_cast<uint16_t>(game->time - start);
      if (t - lastSaved >= 700) {
        save(stage, t);
        lastSaved = t;
      }
      if (allHalted(game) && !formationsFiring(game->root)) break;
    }
    EXPECT_TRUE(allHalted(game));
    const std::map<Key, int> expected = expectedSpawns(stage);
    for (const auto& [k, count] : expected) {
      const auto [kind, program, image, extra] = k;
      const auto it = spawned.find(k);
      EXPECT_EQ(it == spawned.end() ? 0 : it->second, count)
          << "kind " << kind << " program " << program << " image " << image << " extra " << extra;
    }
    checkSchedule(stage);
    game->reset();
    game->subject = nullptr;
    currentScene = TitleScene::instance();
  }
}

TEST_F(GameFromStartUp, StageThreesHazeClearsAfterTheMidBossFalls) {
  GameScene* game = startStage(2);
  const uint16_t start = game->time;
  Stage3MidBoss* boss = nullptr;
  for (int n = 0; n < 3600 && !boss; ++n) {
    fly(game);
    if (Stage3MidBoss* b = midBoss(game))
      if (b->collisionLayer == CollisionLayer::Air) boss = b;
  }
  ASSERT_NE(boss, nullptr);
  auto* haze = dynamic_cast<BackgroundLayer*>(game->layer(8)->firstChild);
  ASSERT_NE(haze, nullptr);
  ASSERT_NE(getMotionScript(21), nullptr);
  ASSERT_EQ(haze->script, getMotionScript(21));
  EXPECT_EQ(haze->alpha, 0) << "opaque over the ground while the mid-boss fights";
  EXPECT_EQ(haze->scriptWord(), MotionOp::Halt);
  save(2, static_cast<uint16_t>(game->time - start));
  boss->damage = static_cast<uint16_t>(boss->hitPoints - 100);
  // The hit lands in the boss's next update, its fall in the one after.
  for (int n = 0; n < 3 && haze->pc != 15; ++n) fly(game);
  ASSERT_EQ(game->layer(8)->firstChild, haze) << "the haze stays until it has faded";
  ASSERT_EQ(haze->pc, 15);
  // 90 frames on, then 31 frames of fading: fully clear by then, and gone.
  int cleared = -1;
  for (int n = 1; n <= 140; ++n) {
    fly(game);
    if (!game->layer(8)->firstChild) {
      cleared = n;
      break;
    }
    if (n == 100) {
      EXPECT_LT(haze->alpha, 248) << "fading";
      save(2, static_cast<uint16_t>(game->time - start));
    }
  }
  EXPECT_GE(cleared, 90 + 31);
  EXPECT_LE(cleared, 90 + 31 + 4);
  fly(game);
  save(2, static_cast<uint16_t>(game->time - start));
  // The ground shows again where the haze covered it.
  EXPECT_EQ(game->layer(1)->state, SpriteState::Normal);
}

// ---- formations and crater smoke, in a scene of bare display lists -------------------

// Display lists 0-13 as plain sprites in a scene of their own, made current.
struct BareLists {
  BareLists() {
    for (std::size_t i = 0; i < 14; ++i) scene.setLayer(new Sprite(0, 0, 0, 0, 0, 0), i);
    saved = currentScene;
    currentScene = &scene;
    savedTarget = renderTarget;
    screen.create(240, 320);
    renderTarget = &screen;
    scene.time = 1;
  }
  ~BareLists() {
    for (std::size_t i = 0; i < 14; ++i) delete scene.layer(i);
    currentScene = saved;
    renderTarget = savedTarget;
    screen.freePixels();
  }
  int countIn(std::size_t list, const std::type_info& type) {
    int n = 0;
    for (Sprite* c : childrenOf(scene.layer(list))) n += typeid(*c) == type;
    return n;
  }
  Scene scene;
  Scene* saved = nullptr;
  Surface screen;
  Surface* savedTarget = nullptr;
};

// A formation as a timeline sends it (follow program 71), run as its own
// sprite frame by frame; null once it removed itself.
struct FormationRun {
  FormationRun(BareLists& lists, uint16_t program, int x, int y, uint16_t aim, int speed = 0) : lists(lists) {
    f = dynamic_cast<Formation*>(spawnObject(6, x, y, speed, aim, program, 0, 71));
  }
  ~FormationRun() { delete f; }
  void step(const std::function<void(Sprite*)>& each = nullptr) {
    if (!f) return;
    lists.scene.time = static_cast<uint16_t>(lists.scene.time + 1);
    if (!f->update()) {
      f = nullptr;
      return;
    }
    if (each)
      for (Sprite* c : childrenOf(f)) each(c);
  }
  BareLists& lists;
  Formation* f = nullptr;
};

TEST_F(GameFromStartUp, FormationsCountAndFireTheirListedMembers) {
  struct Case {
    uint16_t program;
    int members;
    const std::type_info& type;
    uint16_t memberProgram, image;
  };
  const Case cases[] = {
      {70, 5, typeid(AirEnemy), 0, 10},      {72, 3, typeid(TurretCarrier), 0, 21},
      {73, 5, typeid(AirEnemy), 0, 11},      {74, 6, typeid(AirEnemy), 47, 10},
      {75, 6, typeid(AirEnemy), 47, 81},     {80, 6, typeid(AirEnemy), 42, 11},
      {81, 6, typeid(AirEnemy), 41, 10},     {82, 6, typeid(AirEnemy), 42, 11},
      {83, 9, typeid(AirEnemy), 43, 11},     {84, 5, typeid(JetFighter), 45, 20},
      {85, 5, typeid(JetFighter), 46, 20},   {86, 6, typeid(AirEnemy), 41, 10},
      {87, 6, typeid(AirEnemy), 42, 11},     {88, 5, typeid(AirEnemy), 44, 11},
      {89, 5, typeid(TurretCarrier), 0, 21}, {90, 5, typeid(GlowTank), 42, 56},
      {91, 5, typeid(GlowTank), 0, 57},      {92, 8, typeid(AirEnemy), 47, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "formation " << c.program);
    ASSERT_NE(getMotionScript(c.program), nullptr);
    const MotionScript* memberProgram = getMotionScript(c.memberProgram);
    if (c.memberProgram) {
      ASSERT_NE(memberProgram, nullptr);
    }
    BareLists lists;
    // 89 stops its carriers: it moves down itself, as the ground does under them.
    FormationRun run(lists, c.program, 120, 100, 90, c.program == 89 ? 1 : 0);
    ASSERT_NE(run.f, nullptr);
    ASSERT_EQ(run.f->script, getMotionScript(c.program));
    EXPECT_EQ(getMotionScript(c.program)->words[0], FormationOp::SetCount);
    EXPECT_EQ(getMotionScript(c.program)->words[1], c.members) << "its count is its number of members";
    int fired = 0;
    for (int n = 0; n < 1200 && run.f; ++n) {
      run.step([&](Sprite* m) {
        auto* a = dynamic_cast<AirEnemy*>(m);
        if (!a || a->age != 1) return;  // members are counted in their first frame
        ++fired;
        EXPECT_TRUE(typeid(*a) == c.type) << typeid(*a).name();
        EXPECT_EQ(a->script, memberProgram);
        EXPECT_EQ(a->imageId, c.image);
      });
      if (n == 0 && run.f) {
        EXPECT_EQ(run.f->remaining, c.members);
      }
    }
    EXPECT_EQ(fired, c.members);
    EXPECT_EQ(run.f, nullptr) << "gone once its members are";
  }
}

TEST_F(GameFromStartUp, AFormationShotDownPaysItsRingOfGemsOnceAndOneThatGetsAwayNothing) {
  ASSERT_NE(getMotionScript(71), nullptr);
  {
    BareLists lists;
    FormationRun run(lists, 70, 120, 60, 90);
    ASSERT_NE(run.f, nullptr);
    for (int n = 0; n < 22; ++n) run.step();
    ASSERT_EQ(childrenOf(run.f).size(), 5u);
    const uint16_t before = scoreCounter;
    for (Sprite* m : childrenOf(run.f)) m->damage = m->hitPoints;
    run.step();
    ASSERT_NE(run.f, nullptr);
    EXPECT_EQ(run.f->script, getMotionScript(71));
    // Each kill pays 20 points and the group 50 more.
    EXPECT_EQ(static_cast<uint16_t>(scoreCounter - before), 5 * 2 + Formation::bonusTens);
    for (int n = 0; n < 60 && run.f; ++n) run.step();
    EXPECT_EQ(run.f, nullptr) << "it goes once the explosions have";
    EXPECT_EQ(lists.countIn(11, typeid(ScoreGem)), 6);
    EXPECT_EQ(static_cast<uint16_t>(scoreCounter - before), 5 * 2 + Formation::bonusTens) << "paid once";
  }
  {
    BareLists lists;
    // Far off to the left and heading away: the members leave unseen.
    FormationRun run(lists, 70, -500, 60, 180);
    ASSERT_NE(run.f, nullptr);
    const uint16_t before = scoreCounter;
    int n = 0;
    for (; n < 600 && run.f; ++n) run.step();
    EXPECT_EQ(run.f, nullptr) << "gone with its members";
    EXPECT_GE(n, 200) << "members live 200 frames wherever they are";
    EXPECT_EQ(lists.countIn(11, typeid(ScoreGem)), 0);
    EXPECT_EQ(scoreCounter, before);
  }
}

TEST_F(GameFromStartUp, CraterSmokeRisesUntilTheCraterIsFarBelow) {
  BareLists lists;
  ASSERT_NE(getMotionScript(17), nullptr);
  countKinds(std::integer_sequence<int, 25>{});
  // A kill's crater emitter: program 17, its own children the target.
  auto* crater = new Emitter(100, 200, 0, 0, 17, 0, Emitter::ownChildren);
  bool alive = true;
  std::vector<int> puffs;
  for (int f = 1; f <= 40 && alive; ++f) {
    const int before = spawned[key(25, 0, 22)];
    lists.scene.time = static_cast<uint16_t>(lists.scene.time + 1);
    alive = crater->update();
    if (spawned[key(25, 0, 22)] > before) puffs.push_back(f);
    if (alive && f == 1) {
      auto* d = dynamic_cast<Debris*>(crater->firstChild);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->imageSet, getImageSet(22));
      EXPECT_EQ(crater->shotSpeed, 3);
      EXPECT_EQ(crater->aim, 0);
    }
  }
  ASSERT_TRUE(alive);
  // Five frames' wait, and the jump back lands on the shot word, whose frame
  // ends there: a puff every six frames.
  EXPECT_EQ(puffs, (std::vector<int>{1, 7, 13, 19, 25, 31, 37}));
  crater->y = 1001;
  int gone = 0;
  for (int f = 1; f <= 10 && alive; ++f) {
    lists.scene.time = static_cast<uint16_t>(lists.scene.time + 1);
    alive = crater->update();
    if (!alive) gone = f;
  }
  if (alive) delete crater;
  EXPECT_GE(gone, 1);
  EXPECT_LE(gone, 8) << "removed once below 1000";
}

TEST_F(GameFromStartUp, GroundCraftEntriesBringEveryStageOneCraftOntoTheField) {
  struct Case {
    uint16_t program;
    int x, y, speed;
    uint16_t heading, image;
  };
  // Stage 1's spawns of 51-53, among them craft standing at speed 0, craft
  // carrying the structures' speed of 480 and one heading away from the field.
  const Case cases[] = {
      {51, -60, 240, 16, 325, 16}, {52, 300, 240, 16, 215, 16}, {53, 300, 60, 16, 180, 16},
      {53, -60, 60, 16, 180, 16},  {53, 120, -70, 0, 60, 17},   {53, -20, -70, 0, 60, 17},
      {53, -40, 40, 480, 0, 17},   {53, 280, 120, 480, 180, 17}, {52, -60, -20, 1, 45, 16},
      {52, 300, 320, 1, 225, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "program " << c.program << " from (" << c.x << ", " << c.y << ")");
    ASSERT_NE(getMotionScript(c.program), nullptr);
    BareLists lists;
    auto* craft = dynamic_cast<ArmedEnemy*>(spawnObject(21, c.x, c.y, c.speed, c.heading, c.program, c.image, 0));
    ASSERT_NE(craft, nullptr);
    EXPECT_EQ(craft->script, getMotionScript(c.program));
    bool seen = false, alive = true;
    for (int n = 0; n < 600 && alive && !seen; ++n) {
      lists.scene.time = static_cast<uint16_t>(lists.scene.time + 1);
      alive = craft->update();
      if (alive) seen = craft->x >= 0 && craft->x < 240 && craft->y >= 0 && craft->y < 320;
    }
    if (alive) delete craft;
    EXPECT_TRUE(seen) << "its centre never came onto the field";
  }
}

}  // namespace
