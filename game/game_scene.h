// The scene in which a stage is played: its display lists, the player's ship as
// subject, the input buffer that drives the ship, and the full-screen tint.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"
#include "engine/scene.h"

class ScreenTint;

constexpr std::size_t inputScriptWords = 165535;

class GameScene : public Scene {
 public:
  // The singleton, made on first use.
  static GameScene* instance();

  // Replaces the subject with a new ship of shipTypeSetting; returns the scene.
  GameScene* newPlayer();

  void enter() override;
  void leave() override;
  bool handleInput() override;
  bool update() override;
  void draw() override;

  // The ship's program: the words written each frame (or read from a replay).
  int16_t inputScript[inputScriptWords] = {};
  MotionScript inputProgram{inputScript, inputScriptWords};
  ScreenTint* tint = nullptr;

 private:
  GameScene() = default;
};
