// The scene in which a stage is played: its display lists, the player's ship as
// subject, the input buffer that drives the ship, and the full-screen tint.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/motion_script.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprites/screen_tint.h"
#include "game/input_recording.h"

class PlayerShip;

class GameScene : public Scene {
 public:
  // The singleton, made on first use; null when it cannot be made.
  static GameScene* instance();

  // Replaces the subject with a new ship of shipTypeSetting; returns the scene.
  GameScene* newPlayer();
  // A new ship made as one of `shipType` (its fly-in aura keeps that type's colours).
  GameScene* newPlayer(uint8_t shipType);

  void enter() override;
  void leave() override;
  bool handleInput() override;
  bool update() override;
  void draw() override;
  // The stage in play is stored as a give-up where the ship stands.
  void keepOnQuit() override;

  // Lets go of the subject: one outside the stage's tree is freed (the ship
  // waiting for the next stage, or one given), one in it goes with the tree.
  // Call before the tree goes.
  void dropSubject();
  // Frees the ship waiting for the next stage, if any, and only that: it
  // holds the image sets it was made with, for whoever frees those.
  void dropWaitingShip();
  // The subject as the ship it always is here (null when there is none).
  PlayerShip* ship() const;

  // The heads-up display, drawn over the stage in this order.
  void drawShield();
  void drawChainGauge();
  void drawChargeGauge();
  void drawBombs();
  void drawTopLine();

  // The ship's program: the words written each frame (or read from a replay).
  int16_t inputScript[inputScriptWords] = {};
  MotionScript inputProgram{inputScript, inputScriptWords};
  // In the scene's tree; reads null once the tree is gone, however it went.
  SpriteHandle<ScreenTint> tint;

 private:
  GameScene();
  ~GameScene() override;
  // The ship made for a stage that has not begun: owned here until it joins the
  // stage's tree, so a subject replaced before then is not lost.
  std::unique_ptr<PlayerShip> waitingShip;
};

// The chain gauge's fall and the CHAIN bonus it pays, once a frame.
void decayChain(uint16_t sceneTime);
// BONUS of a stage for the ship that ends it.
uint16_t stageBonusFor(const PlayerShip* ship);

// The mode select screen's preview: a ship of image set 9 at (x, y) at full
// power and speed 0 with the weapon kinds given and its scouts turned to 250
// and 290; it fires for ever into display list 11 of the current scene.
Sprite* makePreviewShip(int16_t x, int16_t y, uint8_t shipType, uint8_t weaponKind, uint8_t scoutWeaponKind);
// setShipType then updateWeapon on a preview ship (anything else is left alone).
void setPreviewShipType(Sprite* ship, uint8_t shipType);

// PLAY: reads stage `stage` of replay/`name` and, only when all of it is sound,
// sets `difficulty`, gives the GameScene a new ship with the stage's state and
// fills its input buffer. False (and nothing changed) otherwise.
bool loadReplayStage(const char* name, uint8_t stage);
