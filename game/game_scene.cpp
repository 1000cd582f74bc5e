#include "game/game_scene.h"

#include <new>

#include "engine/sound.h"
#include "engine/sprite.h"
#include "game/game_random.h"
#include "game/game_state.h"
#include "game/items.h"
#include "game/player.h"
#include "game/replay_hooks.h"
#include "game/stage_builders.h"
#include "screens/records.h"

GameScene* GameScene::instance() {
  static GameScene* scene = new (std::nothrow) GameScene;
  return scene;
}

PlayerShip* GameScene::ship() const { return static_cast<PlayerShip*>(subject); }

GameScene* GameScene::newPlayer() {
  delete subject;
  subject = new (std::nothrow) PlayerShip(shipStartX, shipStartY, shipTypeSetting, shipImageSet);
  return this;
}

// ---- scene changes -----------------------------------------------------------------------

// The transition scene is not part of the game yet: until it is, a change
// goes straight to its target.
Scene* startTransition(Scene*, Scene* to, int32_t) { return to; }
Scene* sceneChangeTarget(Scene* s) { return s; }

// ---- the tint ------------------------------------------------------------------------------

namespace {
// The full-screen tint's place in list 13; an inert sprite until the tint exists.
Sprite* makeTint() { return new (std::nothrow) Sprite(0, 0, 0, 0, 0, 0); }
}  // namespace

void GameScene::playTint(uint16_t) {}

// ---- stage start and end -------------------------------------------------------------------

void GameScene::enter() {
  if (stageIndex < 6) stageBuilders[stageIndex](this);
  if (!replaying)
    for (int16_t& w : inputScript) w = MotionOp::Yield;
  PlayerShip* s = ship();
  if (s) {
    s->setScript(&inputProgram);
    addLayer(s);
    s->respawn();
  } else {
    appendToList(nullptr);
  }
  if (Sprite* t = makeTint())
    addLayer(t);
  else
    appendToList(nullptr);
  if (stageIndex == 0) gameStartTime = platform::localTime();
  if (recording) recordReplay(this, ReplayMark::Start);
  chainBonus = 0;
  stageBonus = 0;
  hitsTaken = 0;
  resetItemDrops();
  if (stageIndex % 2 == 0) {
    copySound(15, 18);
    copySound(17, 19);
  } else {
    copySound(14, 18);
    copySound(16, 19);
  }
  playMusic(18);
  // Last: everything a stage draws from the sequence starts here.
  seedGameRand(2210);
}

void GameScene::leave() {
  if (replaying) {
    subject = nullptr;  // goes with the tree
  } else {
    PlayerShip* old = ship();
    subject = PlayerShip::cloneFor(old);
    if (old && !old->parent) delete old;  // a ship that never joined the stage's tree
    if (recording) recordReplay(this, ReplayMark::End);
  }
  stopMusic(18);
  stopMusic(19);
  reset();
  tint = nullptr;
}

// ---- the frame -------------------------------------------------------------------------------

void decayChain(uint16_t sceneTime) {
  uint16_t g = chainGauge;
  if (g >= 64) {
    chainGauge = g = 63;
    chainBonus = static_cast<uint16_t>(chainBonus + 4);
  } else if (g > 48) {
    chainBonus = static_cast<uint16_t>(chainBonus + 2);
  } else if (g > 32) {
    chainBonus = static_cast<uint16_t>(chainBonus + 1);
  }
  if (g >= 32 || (g > 0 && (sceneTime & 1))) chainGauge = static_cast<uint16_t>(g - 1);
}

uint16_t stageBonusFor(const PlayerShip* s) {
  if (!s) return 0;
  return static_cast<uint16_t>(s->lives * 128 + s->hitPoints * 16 + s->bombs * 64);
}

bool GameScene::update() {
  bool r = Scene::update();
  decayChain(time);
  if (pendingScene && !transitionRunning) {
    stageBonus = stageBonusFor(ship());
    // A playback that gives up goes back to the replay list, not the title.
    if (replaying && sceneChangeTarget(pendingScene) == titleScene() && titleScene())
      pendingScene = startTransition(this, replayScene(), 46);
    if (pendingScene) enterScene(pendingScene);
    pendingScene = nullptr;
  }
  return r;
}

void GameScene::draw() {
  Scene::draw();
  drawShield();
  drawChainGauge();
  drawChargeGauge();
  drawBombs();
  drawTopLine();
}
