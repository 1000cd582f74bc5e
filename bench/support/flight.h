// Flying the real game from its own start-up on the headless backend: through
// the title and mode select with injected keys into any stage of any
// difficulty, a seeded pilot at the controls, the ship kept alive from outside,
// and back to the title through the pause menu.
#pragma once

#include <cstdint>

#include "tests/support/test_rng.h"

class GameApp;
class GameScene;
class Sprite;

namespace flight {

// Start-up to the title menu, the loader finished. False when the title never
// came. loaderMs: from start-up until the last image set was built.
bool startToTitle(GameApp& app, double& loaderMs);
// Shutdown and the engine's globals back as a fresh process has them.
void tearDown(GameApp& app);

// From the title menu through the mode select into the stage (0-5) at the
// difficulty (0-2), once the stage's entry transition is over; null on failure.
GameScene* enterStage(GameApp& app, int stage, int difficulty);
// Back to the title menu from a stage being played or its results (MENU on
// the pause screen); false when the title never came (after the last stage
// the game goes on to its ending instead). The pilot's keys must be let go.
bool backToTitle(GameApp& app);

// n frames through the application, as its message loop runs them.
void frames(GameApp& app, int n);

// Keys a player might hold: a heading kept for a while, the charge held in
// bursts, now and then a bomb. Never the pause key.
class Pilot {
 public:
  explicit Pilot(uint32_t seed) : rng_(seed) {}
  // Changes the held keys for the coming frame.
  void steer();
  // Lets go of every key.
  void release();

 private:
  testing_support::Rng rng_;
  int headingLeft_ = 0, chargeLeft_ = 0;
  uint8_t pad_ = 0;  // bits: up, down, left, right
  bool charging_ = false, bombHeld_ = false;
};

// Tops up the ship's lives and shield so the stage, not the player, decides
// how long the run lasts.
void keepAlive(GameScene* game);

// Live sprites of the scene's tree and, among them, enemy bullets.
struct Census {
  int sprites = 0;
  int bullets = 0;
};
Census census(const Sprite* root);

}  // namespace flight
