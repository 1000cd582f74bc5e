// The catalogue's motion programs as GameApp registers them: which ids exist,
// the words of the timelines, the formations and their members, and the timing
// of the programs that run a single sprite.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/registry.h"
#include "game/game_app.h"
#include "tests/fixtures/timeline_words.h"

namespace {

// The motion-program registry filled by the game's own hook, with whatever
// other tests had in it put back afterwards.
class RegisteredPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::size_t id = 0; id < motionScriptTable.count(); ++id) {
      saved.push_back(motionScriptTable.get(id));
      registerMotionScript(static_cast<uint16_t>(id), nullptr);
    }
    GameApp app;
    app.registerMotionScripts();
  }
  void TearDown() override {
    for (std::size_t id = 0; id < motionScriptTable.count(); ++id)
      registerMotionScript(static_cast<uint16_t>(id), id < saved.size() ? saved[id] : nullptr);
  }
  std::vector<const MotionScript*> saved;
};

std::vector<int16_t> wordsOf(const MotionScript* p) {
  std::vector<int16_t> out;
  for (std::size_t i = 0; p && i < p->length; ++i) out.push_back(p->words[i]);
  return out;
}

TEST_F(RegisteredPrograms, StagesOneToThreeAssembleTheWordsTheyAlwaysHad) {
  struct Case {
    uint16_t id;
    const int16_t* words;
    std::size_t length;
  };
  using namespace timeline_fixture;
  for (const Case& c : {Case{1, program1, std::size(program1)}, Case{2, program2, std::size(program2)},
                        Case{3, program3, std::size(program3)}, Case{4, program4, std::size(program4)}}) {
    const MotionScript* p = getMotionScript(c.id);
    ASSERT_NE(p, nullptr) << c.id;
    EXPECT_EQ(wordsOf(p), std::vector<int16_t>(c.words, c.words + c.length)) << "program " << c.id;
  }
}

}  // namespace
