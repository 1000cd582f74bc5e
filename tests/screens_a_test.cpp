// The menu screens driven frame by frame with injected keys and taps: the
// title menu, mode select, options, pause and high scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/sprites/backgrounds.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "game/content/catalogue.h"
#include "game/content/loader.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "screens/high_score_scene.h"
#include "screens/mode_select_scene.h"
#include "screens/options_scene.h"
#include "screens/pause_scene.h"
#include "game/records.h"
#include "game/player.h"
#include "game/scouts.h"
#include "screens/name_entry_scene.h"
#include "screens/replay_list_scene.h"
#include "screens/replay_pause_scene.h"
#include "screens/title_scene.h"
#include "tests/support/game_start.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;

namespace {

// Sounds started since the last call, in order (effects only), and the music
// slots that are playing (not fading out).
std::vector<int> takeSounds() {
  std::vector<int> out;
  for (Voice& v : voices) {
    if (!v.active.load() || v.repeats.load() == musicRepeats) continue;
    out.push_back(v.slot.load());
    v.active.store(0);
  }
  return out;
}

std::vector<int> playingMusic() {
  std::vector<int> out;
  for (Voice& v : voices)
    if (v.active.load() && v.repeats.load() == musicRepeats && v.fadeIn.load()) out.push_back(v.slot.load());
  return out;
}

class MenuScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing_support::freshMachine("screens-a-assets");
    testing_support::startedGame();
  }

  void SetUp() override {
    testing_support::freshMachine("screens-a");
    screen.create(240, 320);
    savedTarget = renderTarget;
    renderTarget = &screen;
    // Every slot plays something, so each sound a screen starts is seen.
    static const uint8_t silence[64] = {};
    for (SoundSlot& s : soundSlots) {
      if (s.start) continue;
      s.format.formatTag = waveFormatPcm;
      s.format.channels = 1;
      s.format.samplesPerSec = 22050;
      s.format.bitsPerSample = 8;
      s.start = silence;
      s.end = silence + sizeof silence;
    }
    for (Voice& v : voices) v.active.store(0);
    // The screens are singletons: start each test from empty ones.
    for (Scene* s : std::initializer_list<Scene*>{TitleScene::instance(), ModeSelectScene::instance(),
                                                  OptionScene::instance(), PauseScene::instance(),
                                                  HighScoreScene::instance()})
      s->reset();
    titleIntroCounter = titleIntroFrames;
    titleSelectedItem = 0;
    std::fill(std::begin(titleHighlightWidths), std::end(titleHighlightWidths), 0);
    titleBounce = 120;
    titleBounceDown = 1;
    ModeSelectScene::instance()->selectedRow = 0;
    std::fill(std::begin(modeSelectHighlightWidths), std::end(modeSelectHighlightWidths), 0);
    optionState = OptionState{};
    pauseSelectedItem = 0;
    std::fill(std::begin(pauseHighlightWidths), std::end(pauseHighlightWidths), 0);
    pausePulse = 120;
    pausePulseDown = 1;
    shipTypeSetting = 1;
    recording = replaying = 0;
    difficulty = 1;
    pendingScene = nullptr;
  }

  // Not in TearDown: a test may tear down half way and go on drawing.
  ~MenuScreens() override {
    if (renderTarget == &screen) renderTarget = savedTarget;
  }

  void TearDown() override {
    if (currentScene && currentScene == TransitionScene::instance()) {
      if (transitionTarget) transitionTarget->leave();
      currentScene->leave();
    } else if (currentScene) {
      currentScene->leave();
    }
    currentScene = nullptr;
    for (Voice& v : voices) v.active.store(0);
  }

  // One frame as the shell runs it: the frame's events, then the scene's tick.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      hl::advanceClock(27);
      drain();
      if (currentScene) currentScene->tick();
      lastKeyCode = 0;
      if (afterFrame) afterFrame();
    }
    drain();
  }
  void drain() {
    platform::Event e;
    while (platform::waitEvent(e)) {
      if (e.type == platform::EventType::KeyDown) lastKeyCode = e.key;
      if (e.type == platform::EventType::Quit) quit = true;
    }
  }
  // A key pressed and let go: the press is seen on release.
  void press(uint16_t vk) {
    hl::keyDown(vk);
    step();
    hl::keyUp(vk);
    step();
  }
  void tap(int16_t x, int16_t y) {
    hl::stylusDown(x, y);
    step();
    hl::stylusUp();
    step();
  }
  void show(Scene* s) {
    currentScene = nullptr;
    enterScene(s);
    takeSounds();
  }
  bool changingTo(Scene* s, int32_t effect = -1) const {
    if (currentScene != TransitionScene::instance() || TransitionScene::target() != s) return false;
    return effect < 0 || transitionType == effect;
  }

  bool quit = false;
  Surface screen;
  Surface* savedTarget = nullptr;
  // Looks at the screen after every frame, when set.
  std::function<void()> afterFrame;
};

// ---- title -------------------------------------------------------------------

