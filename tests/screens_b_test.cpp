// The screens between and after stages on the headless machine: the stage
// result, game over, the ending with its staff roll and the name entry with
// its ScoreRow. Each saves a picture (screen-*.png in the test output folder).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/font.h"
#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sprites/soft_keyboard.h"
#include "engine/sprites/text_sprite.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "game/content/catalogue.h"
#include "game/content/loader.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "screens/ending_scene.h"
#include "screens/game_over_scene.h"
#include "screens/name_entry_scene.h"
#include "game/records.h"
#include "screens/high_score_scene.h"
#include "screens/replay_list_scene.h"
#include "screens/stage_result_scene.h"
#include "screens/title_scene.h"
#include "tests/support/game_start.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;

namespace {

// A screen of the test's own, for the transitions that start from it.
class PlainScene : public Scene {
 public:
  void draw() override { renderTarget->fill(0x0010); }
};

class EndScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing_support::freshMachine("screens-b-pictures");
    testing_support::startedGame();
  }

  void SetUp() override {
    testing_support::freshMachine("screens-b");
    testing_support::openGameWindow(app);
    topTenEasy = topTenNormal = topTenHard = HighScoreTable{};
    scoreCounter = 0;
    stageIndex = 0;
    replaying = 0;
    hitsTaken = stageBonus = chainBonus = 0;
    difficulty = difficultySetting = 1;
    newRank = 0;
    pendingScene = nullptr;
  }
  void TearDown() override {
    while (transitionRunning) currentScene->tick();
    if (currentScene) currentScene->leave();
    currentScene = nullptr;
    testing_support::closeGameWindow();
  }

  void frames(int n) { testing_support::runFrames(app, n); }
  // A key press: the event comes with the release, one frame later.
  void press(uint16_t vk) {
    hl::keyDown(vk);
    frames(1);
    hl::keyUp(vk);
    frames(1);
  }
  void tap(int x, int y) {
    hl::stylusDown(static_cast<int16_t>(x), static_cast<int16_t>(y));
    frames(1);
    hl::stylusUp();
    frames(1);
  }
  // Runs frames until the transition under way has handed over.
  void finishTransition() {
    for (int i = 0; i < 100 && transitionRunning; ++i) frames(1);
    ASSERT_EQ(transitionRunning, nullptr);
  }
  static void save(const std::string& name) {
    EXPECT_TRUE(hl::savePng(testing_support::outputDir() / ("screen-" + name + ".png"), renderTarget->pixels, 240, 320));
  }
  // The game as it stands when a stage has just been won.
  static void playStage() {
    setScene(GameScene::instance()->newPlayer());
  }

  GameApp& app = testing_support::startedGame();
};

// ---- stage result ---------------------------------------------------------------------

TEST_F(EndScreens, ResultSumsAreFrozenWhenTheTransitionEndsAndBecomeTheScore) {
  struct Case {
    uint16_t score, hits, bonus, chain;
    uint16_t extra, total;
  } cases[] = {
      {1234, 0, 300, 45, 1000, 2579},  // no hit: 10,000 points
      {1234, 3, 300, 45, 700, 2279},
      {1234, 9, 0, 0, 100, 1334},
      {1234, 10, 0, 0, 0, 1234},      // ten hits or more: nothing
      {1234, 400, 0, 0, 0, 1234},
      {65000, 0, 500, 100, 1000, 1064},  // the score wraps at 16 bits
  };
  StageResultScene* result = StageResultScene::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "hits " << c.hits << " score " << c.score);
    stageIndex = 2;
    playStage();
    scoreCounter = c.score;
    hitsTaken = c.hits;
    stageBonus = c.bonus;
    chainBonus = c.chain;
    enterScene(TransitionScene::start(GameScene::instance(), result, 38));
    finishTransition();
    ASSERT_EQ(currentScene, result);
    EXPECT_EQ(result->enemyPoints, c.score);
    EXPECT_EQ(result->extraPoints, c.extra);
    EXPECT_EQ(result->bonusPoints, c.bonus);
    EXPECT_EQ(result->chainPoints, c.chain);
    EXPECT_EQ(result->totalPoints, c.total);
    frames(1);
    EXPECT_EQ(scoreCounter, c.total);
    // Counters that move afterwards change nothing shown.
    hitsTaken = 0;
    stageBonus = 999;
    scoreCounter = 7;
    frames(1);
    EXPECT_EQ(result->totalPoints, c.total);
    EXPECT_EQ(scoreCounter, c.total);
    setScene(GameScene::instance());
  }
}

