// Every stage of every difficulty as recorded by a seeded pilot (the game's
// own replay files in tests/fixtures/golden), played back through the replay
// list from the start-up and held frame by frame to its recorded state and
// picture. After a deliberate change to what a stage does: tools/record-golden.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/sprite.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "tests/support/golden.h"
#include "tests/support/harness.h"

namespace {

const std::filesystem::path fixtures = std::filesystem::path(SKYLANCE_SOURCE_DIR) / "tests/fixtures/golden";

struct Case {
  int difficulty, stage;
};

class GoldenReplay : public ::testing::TestWithParam<Case> {};

TEST_P(GoldenReplay, PlaysBackAsRecorded) {
  const Case c = GetParam();
  const golden::Outcome o = golden::check(fixtures, c.difficulty, c.stage);
  EXPECT_EQ(o.failure, "") << "re-record after a deliberate change with tools/record-golden";
  EXPECT_GT(o.framesCompared, 3000u) << "the recording reaches the boss";
}

std::vector<Case> allStages() {
  std::vector<Case> v;
  for (int d = 0; d < golden::difficultyCount; ++d)
    for (int s = 0; s < golden::stageCount; ++s) v.push_back({d, s});
  return v;
}

std::string caseName(const ::testing::TestParamInfo<Case>& i) {
  static const char* const names[] = {"Easy", "Normal", "Hard"};
  return std::string(names[i.param.difficulty]) + "Stage" + std::to_string(i.param.stage + 1);
}

INSTANTIATE_TEST_SUITE_P(Stages, GoldenReplay, ::testing::ValuesIn(allStages()), caseName);

// What a difference reads as: a track whose frame and dump were altered is
// reported at that frame, with the sprite and field the dump shows.
TEST(GoldenReplayReport, NamesTheFrameThePartAndTheField) {
  golden::Track t;
  std::string error;
  ASSERT_TRUE(golden::readTrack(fixtures / "easy-s1.frames", t, error)) << error;
  ASSERT_GT(t.frames.size(), 2 * golden::dumpEvery);
  ASSERT_GE(t.dumps.size(), 2u);
  ASSERT_EQ(t.dumps[1].frame, golden::dumpEvery);
  t.frames[300].sprites ^= 1;
  // The ship's line in the dump, its x one more.
  std::string& text = t.dumps[1].text;
  const std::size_t ship = text.find("PlayerShip:");
  ASSERT_NE(ship, std::string::npos);
  const std::size_t x = text.find(" x=", ship);
  ASSERT_NE(x, std::string::npos);
  const std::size_t end = text.find(' ', x + 1);
  const int was = std::stoi(text.substr(x + 3, end - x - 3));
  text.replace(x + 3, end - x - 3, std::to_string(was + 1));

  const std::filesystem::path dir = testing_support::freshMachine("golden-report") / "fixtures";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(fixtures / "easy-s1.rep", dir / "easy-s1.rep");
  ASSERT_TRUE(golden::writeTrack(dir / "easy-s1.frames", t));
  const golden::Outcome o = golden::check(dir, 0, 0);
  EXPECT_NE(o.failure.find("easy-s1 (EASY stage 1): frame 300 "), std::string::npos) << o.failure;
  EXPECT_NE(o.failure.find("the sprites differ"), std::string::npos) << o.failure;
  EXPECT_NE(o.failure.find("at frame 512"), std::string::npos) << o.failure;
  EXPECT_NE(o.failure.find("PlayerShip: x " + std::to_string(was + 1) + " -> " + std::to_string(was)),
            std::string::npos)
      << o.failure;
  EXPECT_EQ(o.failure.find("globals"), std::string::npos) << o.failure;

  // A track cut short is refused with its name.
  std::string bytes = testing_support::readFile(dir / "easy-s1.frames");
  testing_support::writeFile(dir / "easy-s1.frames", bytes.substr(0, bytes.size() / 2));
  EXPECT_FALSE(golden::readTrack(dir / "easy-s1.frames", t, error));
  EXPECT_NE(error.find("easy-s1.frames"), std::string::npos);
}

// A difference that lasts one frame is named at that frame, down to the
// field and the value it was recorded with, or the sprite the recording
// lacks; the state is changed for the frame's record only and put back.
TEST(GoldenReplayReport, NamesAOneFrameDifferenceAtItsFrame) {
  struct Case {
    const char* name;
    std::function<void(GameScene&)> apply, undo;
    std::function<std::string()> expected;
  };
  int was = 0;
  Sprite* extra = nullptr;
  const Case cases[] = {
      {"the ship one pixel right",
       [&](GameScene& g) {
         was = g.ship()->x;
         g.ship()->x = static_cast<int16_t>(was + 1);
       },
       [&](GameScene& g) { g.ship()->x = static_cast<int16_t>(was); },
       [&] { return "PlayerShip: x " + std::to_string(was) + " -> " + std::to_string(was + 1) + "\n"; }},
      {"the ship's state",
       [&](GameScene& g) {
         was = g.ship()->state;
         g.ship()->state = 3;
       },
       [&](GameScene& g) { g.ship()->state = static_cast<uint8_t>(was); },
       [&] { return "PlayerShip: state " + std::to_string(was) + " -> 3\n"; }},
      {"a sprite more in list 10",
       [&](GameScene& g) {
         extra = new Sprite(50, 60, 0, 0, 0, 0);
         g.layers.get(10)->addChildFront(extra);
       },
       [&](GameScene&) { delete extra; },
       [&] { return std::string("depth 2 Sprite, made in this frame\n"); }},
      {"the score",
       [&](GameScene&) {
         was = scoreCounter;
         scoreCounter = static_cast<uint16_t>(was + 5);
       },
       [&](GameScene&) { scoreCounter = static_cast<uint16_t>(was); },
       [&] { return "globals: score " + std::to_string(was) + " -> " + std::to_string(was + 5) + "\n"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    golden::perturbation = {700, c.apply, c.undo};
    const golden::Outcome o = golden::check(fixtures, 0, 0, 1100);
    golden::perturbation = {};
    EXPECT_EQ(o.failure.find("easy-s1 (EASY stage 1): frame 700 "), 0u) << o.failure;
    EXPECT_NE(o.failure.find(c.expected()), std::string::npos) << o.failure;
    EXPECT_NE(o.failure.find("at frame 1024, the next full dump, recorded -> now:\n    the same state"),
              std::string::npos)
        << o.failure;
  }
}

}  // namespace
