#include "bench/support/flight.h"

#include <chrono>
#include <initializer_list>
#include <thread>

#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/input.h"
#include "engine/load_progress.h"
#include "engine/loading_scene.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/transition_scene.h"
#include "game/content/loader.h"
#include "app/game_app.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "platform/headless/headless.h"
#include "screens/mode_select_scene.h"
#include "screens/pause_scene.h"
#include "screens/stage_result_scene.h"
#include "screens/title_scene.h"
#include "tests/support/flight.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;

namespace flight {

namespace {

void press(GameApp& app, uint16_t vk) {
  hl::keyDown(vk);
  frames(app, 1);
  hl::keyUp(vk);
  frames(app, 1);
}

bool waitFor(GameApp& app, Scene* s, int limit) {
  for (int n = 0; n < limit; ++n) {
    if (currentScene == s) return true;
    frames(app, 1);
  }
  return currentScene == s;
}

// The image sets are built once the loader has reported its ninth step.
constexpr int imageSetsBuilt = 9;

}  // namespace

// The headless machine has no mixer thread: a buffer a frame keeps the voices
// moving as the device's mixer would, so sounds end and free their voices.
void frames(GameApp& app, int n) {
  for (int i = 0; i < n; ++i) {
    testing_support::runFrames(app, 1);
    mixBuffer();
  }
}

bool startToTitle(GameApp& app, double& loaderMs) {
  testing_support::freshMachine("bench-flight");
  testing_support::screensAsAtProgramStart();

  const auto t0 = std::chrono::steady_clock::now();
  if (!app.startup()) return false;
  // The loader runs on its own thread whatever the frames do; only its time is wanted here.
  while (loadProgress.load(std::memory_order_acquire) < imageSetsBuilt)
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  loaderMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  joinLoader();

  for (int n = 0; n < 600 && currentScene != TitleScene::instance(); ++n) frames(app, 1);
  if (currentScene != TitleScene::instance()) return false;
  while (titleIntroCounter < titleIntroFrames) frames(app, 1);
  frames(app, 1);
  return true;
}

void tearDown(GameApp& app) {
  testing_support::GameFlight(app).shutDown();
  transitionRunning = nullptr;
  pendingScene = nullptr;
  scoreCounter = 0;
  stageIndex = 0;
}

GameScene* enterStage(GameApp& app, int stage, int difficulty) {
  if (currentScene != TitleScene::instance()) return nullptr;
  while (titleSelectedItem != 0) press(app, VK::Up);
  press(app, keyA);  // NEW GAME
  if (!waitFor(app, ModeSelectScene::instance(), 200)) return nullptr;
  frames(app, 10);
  while (difficultySetting > difficulty) press(app, VK::Left);
  while (difficultySetting < difficulty) press(app, VK::Right);
  // The first stage is where a new game starts; any other is picked the way the
  // replay list picks one, by the stage number START reads.
  stageIndex = static_cast<uint8_t>(stage);
  hl::keyDown(keyA);
  frames(app, 1);
  hl::keyUp(keyA);
  GameScene* game = GameScene::instance();
  // Through the entry transition, and the ship's fly-in: from here the player steers.
  if (!waitFor(app, game, 400)) return nullptr;
  for (int n = 0; n < 400; ++n) {
    PlayerShip* ship = game->ship();
    if (ship && ship->state != SpriteState::Focused) break;
    frames(app, 1);
  }
  return currentScene == game && stageIndex == stage ? game : nullptr;
}

bool backToTitle(GameApp& app) {
  GameScene* game = GameScene::instance();
  for (int n = 0; n < 3000 && currentScene != TitleScene::instance(); ++n) {
    if (currentScene == StageResultScene::instance() && StageResultScene::instance()->time > 100) {
      press(app, keyA);  // NEXT: the way out is through the next stage's pause menu
      continue;
    }
    PlayerShip* ship = currentScene == game ? game->ship() : nullptr;
    if (!ship || ship->state == SpriteState::Focused) {
      frames(app, 1);  // a transition, the stage's results, or the ship flying in
      continue;
    }
    press(app, keyB);
    if (currentScene != PauseScene::instance()) continue;
    for (int k = 0; k < 2 * PauseItem::Exit && pauseSelectedItem != PauseItem::Menu; ++k) press(app, VK::Down);
    press(app, keyA);
    // The ship reads the give-up word and the game turns to the title.
    waitFor(app, TitleScene::instance(), 400);
  }
  if (currentScene != TitleScene::instance()) return false;
  frames(app, 30);
  return true;
}

void Pilot::steer() {
  static constexpr uint16_t padKeys[4] = {VK::Up, VK::Down, VK::Left, VK::Right};
  if (--headingLeft_ <= 0) {
    // Eight headings and standing still, held 8-40 frames; more often down
    // than up, so the ship stays where the enemies come at it.
    static constexpr uint8_t choices[] = {0, 1, 2, 4, 8, 1 | 4, 1 | 8, 2 | 4, 2 | 8, 2, 4, 8};
    const uint8_t pad = choices[rng_.in(0, static_cast<int>(sizeof choices) - 1)];
    for (int k = 0; k < 4; ++k) {
      const bool was = (pad_ >> k) & 1, now = (pad >> k) & 1;
      if (now && !was) hl::keyDown(padKeys[k]);
      if (was && !now) hl::keyUp(padKeys[k]);
    }
    pad_ = pad;
    headingLeft_ = rng_.in(8, 40);
  }
  if (--chargeLeft_ <= 0) {
    charging_ = !charging_ && rng_.in(0, 2) == 0;
    if (charging_)
      hl::keyDown(keyA);
    else
      hl::keyUp(keyA);
    chargeLeft_ = charging_ ? rng_.in(20, 80) : rng_.in(10, 60);
  }
  if (bombHeld_) {
    hl::keyUp(keyC);  // a bomb goes off as the key is let go
    bombHeld_ = false;
  } else if (rng_.in(0, 599) == 0) {
    hl::keyDown(keyC);
    bombHeld_ = true;
  }
}

void Pilot::release() {
  static constexpr uint16_t padKeys[4] = {VK::Up, VK::Down, VK::Left, VK::Right};
  for (int k = 0; k < 4; ++k)
    if ((pad_ >> k) & 1) hl::keyUp(padKeys[k]);
  if (charging_) hl::keyUp(keyA);
  if (bombHeld_) hl::keyUp(keyC);
  pad_ = 0;
  charging_ = bombHeld_ = false;
  headingLeft_ = chargeLeft_ = 0;
}

void keepAlive(GameScene* game) {
  if (PlayerShip* ship = game ? game->ship() : nullptr) {
    ship->lives = 5;
    ship->hitPoints = fullShield;
  }
}

namespace {
void countUnder(const Sprite* s, Census& c) {
  const Sprite* first = s->firstChild;
  if (!first) return;
  const Sprite* child = first;
  do {
    ++c.sprites;
    if (child->collisionLayer == CollisionLayer::EnemyShot) ++c.bullets;
    countUnder(child, c);
    child = child->next;
  } while (child != first);
}
}  // namespace

Census census(const Sprite* root) {
  Census c;
  if (root) countUnder(root, c);
  return c;
}

}  // namespace flight