TEST_F(EndScreens, ResultGoesOnFromFrame100ToTheNextStage) {
  stageIndex = 2;
  scoreCounter = 4321;
  playStage();
  StageResultScene* result = StageResultScene::instance();
  enterScene(TransitionScene::start(GameScene::instance(), result, 38));
  finishTransition();
  ASSERT_NE(stagePicture, nullptr);
  EXPECT_EQ(stagePicture, getImageSet(92)->frame(2));
  while (result->time < 90) frames(1);
  press(keyA);
  tap(120, 160);
  EXPECT_EQ(currentScene, result);  // too early
  while (result->time < 130) frames(1);
  save("result");
  // The rows have settled: the TOTAL bar is drawn in fill style 4 with text over it.
  EXPECT_NE(renderTarget->pixel(2, 262), 1);
  tap(30, 30);
  ASSERT_EQ(currentScene, TransitionScene::instance());
  EXPECT_EQ(stageIndex, 3);
  EXPECT_EQ(TransitionScene::target(), GameScene::instance());
  EXPECT_EQ(transitionType, stageEntryTransitions[3]);
  finishTransition();
  EXPECT_EQ(currentScene, GameScene::instance());
  EXPECT_EQ(scoreCounter, 4321 + 1000);
}

TEST_F(EndScreens, ResultAfterTheSixthStageLeadsToTheEndingAndInAReplayToTheList) {
  StageResultScene* result = StageResultScene::instance();
  for (int watching = 0; watching < 2; ++watching) {
    SCOPED_TRACE(watching ? "replay" : "game");
    replaying = static_cast<uint8_t>(watching);
    stageIndex = 5;
    playStage();
    enterScene(TransitionScene::start(GameScene::instance(), result, 38));
    finishTransition();
    while (result->time < 100) frames(1);
    press(keyA);
    ASSERT_EQ(currentScene, TransitionScene::instance());
    if (watching) {
      EXPECT_EQ(TransitionScene::target(), ReplayScene::instance());
      EXPECT_EQ(stageIndex, 5);
    } else {
      EXPECT_EQ(TransitionScene::target(), EndingScene::instance());
      EXPECT_EQ(transitionType, 21);
      EXPECT_EQ(stageIndex, 6);
    }
    finishTransition();
    setScene(GameScene::instance());
  }
}

// ---- game over ------------------------------------------------------------------------

TEST_F(EndScreens, GameOverWaitsSixtyFramesThenGoesToTheTitleWhenTheScoreDoesNotRank) {
  playStage();
  // The ship beneath still fires here: with its stage's timeline stopped no
  // enemy comes, and the score stays 0.
  if (Sprite* timeline = GameScene::instance()->layer(0)) timeline->setScript(nullptr);
  GameOverScene* over = GameOverScene::instance();
  enterScene(over);
  std::set<uint16_t> colours;  // the shared font cycles, from wherever it stood
  while (over->time < 30) frames(1);
  press(keyA);  // ignored: too early
  EXPECT_EQ(currentScene, over);
  // Two texts: the title at 18, its echo at 92, each placed first.
  while (over->time < 100) {
    frames(1);
    colours.insert(getFont(12)->colour);
  }
  auto* echo = dynamic_cast<TextSprite*>(over->root->firstChild);
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(echo->x, 119);
  EXPECT_EQ(echo->font, getFont(13));
  auto* title = dynamic_cast<TextSprite*>(echo->next);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->x, 118);
  EXPECT_STREQ(title->text, "GAME OVER");
  EXPECT_GT(colours.size(), 1u);
  save("game-over");
  // Nothing ranks with a score of 0: the title comes by itself at frame 200.
  while (over->time < 199) frames(1);
  EXPECT_EQ(currentScene, over);
  frames(1);
  ASSERT_EQ(currentScene, TransitionScene::instance());
  EXPECT_EQ(TransitionScene::target(), TitleScene::instance());
  EXPECT_EQ(transitionType, 36);
  EXPECT_EQ(topTenNormal.rows[0].score, 0);
  finishTransition();
  EXPECT_EQ(currentScene, TitleScene::instance());
  EXPECT_EQ(over->root->firstChild, nullptr);  // left
}

