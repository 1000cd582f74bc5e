/*
 * Drives the game through its own frame loop with injected keys and reads the outcome back from
 * global state and the sprite tree. The calls follow the game's screens: startUp reaches the
 * title, newGame the first stage, flyStage and nextStage then take turns until the ending, and
 * shutDown comes last. newGame, nextStage, giveUp and endingAndNameEntry refuse to run unless the
 * scene they start from is current. Within flyStage each pass steers, runs a frame and searches
 * the tree for boss forms, and the target found there guides the next pass.
 */
#include "tests/support/flight.h"

#include <cstdio>
#include <initializer_list>

#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/load_progress.h"
#include "engine/loading_scene.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/sprites/elevated.h"
#include "engine/surface.h"
#include "engine/sprites/tile_block.h"
#include "game/bosses/stage1_boss.h"
#include "game/bosses/stage2_boss.h"
#include "game/bosses/stage3_bosses.h"
#include "game/bosses/stage4_battleship.h"
#include "game/bosses/stage5_boss.h"
#include "game/bosses/stage6_boss.h"
#include "game/content/loader.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "platform/headless/headless.h"
#include "screens/ending_scene.h"
#include "screens/high_score_scene.h"
#include "screens/mode_select_scene.h"
#include "screens/name_entry_scene.h"
#include "game/records.h"
#include "screens/pause_scene.h"
#include "screens/stage_result_scene.h"
#include "screens/title_scene.h"
#include "tests/support/harness.h"
#include "tests/support/teardown.h"

namespace hl = platform::headless;

