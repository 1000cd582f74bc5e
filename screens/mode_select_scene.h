// Choosing the ship type, the difficulty and whether to record, with two live
// previews of the chosen ship's weapons; START enters stage 1.
#pragma once

#include <cstdint>

#include "engine/scene.h"

class ModeSelectScene : public Scene {
 public:
  static ModeSelectScene* instance();

  void enter() override;
  void leave() override;
  bool handleInput() override;
  bool update() override;
  void draw() override;

  // Carries the selected type to shipTypeSetting (unless the random row is
  // chosen) and to both previews.
  void updatePreviews();

  uint8_t* shipType = nullptr;  // shipTypeSetting
  uint8_t selectedRow = 0;      // 0-2 the types A-C, 3 a random one; kept between visits

 private:
  ModeSelectScene();
  void startGame();
  void stepDifficulty(int delta);

  // Set by START: the transition still draws this screen, and the random row
  // must not turn the setting away from the type the ship was made with.
  bool starting = false;
};

constexpr int modeSelectRows = 4;
extern uint8_t modeSelectHighlightWidths[modeSelectRows];