TEST_F(EndScreens, GameOverEntersARankingScoreAndGoesToTheNameEntry) {
  topTenNormal.rows[0].score = 900;
  scoreCounter = 500;
  stageIndex = 3;
  playStage();
  GameOverScene* over = GameOverScene::instance();
  enterScene(over);
  while (over->time < 70) frames(1);
  hl::doubleTap(100, 100);
  frames(1);
  ASSERT_EQ(currentScene, TransitionScene::instance());
  EXPECT_EQ(TransitionScene::target(), NameEntryScene::instance());
  EXPECT_EQ(transitionType, 36);
  EXPECT_EQ(newRank, 1);
  EXPECT_EQ(topTenNormal.rows[1].score, 500);
  EXPECT_EQ(topTenNormal.rows[1].stage, 3);
}

TEST_F(EndScreens, GameOverInAReplayGoesBackToTheListWithoutARecord) {
  replaying = 1;
  scoreCounter = 500;
  playStage();
  GameOverScene* over = GameOverScene::instance();
  enterScene(over);
  while (over->time < 70) frames(1);
  press(keyA);
  ASSERT_EQ(currentScene, TransitionScene::instance());
  EXPECT_EQ(TransitionScene::target(), ReplayScene::instance());
  EXPECT_EQ(transitionType, 35);
  EXPECT_EQ(topTenNormal.rows[0].score, 0);
}

// ---- ending ---------------------------------------------------------------------------

TEST_F(EndScreens, EndingRollStopsAfter1402FramesAndOnlyThenTakesInput) {
  stageIndex = 6;
  scoreCounter = 3000;
  PlainScene before;
  setScene(&before);
  EndingScene* ending = EndingScene::instance();
  enterScene(TransitionScene::start(&before, ending, 21));
  finishTransition();
  ASSERT_EQ(currentScene, ending);
  // One line leaves the top after 141 one-pixel steps, one every second frame.
  while (ending->time < 282) {
    EXPECT_EQ(ending->firstLine, 0);
    frames(1);
  }
  EXPECT_EQ(ending->firstLine, 1);
  EXPECT_EQ(ending->scrollY, 199);
  save("ending-story");
  while (ending->firstLine != endingLastFirstLine && ending->time < 2000) frames(1);
  EXPECT_EQ(ending->time, 1402);
  EXPECT_EQ(ending->scrollY, 199);
  const uint16_t y = ending->scrollY;
  frames(10);
  EXPECT_EQ(ending->scrollY, y);  // stopped for good
  save("ending-roll");
  // The last picture stays in full colour.
  Surface* last = getImageSet(92)->frame(6);
  ASSERT_NE(last, nullptr);
  int same = 0;
  for (int x = 0; x < 240; x += 8) same += renderTarget->pixel(x, 50 + 40) == last->pixel(x, 40);
  EXPECT_GE(same, 25);

  tap(120, 250);
  ASSERT_EQ(currentScene, TransitionScene::instance());
  EXPECT_EQ(TransitionScene::target(), NameEntryScene::instance());
  EXPECT_EQ(transitionType, 36);
  EXPECT_EQ(topTenNormal.rows[0].score, 3000);
  EXPECT_EQ(topTenNormal.rows[0].stage, 6);  // a cleared game
}

TEST(EndingRoll, StaffLinesNameTheStaff) {
  struct Line {
    int index;
    const char* text;
  };
  static constexpr Line staff[] = {
      {15, "          *STAFF*"},         {16, "       music: talvery"},
      {17, "    graphics: talvery"},     {18, "      engine: orvandelis"},
      {19, " programming: orvandelis"},  {20, "     present: Brinmoor"},
      {21, ""},                          {22, "     *Special Thanks*"},
      {23, "            YOU!"},          {26, "          Brinmoor"},
      {31, "    SEE YOU NEXT BATTLE!"},
  };
  for (const Line& l : staff) EXPECT_STREQ(endingLines[l.index], l.text) << "line " << l.index;
}