TEST_F(MenuScreens, TitleIntroPlaysOnceAndTakesNoInputUntilItEnds) {
  titleIntroCounter = 0;
  show(TitleScene::instance());
  EXPECT_NE(dynamic_cast<BackgroundFill*>(TitleScene::instance()->layers.get(0)), nullptr);
  EXPECT_TRUE(playingMusic().empty());
  std::vector<int> sounds;
  int fireAt = 0;
  for (int f = 1; f <= 126; ++f) {
    step();
    auto s = takeSounds();
    if (!s.empty()) {
      EXPECT_EQ(titleIntroCounter, 30);
    }
    sounds.insert(sounds.end(), s.begin(), s.end());
    if (!fireAt && dynamic_cast<FireEffect*>(TitleScene::instance()->layers.get(1))) fireAt = titleIntroCounter;
  }
  EXPECT_EQ(sounds, std::vector<int>{10});
  EXPECT_EQ(fireAt, 120);
  EXPECT_EQ(playingMusic(), std::vector<int>{0});
  // Held through the last intro frames: the release is not seen.
  hl::keyDown(VK::Down);
  step(2);
  EXPECT_EQ(titleIntroCounter, 128);
  hl::keyUp(VK::Down);
  step();
  EXPECT_EQ(titleIntroCounter, 129);
  EXPECT_EQ(titleSelectedItem, 0);
  // The counter stopped at 129 in that update; the next frame reads input.
  hl::keyDown(VK::Down);
  step();
  hl::keyUp(VK::Down);
  step();
  EXPECT_EQ(titleSelectedItem, 1);
  EXPECT_EQ(titleIntroCounter, 129);

  // A later visit starts with the flame and the music at once.
  TitleScene::instance()->leave();
  for (Voice& v : voices) v.active.store(0);
  show(TitleScene::instance());
  EXPECT_NE(dynamic_cast<FireEffect*>(TitleScene::instance()->layers.get(0)), nullptr);
  EXPECT_EQ(playingMusic(), std::vector<int>{0});
}

TEST_F(MenuScreens, TitleSelectionWrapsAndTheHighlightFollowsIt) {
  show(TitleScene::instance());
  step(20);
  EXPECT_EQ(titleHighlightWidths[0], 120);
  press(VK::Up);
  EXPECT_EQ(titleSelectedItem, 4);
  EXPECT_EQ(takeSounds(), std::vector<int>{4});
  // The press is seen in the second frame; 15 steps of 8 bring QUIT to 120.
  step(13);
  EXPECT_EQ(titleHighlightWidths[4], 112);
  step();
  EXPECT_EQ(titleHighlightWidths[4], 120);
  EXPECT_EQ(titleHighlightWidths[0], 0);
  step(5);
  EXPECT_EQ(titleHighlightWidths[4], 120);
  press(VK::Down);
  EXPECT_EQ(titleSelectedItem, 0);

  // The bright column swings between 56 and 184.
  int lo = 1000, hi = -1000;
  for (int f = 0; f < 100; ++f) {
    step();
    lo = std::min<int>(lo, titleBounce);
    hi = std::max<int>(hi, titleBounce);
  }
  EXPECT_EQ(lo, 56);
  EXPECT_EQ(hi, 184);
}

