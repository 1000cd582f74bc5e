// The game's application object.
#pragma once

#include "engine/application.h"

class GameApp : public Application {
 public:
  GameApp();
  void start() override;
};