TEST_F(EndScreens, HoldingKeyAScrollsTheRollFourPixelsEveryFrame) {
  EndingScene* ending = EndingScene::instance();
  setScene(ending);
  frames(3);
  EXPECT_EQ(ending->scrollY, 319);  // t 2 only
  hl::keyDown(keyA);
  frames(1);
  for (int i = 0; i < 5; ++i) {
    const uint16_t y = ending->scrollY;
    frames(1);
    EXPECT_EQ(ending->scrollY, y - 4);
  }
  hl::keyUp(keyA);
  // Released: one pixel every other frame again.
  frames(1);
  const uint16_t y = ending->scrollY;
  frames(4);
  EXPECT_EQ(ending->scrollY, y - 2);
}

TEST_F(EndScreens, EndingWithAScoreThatDoesNotRankGoesToTheTitle) {
  for (auto& r : topTenNormal.rows) r.score = 9000;
  scoreCounter = 10;
  EndingScene* ending = EndingScene::instance();
  setScene(ending);
  hl::keyDown(keyA);
  frames(100);
  tap(120, 250);  // ignored while the roll moves
  EXPECT_EQ(currentScene, ending);
  hl::keyDown(keyA);
  for (int i = 0; i < 400 && ending->firstLine != endingLastFirstLine; ++i) frames(1);
  hl::keyUp(keyA);
  ASSERT_EQ(ending->firstLine, endingLastFirstLine);
  frames(1);
  EXPECT_EQ(currentScene, ending);  // a key held through the roll is no press
  press(keyA);
  ASSERT_EQ(currentScene, TransitionScene::instance());
  EXPECT_EQ(TransitionScene::target(), TitleScene::instance());
}

// ---- name entry -----------------------------------------------------------------------

int keyIndex(char c) {
  for (int i = 0; i < SoftKeys::count; ++i)
    if (softKeyLayout[i].c == c) return i;
  return -1;
}

std::string storedName(int row) { return std::string(topTenNormal.rows[row].name, 4); }

TEST_F(EndScreens, NameEntryStoresTheTypedNameZeroPaddedAndFinishesOnKeyB) {
  scoreCounter = 800;
  stageIndex = 2;
  newRank = insertHighScore();
  ASSERT_EQ(newRank, 0);
  PlainScene before;
  setScene(&before);
  NameEntryScene* entry = NameEntryScene::instance();
  enterScene(TransitionScene::start(&before, entry, 36));
  finishTransition();
  ASSERT_EQ(currentScene, entry);
  SoftKeyboard* kb = entry->keyboard;
  ASSERT_NE(kb, nullptr);
  frames(30);
  ASSERT_EQ(kb->y, SoftKeys::restY);
  EXPECT_EQ(shownTable, 1);
  EXPECT_EQ(storedName(0), std::string(4, '\0'));  // nothing typed yet

  auto tapKey = [&](char c) {
    const int i = keyIndex(c);
    ASSERT_GE(i, 0) << c;
    tap(kb->x + softKeyLayout[i].x + 5, kb->y + softKeyLayout[i].y + 5);
  };
  tapKey('s');  // Shift is on: capitals
  EXPECT_EQ(storedName(0), std::string("S\0\0\0", 4));
  tapKey('k');
  // Phone keys: 2 2 within half a second gives A.
  press('2');
  press('2');
  EXPECT_EQ(std::string(kb->text), "SKA");
  EXPECT_EQ(storedName(0), std::string("SKA\0", 4));
  save("name-entry");
  // Deleting everything keeps the last name that was not empty.
  for (int i = 0; i < 3; ++i) tap(kb->x + softKeyLayout[SoftKeys::backspace].x + 5, kb->y + softKeyLayout[SoftKeys::backspace].y + 5);
  EXPECT_EQ(std::string(kb->text), "");
  EXPECT_EQ(storedName(0), std::string("S\0\0\0", 4));
  tapKey('z');
  EXPECT_EQ(storedName(0), std::string("Z\0\0\0", 4));
  EXPECT_EQ(currentScene, entry);

  press(keyB);
  ASSERT_EQ(currentScene, TransitionScene::instance());
  EXPECT_EQ(TransitionScene::target(), HighScoreScene::instance());
  EXPECT_EQ(transitionType, 34);
  EXPECT_EQ(std::string(kb->text), "Z");  // key B does not delete
  finishTransition();
  EXPECT_EQ(entry->keyboard, nullptr);
  EXPECT_EQ(storedName(0), std::string("Z\0\0\0", 4));
}

