// After the last stage: the story pictures one after another above an
// epilogue and the staff roll scrolling up under "THE END". Once the roll has
// stopped, key A or a tap enters the TOP 10 and goes on to the name entry or
// the title screen.
#pragma once

#include <cstdint>

#include "engine/scene.h"

constexpr int endingLineCount = 32;
constexpr uint16_t endingLastFirstLine = 29;  // the roll stops with lines 29-31 shown
extern const char* const endingLines[endingLineCount];

class EndingScene : public Scene {
 public:
  static EndingScene* instance();

  void enter() override;
  void leave() override;
  bool handleInput() override;
  bool update() override;
  void draw() override;
  // The won game's score is entered with no name, whether the roll has stopped or not.
  void keepOnQuit() override;

  uint16_t scrollY = 320;  // y of the first line shown
  uint16_t firstLine = 0;  // index of the first line shown

 private:
  EndingScene() = default;
};
