#include "game/game_scene.h"

#include <new>

#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/screen_tint.h"
#include "engine/sprites/text_sprite.h"
#include "game/game_random.h"
#include "game/game_state.h"
#include "game/items.h"
#include "game/player.h"
#include "game/records.h"
#include "game/replay/replay_files.h"
#include "game/scene_exits.h"
#include "game/scouts.h"
#include "game/stage_builders.h"

GameScene* GameScene::instance() {
  static GameScene* scene = new (std::nothrow) GameScene;
  return scene;
}

// Screens and tests may give the scene a subject of their own; only a ship is read as one.
PlayerShip* GameScene::ship() const { return dynamic_cast<PlayerShip*>(subject); }

GameScene* GameScene::newPlayer() { return newPlayer(shipTypeSetting); }

GameScene::GameScene() = default;
GameScene::~GameScene() = default;

void GameScene::dropSubject() {
  if (subject && !subject->parent && subject != waitingShip.get()) delete subject;
  waitingShip.reset();
  subject = nullptr;
}

void GameScene::dropWaitingShip() {
  if (subject == waitingShip.get()) subject = nullptr;
  waitingShip.reset();
}

GameScene* GameScene::newPlayer(uint8_t shipType) {
  if (subject != waitingShip.get() && subject && !subject->parent) delete subject;
  waitingShip.reset(new (std::nothrow) PlayerShip(shipStartX, shipStartY, shipType, shipImageSet));
  subject = waitingShip.get();
  return this;
}

// ---- stage start and end -------------------------------------------------------------------

void GameScene::enter() {
  if (stageIndex < 6) stageBuilders[stageIndex](this);
  if (!replaying)
    for (int16_t& w : inputScript) w = MotionOp::Yield;
  PlayerShip* s = ship();
  if (s) {
    if (s == waitingShip.get()) waitingShip.release();  // the tree owns it now
    s->joinStage(*this, inputProgram, inputScript, tint);
    addLayer(s);
    s->respawn();
  } else {
    appendToList(nullptr);
  }
  tint = new (std::nothrow) ScreenTint(0);
  if (tint)
    addLayer(tint);
  else
    appendToList(nullptr);
  if (stageIndex == 0) gameStartTime = platform::localTime();
  if (recording) recordReplay(this, inputScript, true);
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
  // A replay makes its ship from the recording; a game carries its ship on.
  PlayerShip* old = ship();
  std::unique_ptr<PlayerShip> next(replaying ? nullptr : PlayerShip::cloneFor(old));
  if (old && !old->parent && old != waitingShip.get()) delete old;  // given, but never joined the tree
  waitingShip = std::move(next);
  subject = waitingShip.get();
  // A stage that ended was stored then; one left in play (a quit) is stored here.
  if (!replaying && recording) recordReplay(this, inputScript, false);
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
    // The stage has ended, lost, cleared or given up: it is stored now, not
    // when the screen after it lets it go, so a run stopped on the way keeps
    // it. No input is written after this frame, so the file plays as it ended.
    if (!replaying && recording) recordReplay(this, inputScript, false);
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

// ---- what the screens and the program ask of the stage ------------------------------------------

bool loadReplayStage(const char* name, uint8_t stage) {
  ReplayStage data;
  if (!readReplayFolderStage(name, stage, data)) return false;
  GameScene* game = GameScene::instance();
  // The ship as the recorded game flew in: made as its own type at the first
  // stage, and later as the carried clone is, made as type 0 (the aura keeps
  // the colours of the type the ship was made as; its state sets the rest).
  game->newPlayer(stage == 0 ? data.playerState[18] : 0);
  if (!game->subject) return false;
  difficulty = data.difficulty;
  loadShipState(game->subject, data.playerState);
  for (std::size_t i = 0; i < inputScriptWords; ++i)
    game->inputScript[i] = static_cast<int16_t>(data.input[2 * i] | data.input[2 * i + 1] << 8);
  return true;
}

Sprite* makePreviewShip(int16_t x, int16_t y, uint8_t type, uint8_t weaponKind, uint8_t scoutWeaponKind) {
  auto* s = new (std::nothrow) PlayerShip(x, y, type, shipImageSet);
  if (!s) return nullptr;
  s->speed = 0;
  s->power = maxPower;
  s->setWeaponKind(weaponKind);
  for (Scout* scout : {s->leftScout, s->rightScout})
    if (scout) scout->weaponKind = scoutWeaponKind;
  if (s->leftScout) s->leftScout->setAngle(250);
  if (s->rightScout) s->rightScout->setAngle(290);
  return s;
}

void setPreviewShipType(Sprite* ship, uint8_t type) {
  if (auto* s = dynamic_cast<PlayerShip*>(ship)) {
    s->setShipType(type);
    s->updateWeapon();
  }
}

// Quitting keeps the stage being recorded (played, or just begun behind its
// transition): it ends with the give-up word where the ship stands and the
// stage is left, as the word would leave it. A stage that has ended was stored
// on the frame it ended.
void GameScene::keepOnQuit() {
  if (replaying || !recording || !replayStageOpen()) return;
  if (Sprite* s = subject; s && s->pc >= 0 && static_cast<std::size_t>(s->pc) < inputScriptWords)
    inputScript[s->pc] = PlayerWord::EndGame;
  leave();
}