namespace testing_support {

// A null parent is fine: dynamic_cast of a null pointer gives null, so the sprite's own place
// stands. Under an anchor the projection is added, so x 10 with projX 100 gives 110.
void screenPosition(const Sprite& s, int16_t& x, int16_t& y) {
  x = s.x;
  y = s.y;
  const ElevatedNode* anchor = nullptr;
  if (auto* roof = dynamic_cast<const ElevatedFace*>(s.parent); roof && roof->mode == FaceMode::RoofGroup)
    anchor = roof->anchor;
  else if (auto* block = dynamic_cast<const ElevatedTileBlock*>(s.parent))
    anchor = block->anchor;
  if (anchor) {
    x = static_cast<int16_t>(x + anchor->projX);
    y = static_cast<int16_t>(y + anchor->projY);
  }
}

bool onScreen(const Sprite& s) {
  int16_t x, y;
  screenPosition(s, x, y);
  // Only the centre counts: x runs from 0 to 239 and y from 0 to 319, so a wide sprite centred at
  // x -1 is off screen even if part of it shows.
  return x >= 0 && x < 240 && y >= 0 && y < 320;
}

namespace {

// Visits a parent before its children. Siblings form a ring without a null end, so the loop stops
// on coming back to the first child; the visitor must not change the tree while it runs.
template <class Visit>
void walk(const Sprite* s, Visit& visit) {
  visit(s);
  if (const Sprite* c = s->firstChild) {
    do {
      walk(c, visit);
      c = c->next;
    } while (c != s->firstChild);
  }
}

}  // namespace

// The pointers returned belong to the scene's tree, so they are good only until the next frame may
// free the sprites. Search again after each frame rather than keeping them.
BossForms findBoss(Scene& game, int stage) {
  BossForms f;
  auto visit = [&](const Sprite* s) {
    switch (stage) {
      case 0:
        if (dynamic_cast<const Stage1BossA*>(s)) f.first = s;
        // The comma keeps both assignments under the one if.
        if (auto* b = dynamic_cast<const Stage1BossB*>(s)) f.last = s, f.lastBeaten = b->phase >= 5;
        break;
      case 1:
        if (auto* b = dynamic_cast<const TwinArmBoss*>(s)) {
          // The core, when there is one, stands for the whole boss, so position and hit tests use
          // it; otherwise the sprite itself does. First and last are the same form here.
          f.first = b->core ? b->core : s;
          f.last = f.first, f.lastBeaten = b->phase >= 5;
        }
        break;
      case 2:
        if (dynamic_cast<const Stage3MidBoss*>(s)) f.midBoss = s;
        if (auto* b = dynamic_cast<const Stage3Boss*>(s)) f.first = f.last = s, f.lastBeaten = b->phase >= 5;
        break;
      // The first hatch met is kept until one on screen turns up, which then replaces it and
      // stays.
      case 3:
        // The hull is far larger than the screen and its centre well above
        // its front: a hatch on screen tells that it has come.
        if (dynamic_cast<const BattleshipHatch*>(s) && (!f.first || (!onScreen(*f.first) && onScreen(*s))))
          f.first = s;
        if (auto* b = dynamic_cast<const Stage4BossB*>(s)) f.last = s, f.lastBeaten = b->phase >= 5;
        break;
      case 4:
        if (dynamic_cast<const Stage5BossA*>(s)) f.first = s;
        if (auto* b = dynamic_cast<const Stage5BossB*>(s)) f.last = s, f.lastBeaten = b->phase >= 5;
        break;
      case 5:
        if (dynamic_cast<const Stage6BossA*>(s)) f.first = s;
        // The phase alone does not tell here: phase 3 counts as beaten only in life 2.
        if (auto* b = dynamic_cast<const Stage6BossB*>(s)) f.last = s, f.lastBeaten = b->life == 2 && b->phase >= 3;
        break;
    }
  };
  // Bosses live in the ground groups (inside the map, list 1) and the air
  // lists 5-9; the shot lists are left out, they hold thousands of sprites.
  for (std::size_t n : {std::size_t{1}, std::size_t{5}, std::size_t{6}, std::size_t{7}, std::size_t{8},
                        std::size_t{9}})
    if (const Sprite* l = game.layer(n)) walk(l, visit);
  return f;
}

// A linear congruential step modulo 2^32. The low bits of such a generator repeat soonest, so they
// are dropped and 24 bits are returned.
uint32_t GameFlight::nextRandom() {
  rng_ = rng_ * 1664525u + 1013904223u;
  return rng_ >> 8;
}

void GameFlight::frames(int n) { runFrames(app_, n); }

void GameFlight::press(uint16_t vk) {
  hl::keyDown(vk);
  frames(1);
  hl::keyUp(vk);
  frames(1);
}

// Returns 0 without running a frame if the scene is already current. The check after the loop
// catches a scene that arrives on the very last frame, which gives limit and not -1.
int GameFlight::waitFor(Scene* s, int limit) {
  for (int n = 0; n < limit; ++n) {
    if (currentScene == s) return n;
    frames(1);
  }
  return currentScene == s ? limit : -1;
}

// Saving also changes the sound state, as voices other than the music's are set inactive.
void GameFlight::save(const std::filesystem::path& file) {
  // The headless machine never finishes a sound: let the effects end here.
  for (Voice& v : voices)
    if (v.repeats.load() != musicRepeats) v.active.store(0);
  hl::savePng(outputDir() / file, hl::frameBuffer().data(), 240, 320);
}

bool GameFlight::startUp() {
  screensAsAtProgramStart();
  if (!app_.startup()) return false;
  for (int frame = 0; frame < 400 && currentScene != TitleScene::instance(); ++frame) {
    frames(1);
    if (frame == 150) joinLoader();
  }
  // The call in the loop is skipped when the title comes up before frame 150, so this one covers
  // that case.
  joinLoader();
  return currentScene == TitleScene::instance();
}

bool GameFlight::newGame(int wantedDifficulty, int shipType) {
  if (currentScene != TitleScene::instance()) return false;
  while (titleIntroCounter < titleIntroFrames) frames(1);
  frames(1);
  for (int n = 0; n < 4 && titleSelectedItem != 0; ++n) press(VK::Up);
  press(keyA);
  if (waitFor(ModeSelectScene::instance(), 100) < 0) return false;
  // At most one of the two difficulty loops presses anything: from 0 to a wanted 2 it is Right
  // twice and Left not at all. The loops are bounded, so a menu that ignores the keys ends in the
  // check below instead of hanging.
  for (int n = 0; n < 3 && difficultySetting < wantedDifficulty; ++n) press(VK::Right);
  for (int n = 0; n < 3 && difficultySetting > wantedDifficulty; ++n) press(VK::Left);
  for (int n = 0; n < 3 && shipTypeSetting != shipType; ++n) press(VK::Down);
  if (difficultySetting != wantedDifficulty || shipTypeSetting != shipType) return false;
  press(keyA);
  return waitFor(GameScene::instance(), 200) >= 0;
}

// Seeded steering: every 8 frames a new key (or none). With a boss form about,
// the ship lines up under it, off by a random few pixels; otherwise it
// wanders. It keeps to the lower part of the screen and away from the edges;
// the weapon fires on its own. Now and then the button is held for a super
// shot, and a bomb is dropped.
void GameFlight::steer(int frame, uint16_t& held) {
  static constexpr uint16_t pads[] = {0, VK::Left, VK::Right, VK::Up, VK::Down};
  // 0xFFFF means that no key has been chosen yet in this stage, 0 that none is held. The old key
  // goes up before the new one goes down, so one pad key at most is held.
  if (frame % 8 == 0 || held == 0xFFFF) {
    uint32_t r = nextRandom();
    if (held != 0 && held != 0xFFFF) hl::keyUp(held);
    uint16_t next = pads[r % 5];
    if (const PlayerShip* ship = GameScene::instance()->ship()) {
      // One draw feeds all the choices through different shifts. This one gives -20 to 20.
      const int jitter = static_cast<int>((r >> 4) % 41) - 20;
      if (ship->y < 170)
        next = VK::Down;
      else if (ship->y > 290)
        next = VK::Up;
      else if (ship->x < 30)
        next = VK::Right;
      else if (ship->x > 210)
        next = VK::Left;
      else if (targetX_ >= 0 && (r >> 10) % 4 != 0) {
        // With the target at 120, jitter 5 and the ship at 100, dx is 25 and the ship goes right.
        // Within 6 pixels it presses nothing half the time, otherwise Up or Down.
        const int dx = targetX_ + jitter - ship->x;
        next = dx > 6 ? VK::Right : dx < -6 ? VK::Left : pads[(r >> 12) % 2 ? 0 : 3 + (r >> 13) % 2];
      }
    }
    held = next;
    if (held) hl::keyDown(held);
  }
  // A super shot: the button held for 45 frames in every 600.
  if (frame % 600 == 500) hl::keyDown(keyA);
  // The hold starts and ends on exact frame numbers, so a stage that ends at frame 520 leaves the
  // key down; flyStage lets go of it after its loop.
  if (frame % 600 == 545) hl::keyUp(keyA);
  if (frame % 900 == 450) {
    hl::keyDown(keyC);
  } else if (frame % 900 == 451) {
    hl::keyUp(keyC);
  }
}

StageFlight GameFlight::flyStage(const FlightOptions& o) {
  StageFlight r;
  r.stage = stageIndex;
  // Seeded afresh for each stage, so the draws do not depend on how many the stages before it
  // took.
  rng_ = o.seed * 2654435761u + stageIndex;
  GameScene* game = GameScene::instance();
  uint16_t held = 0xFFFF;
  targetX_ = -1;
  auto picture = [&](int frame) {
    if (o.picturePrefix.empty()) return;
    char name[64];
    // The stage is counted from 1 in the name: prefix run, stage 0 and frame 412 give
    // run-s1-00412.png.
    std::snprintf(name, sizeof name, "%s-s%d-%05d.png", o.picturePrefix.c_str(), r.stage + 1, frame);
    save(name);
    r.savedFrames.push_back(frame);
  };
  int frame = 0;
  while (currentScene == game && frame < o.frameLimit) {
    // Kept alive from outside: lives topped up between frames, and the weapon
    // kept at full power so that the boss fights stay short.
    if (PlayerShip* ship = game->ship()) {
      if (ship->lives < 2) ship->lives = 2;
      if (o.fullPower && ship->power < maxPower) ship->addPower(static_cast<uint16_t>(maxPower - ship->power));
    }
    steer(frame, held);
    frames(1);
    // On the frame of the clear the transition has taken over, but the
    // stage's tree is still there until the game scene is left.
    const bool left = currentScene != game;
    // With the tree gone there is nothing left to read. If it is still there, this pass goes on to
    // the end, so that a boss beaten on the very last frame is recorded.
    if (left && game->layers.count() == 0) break;
    frame = game->time;
    BossForms f = findBoss(*game, r.stage);
    // Several events can fall on one frame; this keeps them to a single picture.
    bool savedNow = false;
    if (f.first && r.firstFormOnScreen < 0 && onScreen(*f.first)) {
      r.firstFormOnScreen = frame;
      picture(frame);
      savedNow = true;
    }
    if (f.last && r.lastFormOnScreen < 0 && onScreen(*f.last)) {
      r.lastFormOnScreen = frame;
      if (!savedNow) picture(frame);
      savedNow = true;
    }
    if (f.midBoss) {
      if (r.midBossOnScreen < 0 && onScreen(*f.midBoss)) {
        r.midBossOnScreen = frame;
        if (!savedNow) picture(frame);
        savedNow = true;
      }
      // Overwritten while the mid-boss is in the tree, on screen or not, so the last value stays.
      r.midBossGone = frame;
    }
    // The form to line up under: the one that can be hit now.
    targetX_ = -1;
    // The later form comes first, and forms with collision layer 0 are passed over. A target on
    // screen has x of at least 0, so -1 is free to mean none.
    for (const Sprite* b : {f.last, f.first, f.midBoss}) {
      if (b && b->collisionLayer != 0 && onScreen(*b)) {
        int16_t bx, by;
        screenPosition(*b, bx, by);
        targetX_ = bx;
        break;
      }
    }
    if (f.last && f.lastBeaten && !r.lastFormBeaten) {
      r.lastFormBeaten = true;
      r.framesToClear = frame;
      r.scoreAtClear = scoreCounter;
      if (!savedNow) picture(frame);
      savedNow = true;
    }
    for (std::size_t n : {std::size_t{4}, std::size_t{10}}) {
      int count = 0;
      if (const Sprite* l = game->layer(n); l && l->firstChild) {
        const Sprite* c = l->firstChild;
        do {
          ++count;
          c = c->next;
        } while (c != l->firstChild);
      }
      // The lists are not added up: 30 sprites in one and 50 in the other count as 50.
      if (count > r.mostShots) r.mostShots = count;
    }
    for (int at : o.saveAt)
      if (at == frame && !savedNow) picture(frame);
    if (o.everyFrame) o.everyFrame(r.stage, frame);
    if (left) break;
  }
  // 0 and 0xFFFF are markers, not keys. The rest go up before the wait, so that nothing stays held
  // into the result screen.
  for (uint16_t k : {held, static_cast<uint16_t>(keyA), static_cast<uint16_t>(keyC)})
    if (k != 0 && k != 0xFFFF) hl::keyUp(k);
  // The frame count noted at the defeat stands only if the result screen follows within 200
  // frames; lastFormBeaten stays true either way.
  if (waitFor(StageResultScene::instance(), 200) < 0) r.framesToClear = -1;
  return r;
}

bool GameFlight::nextStage(const std::string& picturePrefix) {
  if (currentScene != StageResultScene::instance()) return false;
  frames(110);  // the totals count up; the screen takes no key for 100 frames
  if (!picturePrefix.empty()) {
    char name[64];
    std::snprintf(name, sizeof name, "%s-result-s%d.png", picturePrefix.c_str(), stageIndex + 1);
    save(name);
  }
  press(keyA);
  // Read after the key press: stages run from 0 to 5, so 6 means that the last one is done.
  if (stageIndex >= 6) return waitFor(EndingScene::instance(), 200) >= 0;
  return waitFor(GameScene::instance(), 200) >= 0;
}

bool GameFlight::giveUp() {
  if (currentScene != GameScene::instance()) return false;
  press(keyB);
  if (waitFor(PauseScene::instance(), 100) < 0) return false;
  for (int i = 0; i < pauseItemCount && pauseSelectedItem != PauseItem::Menu; ++i) press(VK::Up);
  if (pauseSelectedItem != PauseItem::Menu) return false;
  press(keyA);
  return waitFor(TitleScene::instance(), 200) >= 0;
}

bool GameFlight::endingAndNameEntry(int& rankOut, const std::string& picturePrefix) {
  // Set before any return, so a failure reads as no rank.
  rankOut = 10;
  if (currentScene != EndingScene::instance()) return false;
  // Held A scrolls the text fast; then a press leaves.
  hl::keyDown(keyA);
  for (int n = 0; n < 6000 && currentScene == EndingScene::instance(); ++n) {
    frames(1);
    if (n == 60 && !picturePrefix.empty()) save(picturePrefix + "-ending.png");
    // From n = 301 on, each odd pass lets the key go for a frame and presses it again, because a
    // key merely held gives no new press.
    if (n > 300 && (n & 1)) {
      hl::keyUp(keyA);
      frames(1);
      hl::keyDown(keyA);
    }
  }
  hl::keyUp(keyA);
  rankOut = newRank;
  // Ranks 0 to 9 lead to the name entry; from 10 on the title is expected at once.
  if (newRank >= 10) return waitFor(TitleScene::instance(), 200) >= 0;
  if (waitFor(NameEntryScene::instance(), 200) < 0) return false;
  frames(30);
  if (!picturePrefix.empty()) save(picturePrefix + "-name-entry.png");
  press(keyA);
  return waitFor(HighScoreScene::instance(), 200) >= 0;
}

void GameFlight::shutDown() {
  app_.shutdown();
  GameScene::instance()->dropSubject();
  // The casts give the list one element type, which pointers to different scene classes would not
  // have.
  for (Scene* s : {static_cast<Scene*>(GameScene::instance()), static_cast<Scene*>(TitleScene::instance()),
                   static_cast<Scene*>(StageResultScene::instance()), static_cast<Scene*>(EndingScene::instance()),
                   static_cast<Scene*>(NameEntryScene::instance()), static_cast<Scene*>(HighScoreScene::instance()),
                   static_cast<Scene*>(ModeSelectScene::instance())})
    if (s) s->reset();
  currentScene = nullptr;
  // Released last, once the scenes are reset and none is current.
  releaseLoadedContent();
}

}  // namespace testing_support
