// The "SUCCESS" screen after a cleared stage: the stage's picture zooms out
// and fades in, then the five rows of the result slide up; the total becomes
// the score. Key A or a tap goes on to the next stage, the ending or (while
// watching a replay) the replay list.
#pragma once

#include <cstdint>

#include "engine/scene.h"

struct FontDescriptor;
struct Surface;

extern const char* const resultLabels[5];
// Frame stageIndex of the story pictures, taken when the screen is entered.
extern Surface* stagePicture;

class StageResultScene : public Scene {
 public:
  static StageResultScene* instance();

  void enter() override;
  void leave() override;
  bool handleInput() override;
  bool update() override;
  void draw() override;
  // After the last stage the game is won and only NEXT was not pressed: its
  // score, this result included, is entered with no name.
  void keepOnQuit() override;

  // Tens of points; frozen when the transition into the screen ends.
  uint16_t enemyPoints = 0;
  uint16_t extraPoints = 0;
  uint16_t bonusPoints = 0;
  uint16_t chainPoints = 0;
  uint16_t totalPoints = 0;

  // The game's score once this stage's result is added: the TOTAL the screen
  // shows, and what NEXT goes on with.
  uint16_t scoreWithResult() const;

 private:
  StageResultScene() = default;
};

// EXTRA for a stage in which the ship was hit `hits` times.
uint16_t extraPointsFor(uint16_t hits);

// The TOTAL row's font for scene time t: red and white pulsing every 32 frames.
FontDescriptor pulsingTotalFont(uint16_t t);
