// The catalogue's motion programs as GameApp registers them: which ids exist,
// the words of the timelines, the formations and their members, and the timing
// of the programs that run a single sprite.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/text_sprite.h"
#include "engine/surface.h"
#include "game/background_layer.h"
#include "game/enemies/air_enemy.h"
#include "game/enemies/explosions.h"
#include "app/game_app.h"
#include "tests/fixtures/timeline_words.h"

namespace {

// The motion-program registry filled by the game's own hook, with whatever
// other tests had in it put back afterwards.
class RegisteredPrograms : public ::testing::Test {
 protected:
  // Each slot is remembered and then cleared before the game registers its programs, so a program
  // left by another test cannot pass for one of the game's. The GameApp is gone when this returns,
  // yet the tests go on reading the registered programs, so these must outlive it.
  void SetUp() override {
    for (std::size_t id = 0; id < motionScriptTable.count(); ++id) {
      saved.push_back(motionScriptTable.get(id));
      registerMotionScript(static_cast<uint16_t>(id), nullptr);
    }
    GameApp app;
    app.registerMotionScripts();
  }
  // The table may have grown since SetUp. Ids past the end of the saved list had no entry then, so
  // they are cleared instead of restored.
  void TearDown() override {
    for (std::size_t id = 0; id < motionScriptTable.count(); ++id)
      registerMotionScript(static_cast<uint16_t>(id), id < saved.size() ? saved[id] : nullptr);
  }
  // Indexed by id. Empty slots are stored as null so that the index and the id stay equal.
  std::vector<const MotionScript*> saved;
};

// A null program gives an empty vector, so callers that need to tell it from an empty program
// check the pointer first.
std::vector<int16_t> wordsOf(const MotionScript* p) {
  std::vector<int16_t> out;
  for (std::size_t i = 0; p && i < p->length; ++i) out.push_back(p->words[i]);
  return out;
}

TEST_F(RegisteredPrograms, AreExactlyTheSixtySixOfTheCatalogue) {
  // The id ranges hold 10, 25, 7, 5, 6 and 13 programs, 66 together.
  std::vector<int> expected;
  for (int id = 1; id <= 10; ++id) expected.push_back(id);
  for (int id = 12; id <= 36; ++id) expected.push_back(id);
  for (int id = 41; id <= 47; ++id) expected.push_back(id);
  for (int id = 51; id <= 55; ++id) expected.push_back(id);
  for (int id = 70; id <= 75; ++id) expected.push_back(id);
  for (int id = 80; id <= 92; ++id) expected.push_back(id);
  ASSERT_EQ(expected.size(), 66u);
  std::vector<int> registered;
  for (int id = 0; id < 1000; ++id)
    if (getMotionScript(static_cast<uint16_t>(id))) registered.push_back(id);
  EXPECT_EQ(registered, expected);
  // The scan above already covers these gaps; checking them one by one makes a failure name the
  // id.
  for (int id : {0, 11, 37, 38, 39, 40, 48, 49, 50, 56, 60, 69, 76, 77, 78, 79, 93})
    EXPECT_EQ(getMotionScript(static_cast<uint16_t>(id)), nullptr) << id;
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

// The programs the catalogue writes out word for word.
TEST_F(RegisteredPrograms, GivenProgramsHaveTheirWordsExactly) {
  struct Case {
    uint16_t id;
    std::vector<int16_t> words;
  };
  const Case cases[] = {
      {9, {3, 0, 2, 3, 1, 2, 11, 0}},
      {17, {100, 25, 0, 0, 22, 103, 3, 108, 0, 106, 5, 5, 23, 1000, 11, 9}},
      {28, {6, 0, 6, 5, 20, 4, 1, 8, 0, 3, 22}},
      {71, {107, 11, 200, 6, 100, 20, 0, 0, 15, 103, 3, 108, 225, 105, 6, 60, 10, 201, 1}},
      {74, {200, 6, 100, 17, 47, 3, 10, 108, 90, 103, 8, 110, 0, 0, 110, 30, -30, 110, -30, -30, 110, 60, -60,
            110, 0, -40, 110, -60, -60, 201, 1}},
      {89, {200, 5, 100, 24, 0, 0, 21, 103, 2, 6, 0, 5, 106, 5, 40, 8, 0, 12, 21, 0, 201, 1}},
      {47, {5, 40, 17, 5, 5, 60, 4, 1, 5, 30, 4, 1, 17, 0, 22}},
  };
  for (const Case& c : cases) {
    const MotionScript* p = getMotionScript(c.id);
    ASSERT_NE(p, nullptr) << "program " << c.id;
    EXPECT_EQ(p->length, c.words.size()) << "program " << c.id << " length";
    // The loop stops at the shorter of the two lengths, so a program of the wrong length is
    // reported above without reading past its end.
    for (std::size_t i = 0; i < c.words.size() && i < p->length; ++i)
      EXPECT_EQ(p->words[i], c.words[i]) << "program " << c.id << " word " << i;
  }
}

// ---- timings on a bare sprite -----------------------------------------------------

// A sprite of the program's own runner class with the program set, stepped
// frame by frame in a scene of its own; `alive` turns false once it removed itself.
class ProgramTiming : public RegisteredPrograms {
 protected:
  // The base class runs first, because run() looks programs up in the registry it fills. The
  // global render target and scene then point at this fixture's own objects until TearDown puts
  // the old ones back.
  void SetUp() override {
    RegisteredPrograms::SetUp();
    screen.create(240, 320);
    savedTarget = renderTarget;
    renderTarget = &screen;
    savedScene = currentScene;
    currentScene = &scene;
  }
  void TearDown() override {
    // The fixture deletes the sprite only while it is alive, and does so before the scene and
    // render target are switched back.
    if (alive) delete sprite;
    currentScene = savedScene;
    renderTarget = savedTarget;
    screen.freePixels();
    RegisteredPrograms::TearDown();
  }
  // Starts a program on a sprite and takes charge of the sprite. The frame count is not reset
  // here, so a test that runs several programs must set frames to 0 itself and delete a sprite
  // that is still alive. The concrete type is returned so that tests can read fields such as
  // alpha.
  template <class T>
  T* run(T* s, uint16_t program) {
    sprite = s;
    alive = true;
    const MotionScript* p = getMotionScript(program);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_NE(p, nullptr) << program;
    s->setScript(p);
    return s;
  }
  // Steps until the frame count, or until the sprite is gone; true while it lives.
  bool stepTo(int frame) {
    // The target is an absolute frame number: stepTo(30) followed by stepTo(35) steps five more
    // frames. Scene time moves on before the update, and a sprite already marked Remove counts as
    // gone in the next frame without another update.
    while (alive && frames < frame) {
      scene.time = static_cast<uint16_t>(scene.time + 1);
      ++frames;
      if (sprite->state == SpriteState::Remove || !sprite->update()) alive = false;
    }
    return alive;
  }
  // The frame in which the sprite went, stepping at most `limit` frames.
  int goneBy(int limit) {
    // Gives -1 when the sprite outlives the limit. The count is raised before each update, so
    // otherwise the result is the very frame in which it went.
    stepTo(limit);
    return alive ? -1 : frames;
  }

  Scene scene;
  Surface screen;
  Surface* savedTarget = nullptr;
  Scene* savedScene = nullptr;
  Sprite* sprite = nullptr;
  bool alive = false;
  int frames = 0;
};

TEST_F(ProgramTiming, CloudsStayOpaqueThenFadeOutOverThirtyOneFrames) {
  // Alpha follows 8 * (frame - 1031): 8 at 1032, 240 at 1061 and 248 at 1062, which is the 31st
  // step.
  auto* layer = run(new BackgroundLayer(0, 0, 0, 0, 0, 12), 10);
  ASSERT_TRUE(stepTo(1030));
  EXPECT_EQ(layer->alpha, 0);
  ASSERT_TRUE(stepTo(1032));
  EXPECT_EQ(layer->alpha, 8);
  ASSERT_TRUE(stepTo(1061));
  EXPECT_EQ(layer->alpha, 240);
  EXPECT_EQ(goneBy(1070), 1062) << "removed as it reaches 248";
}

TEST_F(ProgramTiming, StageTitleFadesInOverThirtyHoldsFiftyAndLeavesOverTwenty) {
  auto* title = run(new TextSprite(120, 160, 2, 270, 0, 2, 1), 12);
  ASSERT_TRUE(stepTo(1));
  // Read after the first step, so that the later check compares only the movement during the hold.
  const int16_t y = title->y;
  EXPECT_EQ(title->alpha, 240);
  EXPECT_EQ(title->growW, 300);
  EXPECT_EQ(title->growH, 60);
  EXPECT_EQ(title->speed, 0) << "it holds still while it narrows";
  // From 240 at frame 1 alpha falls by 8 a frame: 15 frames later it is 240 - 120 = 120, and after
  // 30 it is 0. Over the same 30 frames growW falls from 300 and growH from 60.
  ASSERT_TRUE(stepTo(16));
  EXPECT_EQ(title->alpha, 120) << "half way in";
  ASSERT_TRUE(stepTo(31));
  EXPECT_EQ(title->alpha, 0);
  EXPECT_EQ(title->growW, 0);
  EXPECT_EQ(title->growH, 0);
  ASSERT_TRUE(stepTo(80));
  EXPECT_EQ(title->speed, 0) << "held";
  EXPECT_EQ(title->y, y);
  ASSERT_TRUE(stepTo(81));
  EXPECT_EQ(title->speed, 6);
  EXPECT_EQ(title->direction, 270);
  ASSERT_TRUE(stepTo(100));
  // Frame 100 is the 19th step out: 19 * 12 = 228, 19 * 10 = 190 and 19 * 2 = 38.
  EXPECT_EQ(title->alpha, 228);
  EXPECT_EQ(title->growW, 190);
  EXPECT_EQ(title->growH, 38);
  EXPECT_EQ(goneBy(110), 101) << "removed with its 20th step";
}

TEST_F(ProgramTiming, RisingPictureWaitsThenSpeedsUpAndGrowsFor24Steps) {
  Sprite* s = run(new Sprite(120, 300, 0, 270, 0, 0), 20);
  ASSERT_TRUE(stepTo(30));
  EXPECT_EQ(s->speed, 0);
  ASSERT_TRUE(stepTo(35));
  EXPECT_EQ(s->speed, 0);
  ASSERT_TRUE(stepTo(36));
  EXPECT_EQ(s->speed, 1);
  EXPECT_EQ(s->growW, 2);
  EXPECT_EQ(s->growH, 1);
  // Steps come five frames apart from frame 36, so the 23rd falls on 146 and the 24th on 151; at
  // 150 the speed is still 23.
  ASSERT_TRUE(stepTo(150));
  EXPECT_EQ(s->speed, 23);
  EXPECT_EQ(goneBy(160), 151) << "removed with its 24th step";
}

TEST_F(ProgramTiming, HazeComesInAfter150FramesHaltsAndGoesOnlyWhenMovedOn) {
  auto* haze = run(new BackgroundLayer(0, 0, 0, 0, 0, 12), 21);
  ASSERT_TRUE(stepTo(150));
  EXPECT_GE(haze->alpha, 248) << "invisible";
  ASSERT_TRUE(stepTo(152));
  EXPECT_EQ(haze->alpha, 240);
  // 30 frames at 8 each bring alpha from 240 down to 0.
  ASSERT_TRUE(stepTo(182));
  EXPECT_EQ(haze->alpha, 0);
  ASSERT_TRUE(stepTo(1000));
  EXPECT_EQ(haze->alpha, 0);
  EXPECT_EQ(haze->pc, 14);
  // The program stays on the Halt at word 14 however long it is stepped. Checking the word first
  // makes sure that setting pc to 15 lands just past it; if the program's layout changes, both
  // numbers must change with it.
  ASSERT_EQ(haze->scriptWord(), MotionOp::Halt);
  // What the stage 3 mid-boss does when it falls.
  haze->pc = 15;
  const int moved = frames;
  ASSERT_TRUE(stepTo(moved + 90));
  EXPECT_EQ(haze->alpha, 0) << "90 frames on";
  ASSERT_TRUE(stepTo(moved + 92));
  EXPECT_EQ(haze->alpha, 8);
  // 8 at 92 frames after the move plus 30 steps of 8 gives 248. The removal is accepted anywhere
  // in the three frames from 123 to 125.
  ASSERT_TRUE(stepTo(moved + 122));
  EXPECT_EQ(haze->alpha, 248);
  const int gone = goneBy(moved + 130);
  EXPECT_GE(gone, moved + 123);
  EXPECT_LE(gone, moved + 125);
}

TEST_F(ProgramTiming, StageSixHazeLayersFadeOnTheirFrames) {
  struct Case {
    uint16_t program;
    uint8_t heldAlpha, zoom;
    int held, step, fadeFrames;
  };
  // The k-th fade step falls on frame held + 1 + k. For program 26 that is 136 at frame 1002 and
  // 128 + 14 * 8 = 240 at 1015, with the 15th step and the removal at 1016. Program 27 reaches 14
  // * 16 = 224 at 1795 and goes at 1796.
  for (const Case& c : {Case{26, 128, 1, 1000, 8, 15}, Case{27, 0, 0, 1780, 16, 15}}) {
    SCOPED_TRACE(::testing::Message() << "program " << c.program);
    frames = 0;
    auto* layer = run(new BackgroundLayer(0, 0, 0, 0, 0, 12), c.program);
    ASSERT_TRUE(stepTo(c.held));
    EXPECT_EQ(layer->alpha, c.heldAlpha);
    EXPECT_EQ(layer->zoom, c.zoom);
    ASSERT_TRUE(stepTo(c.held + 2));
    EXPECT_EQ(layer->alpha, c.heldAlpha + c.step);
    ASSERT_TRUE(stepTo(c.held + c.fadeFrames));
    EXPECT_EQ(layer->alpha, c.heldAlpha + c.step * (c.fadeFrames - 1));
    EXPECT_EQ(goneBy(c.held + c.fadeFrames + 10), c.held + 1 + c.fadeFrames) << "removed with its last step";
  }
}

TEST_F(ProgramTiming, AirEnemiesTurnOnTheirBeats) {
  struct Case {
    uint16_t program;
    int frame;
    uint16_t direction;
  };
  // From heading 90.
  const Case cases[] = {
      {41, 2, 89},   {41, 20, 80},  {41, 720, 90}, {42, 2, 91},   {42, 20, 100},  {42, 720, 90},
      {45, 100, 90}, {45, 104, 85}, {45, 140, 40}, {45, 180, 90}, {46, 104, 95},  {46, 140, 140},
      {46, 180, 90}, {43, 6, 60},   {43, 30, 300}, {43, 50, 300}, {43, 80, 90},   {43, 130, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "program " << c.program << " frame " << c.frame);
    // Each case needs a fresh sprite, and the one before is normally still alive; run() would
    // overwrite the only pointer to it.
    if (alive) delete sprite;
    frames = 0;
    Sprite* s = run(new Sprite(120, 160, 2, 90, 0, 0), c.program);
    ASSERT_TRUE(stepTo(c.frame));
    EXPECT_TRUE(alive);
    EXPECT_EQ(s->direction, c.direction);
  }
}

TEST_F(ProgramTiming, WeavingEnemyShrinksOnTheLeftTurnsAndGrowsBackOnTheRight) {
  Sprite* s = run(new Sprite(120, 160, 2, 90, 0, 0), 43);
  ASSERT_TRUE(stepTo(1));
  EXPECT_EQ(s->growW, 2);
  // The growth changes sign one frame after the heading settles: program 43 reaches 300 at frame
  // 30 and is back at 90 by frame 80.
  ASSERT_TRUE(stepTo(31));
  EXPECT_EQ(s->growW, -3);
  ASSERT_TRUE(stepTo(81));
  EXPECT_EQ(s->growW, 2);
  EXPECT_EQ(s->speed, 2);
}

TEST_F(ProgramTiming, PulsingEnemySlowsAndSpeedsUpFourTimesThenGoes) {
  Sprite* s = run(new Sprite(120, 160, 6, 90, 0, 0), 44);
  ASSERT_TRUE(stepTo(1));
  EXPECT_EQ(s->growW, 2);
  // 4 * 12 = 48 frames after frame 1 the speed is down from 6 to 2, and 4 * 20 = 80 frames later,
  // at 129, it is back at 6. One round is therefore 128 frames, and four end at 513.
  ASSERT_TRUE(stepTo(49));
  EXPECT_EQ(s->speed, 2) << "four steps down, 12 frames apart";
  EXPECT_EQ(s->growW, -2);
  ASSERT_TRUE(stepTo(129));
  EXPECT_EQ(s->speed, 6) << "four steps up, 20 frames apart";
  EXPECT_EQ(s->growW, 2);
  EXPECT_EQ(goneBy(600), 1 + 4 * 128) << "four rounds of 128 frames";
}

TEST_F(ProgramTiming, HomingEnemyHomesForNinetyFramesFaster) {
  Sprite* s = run(new Sprite(120, 160, 8, 90, 0, 0), 47);
  ASSERT_TRUE(stepTo(40));
  EXPECT_EQ(s->state, 0);
  // The changes at frames 41, 101 and 131 follow waits of 40, 60 and 30 frames, the same numbers
  // that stand in the word list of program 47 above. State 5 thus lasts 90 frames, and the speed
  // rises by one after 60 of them and again at the end.
  ASSERT_TRUE(stepTo(41));
  EXPECT_EQ(s->state, 5);
  ASSERT_TRUE(stepTo(100));
  EXPECT_EQ(s->speed, 8);
  ASSERT_TRUE(stepTo(101));
  EXPECT_EQ(s->speed, 9);
  ASSERT_TRUE(stepTo(131));
  EXPECT_EQ(s->speed, 10);
  EXPECT_EQ(s->state, 0);
}

TEST_F(ProgramTiming, SecondFormEntersUntouchableThenBrakesFromEight) {
  Sprite* s = run(new Sprite(120, -100, 0, 270, 0, 0), 55);
  // Set by hand before the first step, so the 0 expected at frame 320 and the return to Air at 321
  // must both come from the program.
  s->collisionLayer = CollisionLayer::Air;
  ASSERT_TRUE(stepTo(320));
  EXPECT_EQ(s->collisionLayer, 0);
  ASSERT_TRUE(stepTo(321));
  EXPECT_EQ(s->collisionLayer, CollisionLayer::Air);
  EXPECT_EQ(s->direction, 90);
  EXPECT_EQ(s->speed, 8);
  // The speed drops from 8 to 0 within 80 frames of the entry's end at 321.
  ASSERT_TRUE(stepTo(401));
  EXPECT_EQ(s->speed, 0);
}

}  // namespace