TEST_F(EndScreens, NameEntryFinishesOnTheKeyboardsOk) {
  scoreCounter = 800;
  newRank = insertHighScore();
  NameEntryScene* entry = NameEntryScene::instance();
  setScene(entry);
  frames(30);
  SoftKeyboard* kb = entry->keyboard;
  tap(kb->x + 210, kb->y + 40);  // OK
  ASSERT_EQ(currentScene, TransitionScene::instance());
  EXPECT_EQ(TransitionScene::target(), HighScoreScene::instance());
}

TEST_F(EndScreens, NameEntryTakesTypedLettersAsTapsOnTheirKeysButNotFromButtonA) {
  scoreCounter = 800;
  newRank = insertHighScore();
  NameEntryScene* entry = NameEntryScene::instance();
  setScene(entry);
  frames(30);
  SoftKeyboard* kb = entry->keyboard;
  hl::typeLetter('q');
  frames(1);
  EXPECT_STREQ(kb->text, "Q") << "Shift is on";
  tap(kb->x + 6 + 2, kb->y + 67 + 2);  // Shift off
  hl::typeLetter('w');
  frames(1);
  EXPECT_STREQ(kb->text, "Qw");
  EXPECT_EQ(storedName(0), std::string("Qw\0\0", 4));
}

// A key that KEY SET made button A or B finishes the entry and types nothing,
// a letter as much as a phone digit.
TEST_F(EndScreens, NameEntryFinishesOnAKeyBoundToAOrBAndTypesNothingWithIt) {
  const auto savedA = keyA, savedB = keyB;
  struct Case {
    const char* name;
    uint8_t* button;
    uint16_t key;
    char letter;  // what the desktop reports typed with it
  };
  for (const Case& c : {Case{"letter as A", &keyA, 'E', 'e'}, Case{"letter as B", &keyB, 'E', 'e'},
                        Case{"digit as A", &keyA, '5', 0}, Case{"digit as B", &keyB, '5', 0}}) {
    SCOPED_TRACE(c.name);
    topTenNormal = HighScoreTable{};
    scoreCounter = 800;
    newRank = insertHighScore();
    NameEntryScene* entry = NameEntryScene::instance();
    setScene(entry);
    frames(30);
    SoftKeyboard* kb = entry->keyboard;
    hl::typeLetter('q');
    frames(1);
    ASSERT_STREQ(kb->text, "Q");
    *c.button = c.key;
    hl::keyDown(c.key);
    if (c.letter) hl::typeLetter(c.letter);
    frames(1);
    hl::keyUp(c.key);
    frames(1);
    keyA = savedA;
    keyB = savedB;
    EXPECT_STREQ(kb->text, "Q");
    EXPECT_EQ(storedName(0), std::string("Q\0\0\0", 4));
    ASSERT_EQ(currentScene, TransitionScene::instance());
    EXPECT_EQ(TransitionScene::target(), HighScoreScene::instance());
    while (transitionRunning) currentScene->tick();
    currentScene->leave();
    currentScene = nullptr;
  }
}

// ---- the frame from which each screen takes keys -------------------------------------