TEST_F(MenuScreens, TitleTapsAndKeyAActivateItems) {
  Application app;  // QUIT goes through the application
  show(TitleScene::instance());
  step(3);
  tap(20, 140);
  EXPECT_EQ(currentScene, TitleScene::instance());
  EXPECT_TRUE(takeSounds().empty());
  tap(100, 210);
  EXPECT_EQ(titleSelectedItem, 4);
  EXPECT_EQ(takeSounds(), std::vector<int>{3});
  EXPECT_TRUE(quit);

  struct Case {
    int16_t y;
    Scene* target;
  };
  const Case cases[] = {{135, ModeSelectScene::instance()},
                        {175, OptionScene::instance()},
                        {195, HighScoreScene::instance()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    TearDown();
    show(TitleScene::instance());
    recording = 1;
    tap(100, c.y);
    EXPECT_TRUE(changingTo(c.target));
    EXPECT_EQ(takeSounds(), std::vector<int>{3});
  }
  EXPECT_EQ(recording, 1);  // only NEW GAME clears it
  TearDown();
  show(TitleScene::instance());
  titleSelectedItem = 0;
  recording = 1;
  press(keyA);
  EXPECT_TRUE(changingTo(ModeSelectScene::instance()));
  EXPECT_EQ(recording, 0);

  // REPLAY goes to the replay list.
  TearDown();
  show(TitleScene::instance());
  tap(100, 155);
  EXPECT_TRUE(changingTo(ReplayScene::instance()));
}

TEST_F(MenuScreens, TitleDrawsTheIntroThenTheMenu) {
  titleIntroCounter = 0;
  show(TitleScene::instance());
  const uint16_t* px = renderTarget->pixels;
  step();
  // The dark fill around the first, still faint story picture.
  EXPECT_EQ(px[10 * 240 + 10], 1);
  step(83);  // c 84: the white veil over the coloured picture
  EXPECT_GT(px[150 * 240 + 120] & 0x001F, 12);
  step(45);  // c 129: the menu box
  ASSERT_EQ(titleIntroCounter, 129);
  bool bracketWhite = false;
  for (int x = 33; x < 53; ++x) bracketWhite |= px[113 * 240 + x] == 0xFFFF;
  EXPECT_TRUE(bracketWhite);
  hl::savePng(testing_support::outputDir() / "title-menu.png", px, 240, 320);
}

// ---- mode select ------------------------------------------------------------------

// The two preview ships of the mode select screen, the real ones (null when missing).
PlayerShip* preview(int n) { return dynamic_cast<PlayerShip*>(ModeSelectScene::instance()->layers.get(12 + n)); }

TEST_F(MenuScreens, ModeSelectStartsTheChosenGame) {
  stageIndex = 3;
  scoreCounter = 500;
  replaying = 1;
  difficultySetting = 0;
  show(ModeSelectScene::instance());
  EXPECT_EQ(stageIndex, 0);
  EXPECT_EQ(scoreCounter, 0);
  EXPECT_EQ(replaying, 0);
  EXPECT_EQ(playingMusic(), std::vector<int>{11});
  ASSERT_NE(preview(0), nullptr);
  ASSERT_NE(preview(1), nullptr);
  for (int n : {0, 1}) {
    SCOPED_TRACE(n);
    PlayerShip* ship = preview(n);
    EXPECT_EQ(ship->x, n == 0 ? 51 : 131);
    EXPECT_EQ(ship->y, 240);
    EXPECT_EQ(ship->speed, 0);
    EXPECT_EQ(ship->power, maxPower);
    EXPECT_EQ(ship->weaponKind, n);
    ASSERT_NE(ship->leftScout, nullptr);
    ASSERT_NE(ship->rightScout, nullptr);
    EXPECT_EQ(ship->leftScout->weaponKind, n);
    EXPECT_EQ(ship->rightScout->weaponKind, n);
  }
  // The first visit selects TYPE-A whatever was saved.
  EXPECT_EQ(shipTypeSetting, 0);
  EXPECT_EQ(preview(0)->shipType, 0);
  EXPECT_EQ(preview(1)->shipType, 0);

  step(2);
  press(VK::Left);  // at EASY: the sound, no change
  EXPECT_EQ(difficultySetting, 0);
  EXPECT_EQ(takeSounds(), std::vector<int>{4});
  press(VK::Right);
  press(VK::Right);
  press(VK::Right);
  EXPECT_EQ(difficultySetting, 2);
  tap(80, 280);
  EXPECT_EQ(difficultySetting, 1);
  takeSounds();

  tap(70, 300);
  EXPECT_EQ(recording, 0);
  EXPECT_TRUE(takeSounds().empty());
  tap(120, 300);
  EXPECT_EQ(recording, 1);
  press(keyC);
  EXPECT_EQ(recording, 0);
  press(keyD);
  EXPECT_EQ(recording, 1);
  EXPECT_EQ(takeSounds(), (std::vector<int>{3, 3, 3}));

  tap(200, 200);  // TYPE-C
  EXPECT_EQ(shipTypeSetting, 2);
  EXPECT_EQ(preview(0)->shipType, 2);
  EXPECT_EQ(preview(1)->shipType, 2);
  press(VK::Down);
  EXPECT_EQ(ModeSelectScene::instance()->selectedRow, 3);
  press(VK::Down);
  EXPECT_EQ(ModeSelectScene::instance()->selectedRow, 0);
  press(VK::Up);
  EXPECT_EQ(ModeSelectScene::instance()->selectedRow, 3);
  // The random row shows a new type every other frame and START takes the one shown.
  std::vector<int> shown;
  for (int f = 0; f < 6; ++f) {
    step();
    shown.push_back(shipTypeSetting);
    EXPECT_EQ(shipTypeSetting, (ModeSelectScene::instance()->time / 2) % 3);
  }
  EXPECT_EQ(std::set<int>(shown.begin(), shown.end()).size(), 3u);
  EXPECT_EQ(preview(0)->shipType, shipTypeSetting);
  EXPECT_EQ(preview(1)->shipType, shipTypeSetting);
  takeSounds();
  hl::keyDown(keyA);
  step();
  const uint8_t shownType = shipTypeSetting;
  hl::keyUp(keyA);
  step();
  EXPECT_EQ(takeSounds(), std::vector<int>{21});
  EXPECT_EQ(difficulty, 1);
  EXPECT_EQ(recording, 1);
  EXPECT_EQ(shipTypeSetting, shownType);
  EXPECT_TRUE(changingTo(GameScene::instance(), 35));
  // The outgoing screen is still drawn by the transition; the type stays the
  // one the game started with (the records take it from the setting).
  for (int f = 0; f < 10; ++f) {
    step();
    EXPECT_EQ(shipTypeSetting, shownType);
  }
}

TEST_F(MenuScreens, ModeSelectGoesBackByKeyOrTap) {
  show(ModeSelectScene::instance());
  step(2);
  press(keyB);
  EXPECT_TRUE(changingTo(TitleScene::instance()));
  TearDown();
  show(ModeSelectScene::instance());
  tap(30, 300);
  EXPECT_TRUE(changingTo(TitleScene::instance()));
  EXPECT_EQ(takeSounds(), std::vector<int>{3});
}

// ---- options -----------------------------------------------------------------------

TEST_F(MenuScreens, OptionKeySetSwapsCodesAndCapturesAnyKey) {
  show(OptionScene::instance());
  ASSERT_EQ(keyA, 0x0D);
  press(keyA);  // edit KEY SET, sub-item A
  ASSERT_TRUE(optionState.optionEditing);
  press(VK::Down);  // B
  EXPECT_EQ(optionState.optionSubItem, 1);
  takeSounds();
  // B takes D's code; D gets B's old one.
  const uint8_t oldB = keyB, oldD = keyD;
  press(oldD);
  EXPECT_EQ(keyB, oldD);
  EXPECT_EQ(keyD, oldB);
  EXPECT_EQ(takeSounds(), std::vector<int>{3});
  // The code it already has: the sound, nothing else.
  const uint8_t a = keyA, b = keyB, c = keyC, d = keyD;
  press(keyB);
  EXPECT_EQ(takeSounds(), std::vector<int>{3});
  EXPECT_EQ((std::vector<int>{keyA, keyB, keyC, keyD}), (std::vector<int>{a, b, c, d}));
  // Enter (key A's code) is captured, not taken as leaving: A and B swap.
  press(VK::Return);
  EXPECT_EQ(keyB, 0x0D);
  EXPECT_EQ(keyA, b);
  EXPECT_TRUE(optionState.optionEditing);
  // The arrows cannot be assigned, and moving past D ends editing.
  press(VK::Right);
  press(VK::Right);
  EXPECT_EQ(optionState.optionSubItem, 3);
  EXPECT_TRUE(optionState.optionEditing);
  press(VK::Right);
  EXPECT_FALSE(optionState.optionEditing);
  EXPECT_EQ(optionState.optionSubItem, 0);
  EXPECT_EQ(keyB, 0x0D);
  // Code 132 is refused.
  tap(150, 80);
  EXPECT_EQ(optionState.optionSubItem, 1);
  takeSounds();
  press(132);
  EXPECT_EQ(keyB, 0x0D);
  EXPECT_TRUE(takeSounds().empty());
}

TEST_F(MenuScreens, OptionVolumesAndVibration) {
  show(OptionScene::instance());
  struct Tap {
    int16_t x, y;
    int sfx, bgm;
  };
  tap(100, 140);  // the VOLUME section
  ASSERT_EQ(optionState.optionRow, OptionRow::Volume);
  for (const Tap& t : {Tap{139, 160, 3, 4}, Tap{99, 160, 0, 4}, Tap{190, 160, 7, 4}, Tap{125, 185, 7, 2}}) {
    SCOPED_TRACE(t.x);
    tap(t.x, t.y);
    EXPECT_EQ(effectsVolume, t.sfx);
    EXPECT_EQ(musicVolume, t.bgm);
  }
  EXPECT_EQ(optionState.optionSubItem, 1);
  press(VK::Up);
  EXPECT_EQ(optionState.optionSubItem, 0);
  takeSounds();
  press(VK::Right);  // at 7: the sound, no change
  EXPECT_EQ(effectsVolume, 7);
  EXPECT_EQ(takeSounds(), std::vector<int>{4});
  for (int i = 0; i < 9; ++i) press(VK::Left);
  EXPECT_EQ(effectsVolume, 0);
  press(VK::Down);
  press(VK::Right);
  EXPECT_EQ(musicVolume, 3);
  press(keyA);
  EXPECT_FALSE(optionState.optionEditing);

  // Volume 0 still lights the first cell of the SFX bar, and only it.
  step();
  const uint16_t* px = renderTarget->pixels;
  EXPECT_EQ(px[165 * 240 + 103], 0xFC00);  // lit: the orange tube's middle column
  EXPECT_EQ(px[160 * 240 + 113], 0xA514);  // unlit: grey
  hl::savePng(testing_support::outputDir() / "options-volumes.png", px, 240, 320);

  // The setting reaches the mixer: effects are silent at 0 and heard at 7.
  static int16_t tone[512];
  for (int i = 0; i < 512; ++i) tone[i] = static_cast<int16_t>(i % 2 ? 8000 : -8000);
  SoundSlot saved = soundSlots[30];
  soundSlots[30].format = WaveFormat{waveFormatPcm, 1, 22050, 44100, 2, 16, 0};
  soundSlots[30].start = reinterpret_cast<const uint8_t*>(tone);
  soundSlots[30].end = reinterpret_cast<const uint8_t*>(tone + 512);
  auto loudest = [] {
    for (Voice& v : voices) v.active.store(0);
    playSound(30, 0);
    mixBuffer();
    int peak = 0;
    for (int16_t s : mixedBuffer()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
  };
  EXPECT_EQ(loudest(), 0);
  tap(100, 140);
  tap(190, 160);
  EXPECT_GT(loudest(), 1000);
  soundSlots[30] = saved;

  // VIBRATE: taps on ON and OFF, Left and Right toggle, Up leaves.
  tap(100, 220);
  ASSERT_EQ(optionState.optionRow, OptionRow::Vibrate);
  tap(150, 250);
  EXPECT_EQ(vibrationOn, 0);
  tap(60, 250);
  EXPECT_EQ(vibrationOn, 1);
  press(VK::Left);
  EXPECT_EQ(vibrationOn, 0);
  press(VK::Right);
  EXPECT_EQ(vibrationOn, 1);
  press(VK::Up);
  EXPECT_FALSE(optionState.optionEditing);
  EXPECT_EQ(optionState.optionRow, OptionRow::Vibrate);

  // Rows wrap; ACCEPT goes back by key A or by a tap.
  press(VK::Down);
  EXPECT_EQ(optionState.optionRow, OptionRow::Accept);
  press(VK::Down);
  EXPECT_EQ(optionState.optionRow, OptionRow::KeySet);
  press(VK::Up);
  press(keyA);
  EXPECT_TRUE(changingTo(TitleScene::instance()));
  TearDown();
  show(OptionScene::instance());
  optionState.optionEditing = 1;
  tap(200, 300);
  EXPECT_FALSE(optionState.optionEditing);
  EXPECT_TRUE(changingTo(TitleScene::instance()));
}

// ---- pause ---------------------------------------------------------------------------

// The game scene with a ship driven by its input, for the screens over it.
class OverTheGame : public MenuScreens {
 protected:
  void SetUp() override {
    MenuScreens::SetUp();
    game = GameScene::instance();
    ship = new Sprite(120, 280, 0, 0, 0, 9);
    ship->setScript(&game->inputProgram);
    game->subject = ship;
    std::fill(std::begin(game->inputScript), std::end(game->inputScript), int16_t{2});
  }
  void TearDown() override {
    MenuScreens::TearDown();
    // Leaving the game made the ship for the next stage.
    if (game->subject == ship) game->subject = nullptr;
    game->dropSubject();
    delete ship;
    pendingScene = nullptr;  // a give-up left the stage's way out to the title
  }
  // Entered over the game, which is not left.
  void showOverTheGame(Scene* s) {
    currentScene = game;
    enterScene(s);
    takeSounds();
  }
  GameScene* game = nullptr;
  Sprite* ship = nullptr;
};

class PauseTest : public OverTheGame {
 protected:
  void SetUp() override {
    OverTheGame::SetUp();
    showOverTheGame(PauseScene::instance());
  }
};

TEST_F(PauseTest, InputWorksDuringTheOpeningAndVolumesStopAtTheirEnds) {
  press(VK::Down);
  EXPECT_LT(PauseScene::instance()->time, 8);
  EXPECT_EQ(pauseSelectedItem, PauseItem::Sfx);
  effectsVolume = 0;
  takeSounds();
  press(VK::Left);
  EXPECT_EQ(effectsVolume, 0);
  EXPECT_TRUE(takeSounds().empty());
  for (int i = 0; i < 9; ++i) press(VK::Right);
  EXPECT_EQ(effectsVolume, 7);
  EXPECT_TRUE(takeSounds().empty());
  // A tap on a bar sets the volume and activates nothing.
  tap(139, 160);
  EXPECT_EQ(pauseSelectedItem, PauseItem::Bgm);
  EXPECT_EQ(musicVolume, 3);
  EXPECT_TRUE(takeSounds().empty());
  EXPECT_EQ(currentScene, PauseScene::instance());
  vibrationOn = 1;
  press(VK::Down);
  press(VK::Right);
  EXPECT_EQ(vibrationOn, 0);
  tap(60, 180);
  EXPECT_EQ(vibrationOn, 1);
  EXPECT_EQ(takeSounds(), (std::vector<int>{4, 3}));
  step(20);
  hl::savePng(testing_support::outputDir() / "pause.png", renderTarget->pixels, 240, 320);
  // Up from RESUME wraps to EXIT, which quits.
  pauseSelectedItem = 0;
  Application app;
  press(VK::Up);
  EXPECT_EQ(pauseSelectedItem, PauseItem::Exit);
  press(keyA);
  EXPECT_TRUE(quit);
}

TEST_F(PauseTest, ResumeAndKeyBReturnToTheGameWithoutEnteringIt) {
  press(keyA);
  EXPECT_EQ(currentScene, game);
  EXPECT_EQ(PauseScene::instance()->time, 0);  // left: the next pause opens again
  enterScene(PauseScene::instance());
  press(keyB);
  EXPECT_EQ(currentScene, game);
  EXPECT_EQ(takeSounds(), (std::vector<int>{3, 3}));
}

TEST_F(PauseTest, MenuGivesUpThroughTheShipsNextWord) {
  ship->pc = 1234;
  tap(100, 200);  // MENU
  EXPECT_EQ(pauseSelectedItem, PauseItem::Menu);
  EXPECT_EQ(currentScene, game);
  EXPECT_EQ(game->inputScript[1234], giveUpWord);
  EXPECT_EQ(game->inputScript[1235], 2);
  EXPECT_EQ(pendingScene, nullptr);

  // At the end of the buffer there is no word left to write: the game ends at once.
  for (int32_t pc : {static_cast<int32_t>(inputScriptWords), -1}) {
    enterScene(PauseScene::instance());
    ship->pc = pc;
    pendingScene = nullptr;
    tap(100, 200);
    EXPECT_EQ(currentScene, game);
    EXPECT_EQ(pendingScene, TransitionScene::instance());
    EXPECT_EQ(transitionTarget, TitleScene::instance());
    EXPECT_EQ(transitionSource, game);
    EXPECT_EQ(transitionType, 14);
  }
}

// ---- every menu's cursor at its ends ------------------------------------------------

// Each menu of the game with a cursor, shown as the game shows it: the pause
// screens over a game scene, the replay list over three files of three stages.
class MenuEnds : public OverTheGame {
 protected:
  void SetUp() override {
    OverTheGame::SetUp();
    std::filesystem::create_directories(appFilePath("replay"));
    for (const char* name : {"0705010930003.rep", "0705010930013.rep", "0705010930023.rep"})
      testing_support::writeFile(appFilePath("replay") / name, "x");
    replaySelection = {};
  }
  void TearDown() override {
    closeMenu();
    OverTheGame::TearDown();
    replaySelection = {};
    replaying = 0;
  }
  // Leaves the menu shown (the game beneath a pause is never left).
  void closeMenu() {
    if (currentScene == game) currentScene = nullptr;
    MenuScreens::TearDown();
  }
};

TEST_F(MenuEnds, EachCursorAtItsFirstAndLastItemInEveryDirection) {
  static const char* const difficulties[] = {"EASY", "NORMAL", "HARD"};
  static const char* const optionRows[] = {"KEY SET", "VOLUME", "VIBRATE", "ACCEPT"};
  struct Cursor {
    const char* name;
    std::function<void()> open;
    std::function<void(int)> place;
    std::function<std::string()> read;
  };
  OptionState& o = optionState;
  const Cursor cursors[] = {
      {"title", [&] { show(TitleScene::instance()); }, [](int i) { titleSelectedItem = uint8_t(i); },
       [] { return std::string(titleMenuTexts[titleSelectedItem]); }},
      {"mode select rows", [&] { show(ModeSelectScene::instance()); },
       [](int i) { ModeSelectScene::instance()->selectedRow = uint8_t(i); },
       [] { return std::to_string(ModeSelectScene::instance()->selectedRow); }},
      {"mode select difficulty", [&] { show(ModeSelectScene::instance()); },
       [](int i) { difficultySetting = uint8_t(i); },
       [] { return std::string(difficultySetting < 3 ? difficulties[difficultySetting] : "?"); }},
      {"options rows", [&] { show(OptionScene::instance()); }, [&](int i) { o = OptionState{int16_t(i), 0, 0}; },
       [&] { return std::string(o.optionEditing ? "editing " : "") + optionRows[o.optionRow & 3]; }},
      {"options KEY SET", [&] { show(OptionScene::instance()); },
       [&](int i) { o = OptionState{OptionRow::KeySet, 1, int16_t(i)}; },
       [&] {
         if (o.optionRow != OptionRow::KeySet) return std::string("left KEY SET");
         return o.optionEditing ? std::string("key ") + char('A' + o.optionSubItem) : std::string("not editing");
       }},
      {"options VOLUME", [&] { show(OptionScene::instance()); },
       [&](int i) { o = OptionState{OptionRow::Volume, 1, int16_t(i)}; },
       [&] { return std::string(!o.optionEditing ? "not editing" : o.optionSubItem == 0 ? "SFX" : "BGM"); }},
      {"options BGM volume", [&] { show(OptionScene::instance()); },
       [&](int v) {
         o = OptionState{OptionRow::Volume, 1, 1};
         musicVolume = uint8_t(v);
       },
       [] { return std::to_string(musicVolume); }},
      {"pause", [&] { showOverTheGame(PauseScene::instance()); }, [](int i) { pauseSelectedItem = uint16_t(i); },
       [] { return std::string(pauseItemTexts[pauseSelectedItem % pauseItemCount]); }},
      {"pause BGM volume", [&] { showOverTheGame(PauseScene::instance()); },
       [](int v) {
         pauseSelectedItem = PauseItem::Bgm;
         musicVolume = uint8_t(v);
       },
       [] { return std::to_string(musicVolume); }},
      {"replay pause", [&] { showOverTheGame(ReplayPauseScene::instance()); }, [](int) {},
       [&] { return std::string(currentScene == ReplayPauseScene::instance() ? "paused" : "resumed"); }},
      // A file chosen on its third stage, so that the stage's return to the first shows.
      {"replay list files", [&] { show(ReplayScene::instance()); },
       [](int i) {
         replaySelection.file = uint16_t(i);
         replaySelection.stage = 2;
       },
       [] { return "file " + std::to_string(replaySelection.file) + " stage " + std::to_string(replaySelection.stage + 1); }},
      {"replay list stages", [&] { show(ReplayScene::instance()); },
       [](int i) {
         replaySelection.file = 0;
         replaySelection.stage = uint8_t(i);
       },
       [] { return "stage " + std::to_string(replaySelection.stage + 1); }},
  };
  struct End {
    const char* cursor;
    uint16_t key;
    int from;
    const char* after;
    std::vector<int> sounds;
  };
  // Each end, and the item next to it for the other side of the boundary.
  const End ends[] = {
      {"title", VK::Up, 0, "QUIT", {4}},
      {"title", VK::Up, 1, "NEW GAME", {4}},
      {"title", VK::Down, 4, "NEW GAME", {4}},
      {"title", VK::Down, 3, "QUIT", {4}},
      {"mode select rows", VK::Up, 0, "3", {4}},
      {"mode select rows", VK::Up, 1, "0", {4}},
      {"mode select rows", VK::Down, 3, "0", {4}},
      {"mode select rows", VK::Down, 2, "3", {4}},
      {"mode select difficulty", VK::Left, 0, "EASY", {4}},
      {"mode select difficulty", VK::Left, 1, "EASY", {4}},
      {"mode select difficulty", VK::Right, 2, "HARD", {4}},
      {"mode select difficulty", VK::Right, 1, "HARD", {4}},
      {"options rows", VK::Up, 0, "ACCEPT", {4}},
      {"options rows", VK::Up, 1, "KEY SET", {4}},
      {"options rows", VK::Down, 3, "KEY SET", {4}},
      {"options rows", VK::Down, 2, "ACCEPT", {4}},
      {"options KEY SET", VK::Up, 0, "not editing", {4}},
      {"options KEY SET", VK::Left, 0, "not editing", {4}},
      {"options KEY SET", VK::Up, 1, "key A", {4}},
      {"options KEY SET", VK::Down, 3, "not editing", {4}},
      {"options KEY SET", VK::Right, 3, "not editing", {4}},
      {"options KEY SET", VK::Down, 2, "key D", {4}},
      {"options VOLUME", VK::Up, 0, "SFX", {4}},
      {"options VOLUME", VK::Up, 1, "SFX", {4}},
      {"options VOLUME", VK::Down, 1, "BGM", {4}},
      {"options VOLUME", VK::Down, 0, "BGM", {4}},
      {"options BGM volume", VK::Left, 0, "0", {4}},
      {"options BGM volume", VK::Left, 1, "0", {4}},
      {"options BGM volume", VK::Right, 7, "7", {4}},
      {"options BGM volume", VK::Right, 6, "7", {4}},
      {"pause", VK::Up, 0, "EXIT", {4}},
      {"pause", VK::Up, 1, "RESUME", {4}},
      {"pause", VK::Down, 5, "RESUME", {4}},
      {"pause", VK::Down, 4, "EXIT", {4}},
      {"pause BGM volume", VK::Left, 0, "0", {}},
      {"pause BGM volume", VK::Left, 1, "0", {}},
      {"pause BGM volume", VK::Right, 7, "7", {}},
      {"pause BGM volume", VK::Right, 6, "7", {}},
      {"replay pause", VK::Up, 0, "paused", {}},
      {"replay pause", VK::Down, 0, "paused", {}},
      {"replay pause", VK::Left, 0, "paused", {}},
      {"replay pause", VK::Right, 0, "paused", {}},
      {"replay list files", VK::Up, 0, "file 0 stage 1", {}},
      {"replay list files", VK::Up, 1, "file 0 stage 1", {4}},
      {"replay list files", VK::Down, 2, "file 2 stage 1", {}},
      {"replay list files", VK::Down, 1, "file 2 stage 1", {4}},
      {"replay list stages", VK::Right, 2, "stage 1", {4}},
      {"replay list stages", VK::Right, 1, "stage 3", {4}},
      {"replay list stages", VK::Left, 0, "stage 3", {4}},
      {"replay list stages", VK::Left, 1, "stage 1", {4}},
  };
  const uint8_t savedMusic = musicVolume, savedDifficulty = difficultySetting;
  for (const End& e : ends) {
    const Cursor* c = nullptr;
    for (const Cursor& k : cursors)
      if (std::string(k.name) == e.cursor) c = &k;
    ASSERT_NE(c, nullptr) << e.cursor;
    SCOPED_TRACE(::testing::Message() << e.cursor << ": key " << e.key << " from " << e.from);
    c->open();
    step(2);
    c->place(e.from);
    step();  // the screen as it stands there
    takeSounds();
    press(e.key);
    EXPECT_EQ(c->read(), e.after);
    EXPECT_EQ(takeSounds(), e.sounds);
    closeMenu();
  }
  musicVolume = savedMusic;
  difficultySetting = savedDifficulty;
}

// ---- high scores ---------------------------------------------------------------------

// What the high-score screen asked of its rows, seen frame by frame: a row that
// starts a program (10000 fade in, 10001 page flip) or is told to recopy.
struct RowLog {
  struct Call {
    uint16_t time;
    int row;
    int what;  // script id, or 1 for recopy
  };
  std::vector<Call> calls;
  std::vector<ScoreRow*> rows;
  std::vector<const MotionScript*> scripts;
  std::vector<int32_t> pcs;
  std::vector<uint8_t> recopies;

  void start() {
    *this = RowLog{};
    for (int i = 0; i < 5; ++i) rows.push_back(dynamic_cast<ScoreRow*>(HighScoreScene::instance()->layers.get(i + 1)));
    for (ScoreRow* r : rows) {
      scripts.push_back(r ? r->script : nullptr);
      pcs.push_back(r ? r->pc : 0);
      recopies.push_back(r ? r->recopy : 0);
    }
  }
  void look() {
    const uint16_t t = HighScoreScene::instance()->time;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ScoreRow* r = rows[i];
      if (!r) continue;
      // A program started over: another one, or the same one back at its beginning.
      if (r->script && (r->script != scripts[i] || r->pc < pcs[i]))
        calls.push_back({t, static_cast<int>(i), r->script == &scoreRowScripts[0] ? scoreRowFadeIn : scoreRowPageFlip});
      if (r->recopy && !recopies[i]) calls.push_back({t, static_cast<int>(i), 1});
      scripts[i] = r->script;
      pcs[i] = r->pc;
      recopies[i] = r->recopy;
    }
  }
} rowLog;

TEST_F(MenuScreens, HighScoresFadeInRowsAndPageAtMostOncePer50Frames) {
  difficulty = 2;  // e.g. after a HARD replay
  show(HighScoreScene::instance());
  EXPECT_EQ(shownTable, 2);
  EXPECT_EQ(playingMusic(), std::vector<int>{23});
  rowLog.start();
  afterFrame = [] { rowLog.look(); };
  ASSERT_EQ(rowLog.rows.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(rowLog.rows[i], nullptr) << i;
    EXPECT_EQ(rowLog.rows[i]->x, 120);
    EXPECT_EQ(rowLog.rows[i]->y, 79 + 45 * i);
    EXPECT_EQ(rowLog.rows[i]->state, 4);
    EXPECT_EQ(rowLog.rows[i]->rank, i + 1);
  }
  step(47);
  // Too early (frame 49): the sound only.
  takeSounds();
  press(VK::Down);
  EXPECT_EQ(highScorePage, 0);
  EXPECT_EQ(takeSounds(), std::vector<int>{3});
  // Frame 51 is the first that may change the page; the flip ripples down.
  tap(30, 300);
  std::vector<RowLog::Call> fades = rowLog.calls;
  ASSERT_EQ(fades.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(fades[i].time, 18 + 8 * i);
    EXPECT_EQ(fades[i].row, i);
    EXPECT_EQ(fades[i].what, scoreRowFadeIn);
  }
  rowLog.calls.clear();
  ASSERT_EQ(HighScoreScene::instance()->time, 51);
  EXPECT_EQ(highScorePage, 1);
  EXPECT_EQ(highScoreLastChange, 51);
  step(40);
  ASSERT_EQ(rowLog.calls.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rowLog.calls[i].time, 51 + 8 * (i + 1));
    EXPECT_EQ(rowLog.calls[i].what, scoreRowPageFlip);
  }
  // A table change within 50 frames does nothing.
  rowLog.calls.clear();
  tap(30, 48);
  EXPECT_EQ(shownTable, 2);
  EXPECT_EQ(highScorePage, 1);
  // Later, on page 2: the new table lands on ranks 1-5 and every row recopies.
  step(10);
  tap(30, 48);
  EXPECT_EQ(shownTable, 0);
  EXPECT_EQ(highScorePage, 0);
  int recopies = 0;
  for (const auto& c : rowLog.calls) recopies += c.what == 1;
  EXPECT_EQ(recopies, 5);
  step(60);
  hl::savePng(testing_support::outputDir() / "high-scores.png", renderTarget->pixels, 240, 320);
  press(VK::Left);  // EASY wraps to HARD
  EXPECT_EQ(shownTable, 2);
  step(60);
  press(VK::Right);
  EXPECT_EQ(shownTable, 0);
  tap(200, 300);
  EXPECT_TRUE(changingTo(TitleScene::instance()));
  afterFrame = nullptr;
}

TEST_F(MenuScreens, HighScoresOpenOnTheLastGamesTable) {
  for (uint8_t d : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{7}}) {
    difficulty = d;
    show(HighScoreScene::instance());
    EXPECT_EQ(shownTable, d <= 2 ? d : 1);
    EXPECT_EQ(highScorePage, 0);
    press(keyA);
    EXPECT_TRUE(changingTo(TitleScene::instance()));
    TearDown();
  }
}

}  // namespace
