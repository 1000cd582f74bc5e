// Freezes a replay on its last picture until key A, key B or a tap resumes it.
#pragma once

#include "engine/scene.h"

class ReplayPauseScene : public Scene {
 public:
  static ReplayPauseScene* instance();

  bool handleInput() override;
  void draw() override;

 private:
  ReplayPauseScene() = default;
};