// A press is a key going down on one frame and up on the next. A screen that
// looks at no key before its first frame of input never sees a key go down
// before it, so its release is no press (on GAME OVER, the result, the
// ending and the name entry); the high scores look at keys from the start
// and refuse only a change, so there the frame of the release counts.
TEST_F(EndScreens, EachScreenTakesKeysFromItsFirstFrameOfInputAndNotOneBefore) {
  PlainScene before;
  auto viaTransition = [&](Scene* s, int32_t effect) {
    setScene(&before);
    enterScene(TransitionScene::start(&before, s, effect));
  };
  auto timeOf = [](Scene* s) { return [s] { return static_cast<int>(s->time); }; };
  struct Screen {
    const char* name;
    Scene* scene;
    std::function<void()> open;
    // The frames counted from the open, by which the screen's first frame of
    // input is given: its scene time, or for the name entry the frames after
    // the transition into it (which takes 20).
    std::function<int()> frame;
    int firstFrame;
    bool releaseCounts;
    uint16_t key;
    // What the key does once taken.
    std::function<bool()> acted;
  };
  GameOverScene* over = GameOverScene::instance();
  StageResultScene* result = StageResultScene::instance();
  EndingScene* ending = EndingScene::instance();
  NameEntryScene* entry = NameEntryScene::instance();
  HighScoreScene* scores = HighScoreScene::instance();
  auto left = [](Scene* s) {
    return [s] { return currentScene != s && !(transitionRunning && TransitionScene::target() == s); };
  };
  int entryFrames = 0;
  const Screen screens[] = {
      // After frame 60.
      {"GAME OVER", over, [&] { playStage(); enterScene(over); }, timeOf(over), 61, false, keyA, left(over)},
      // From scene time 100, counted from the transition into it.
      {"stage result", result,
       [&] {
         playStage();
         enterScene(TransitionScene::start(GameScene::instance(), result, 38));
       },
       timeOf(result), 100, false, keyA, left(result)},
      {"stage result, a tap", result,
       [&] {
         playStage();
         enterScene(TransitionScene::start(GameScene::instance(), result, 38));
       },
       timeOf(result), 100, false, VK::LButton, left(result)},
      // Once the roll has stopped: 1402 frames without input, so from the next.
      {"ending", ending, [&] { setScene(ending); }, timeOf(ending), 1402 + 1, false, keyA, left(ending)},
      // From its first frame.
      {"name entry", entry,
       [&] {
         scoreCounter = 800;
         newRank = insertHighScore();
         entryFrames = 0;
         viaTransition(entry, 36);
       },
       [&] { return entryFrames - 20; }, 1, false, keyA, left(entry)},
      // A change from frame 51.
      {"high scores", scores, [&] { setScene(scores); }, timeOf(scores), 51, true, VK::Down,
       [] { return highScorePage == 1; }},
  };
  for (const Screen& sc : screens) {
    for (const int offset : {-1, 0}) {
      SCOPED_TRACE(::testing::Message() << sc.name << ": pressed on frame " << sc.firstFrame + offset
                                        << (sc.releaseCounts ? " (released)" : " (down)"));
      sc.open();
      auto frame = [&] {
        frames(1);
        ++entryFrames;
      };
      // The frame of the press's release, or of its going down, comes next.
      const int pressAt = sc.firstFrame + offset - (sc.releaseCounts ? 1 : 0);
      while (sc.frame() < pressAt - 1 && !sc.acted()) frame();
      ASSERT_EQ(sc.frame(), pressAt - 1);
      ASSERT_FALSE(sc.acted()) << "before the press";
      if (sc.scene == entry) {
        ASSERT_EQ(currentScene == entry, offset == 0) << "the transition is over";
      }
      if (sc.key == VK::LButton) {
        hl::stylusDown(120, 160);
        frame();
        hl::stylusUp();
      } else {
        hl::keyDown(sc.key);
        frame();
        hl::keyUp(sc.key);
      }
      frame();
      frames(3);
      EXPECT_EQ(sc.acted(), offset == 0);
      TearDown();
      SetUp();
    }
  }
}

// ---- ScoreRow -------------------------------------------------------------------------

class ScoreRowDraw : public EndScreens {
 protected:
  // Draws the row, then `text` in `font` at (x, y) over it: the pictures match
  // exactly when the row drew that text there last.
  bool drawsText(ScoreRow& row, int x, int y, const char* text, uint16_t font) {
    renderTarget->fill(0);
    row.draw();
    std::vector<uint16_t> a(renderTarget->pixels, renderTarget->pixels + 240 * 320);
    renderTarget->drawText(static_cast<int16_t>(x), static_cast<int16_t>(y), text, *getFont(font));
    return std::equal(a.begin(), a.end(), renderTarget->pixels);
  }
  static HighScoreRecord record(const char* name, uint8_t stage) {
    HighScoreRecord r{};
    r.score = 1234;
    r.stage = stage;
    r.shipType = 1;
    std::memcpy(r.name, name, std::strlen(name) < 4 ? std::strlen(name) : 4);
    std::memcpy(r.startTime, "261218203000", 13);
    return r;
  }
};

