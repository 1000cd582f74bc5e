// Shown over the still-running game when the last ship is lost: the stage
// fades to grey under "GAME OVER" between pulsing orange bands, then the game
// goes on to the replay list, the name entry or the title screen.
#pragma once

#include "engine/scene.h"

class GameOverScene : public Scene {
 public:
  static GameOverScene* instance();

  void enter() override;
  void leave() override;
  bool handleInput() override;
  bool update() override;
  void draw() override;
  // The game has ended and the score was not entered yet: it is now, with no name.
  void keepOnQuit() override;

 private:
  GameOverScene() = default;
};