TEST_F(ScoreRowDraw, StageRankAndNameAreWhereTheyBelong) {
  shownTable = 1;
  topTenNormal.rows[0] = record("AB", 6);
  topTenNormal.rows[9] = record("ABCD", 5);
  ScoreRow first(120, 130, 0, 1);
  ScoreRow tenth(120, 130, 9, 1);
  EXPECT_EQ(first.rank, 1);
  EXPECT_EQ(tenth.rank, 10);
  // A cleared game shows 6 in font 6, a game lost in the sixth stage 6 in font 7.
  EXPECT_TRUE(drawsText(first, 178, 112, "6", 6));
  EXPECT_FALSE(drawsText(first, 178, 112, "6", 7));
  EXPECT_TRUE(drawsText(tenth, 178, 112, "6", 7));
  EXPECT_FALSE(drawsText(tenth, 178, 112, "6", 6));
  // A two-character name starts 13 pixels right of a four-character one.
  EXPECT_TRUE(drawsText(first, 101 + 13, 127, "AB", 5));
  EXPECT_FALSE(drawsText(first, 101, 127, "AB", 5));
  EXPECT_TRUE(drawsText(tenth, 101, 127, "ABCD", 5));
  // Every rank reads "th"; the date is the first six characters.
  EXPECT_TRUE(drawsText(first, 44, 125, "th", 0));
  EXPECT_TRUE(drawsText(tenth, 159, 130, "261218", 11));
  EXPECT_TRUE(drawsText(tenth, 102, 112, "012340", 11));
  save("score-rows");
  // Bytes from the file: an icon frame that does not exist, four name bytes
  // and a date with no terminator, a stage past the last.
  HighScoreRecord& bad = topTenNormal.rows[4];
  std::memset(&bad, '9', sizeof bad);
  bad.shipType = 250;
  std::memcpy(bad.name, "WXYZ", 4);
  bad.stage = 200;
  ScoreRow odd(120, 130, 4, 1);
  EXPECT_TRUE(drawsText(odd, 101, 127, "WXYZ", 5));
  EXPECT_TRUE(drawsText(odd, 178, 112, "201", 7));
  // Hidden rows draw only the overlay.
  tenth.state = SpriteState::Hidden;
  tenth.growW = 0;
  renderTarget->fill(0);
  tenth.draw();
  EXPECT_EQ(renderTarget->pixel(120, 130), 0);
  tenth.growW = 248;
  tenth.draw();
  EXPECT_NE(renderTarget->pixel(120, 130), 0);
  EXPECT_EQ(renderTarget->pixel(20, 130), 0);  // outside the panel
}

TEST_F(ScoreRowDraw, PageFlipMovesToTheOtherFiveAndARecopyLandsOnTheFirst) {
  shownTable = 1;
  for (int i = 0; i < 10; ++i) topTenNormal.rows[i].score = static_cast<uint16_t>(1000 - i);
  ScoreRow row(120, 130, 2, 0);
  struct Case {
    uint16_t from;
    uint8_t recopy;
    uint16_t to;
  } cases[] = {{3, 0, 8}, {8, 0, 3}, {3, 1, 3}, {8, 1, 3}, {5, 0, 10}, {10, 1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " recopy " << int(c.recopy));
    row.rank = c.from;
    row.recopy = c.recopy;
    row.play(ScoreRowScript::PageFlip);
    for (int f = 0; f < 9; ++f) {
      row.update();
      EXPECT_EQ(row.rank, c.from);
    }
    EXPECT_EQ(row.growW, 248);
    row.update();  // the flip, under the full overlay
    EXPECT_EQ(row.rank, c.to);
    EXPECT_EQ(row.recopy, 0);
    EXPECT_EQ(row.record.score, 1000 - (c.to - 1));
    for (int f = 0; f < 10; ++f) row.update();
    EXPECT_EQ(row.growW, 0);
  }
  // Fading in: hidden while the overlay rises, shown while it falls.
  row.play(ScoreRowScript::FadeIn);
  for (int f = 0; f < 8; ++f) {
    row.update();
    EXPECT_EQ(row.state, SpriteState::Hidden);
  }
  EXPECT_EQ(row.growW, 248);
  for (int f = 0; f < 9; ++f) row.update();
  EXPECT_EQ(row.state, 0);
  EXPECT_EQ(row.growW, 0);
}

}  // namespace
