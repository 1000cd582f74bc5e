// Flying the real game from its start-up on the headless machine: through the
// menus with injected keys, every stage with seeded input and a ship kept
// alive from outside, the result screens, the ending and the name entry.
// Shared by the whole-game flight test and the benchmark that replays it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/application.h"

class Sprite;
class Scene;

namespace testing_support {

// Where a sprite is drawn: its own place, or, for a sprite standing on a roof,
// its place over the roof's projected anchor.
void screenPosition(const Sprite& s, int16_t& x, int16_t& y);
// Its centre is on the screen.
bool onScreen(const Sprite& s);

// The forms of a stage's boss found in the scene's tree: the one that arrives
// first, the one whose defeat clears the stage (the same sprite when there is
// one form) and stage 3's mid-boss; null when not there.
struct BossForms {
  const Sprite* first = nullptr;
  const Sprite* last = nullptr;
  const Sprite* midBoss = nullptr;
  bool lastBeaten = false;  // its defeat has set the stage clear
};
BossForms findBoss(Scene& game, int stage);

// What one stage flight saw.
struct StageFlight {
  int stage = 0;                // 0-5
  int framesToClear = -1;       // stage frames until the result screen takes over, -1 if it never did
  int firstFormOnScreen = -1;   // stage frame the boss (first form) was first on screen
  int lastFormOnScreen = -1;    // the same for the form that is beaten (the first form when there is one)
  int midBossOnScreen = -1;     // stage 3 only
  int midBossGone = -1;         // stage 3 only: the frame the mid-boss was last seen
  bool lastFormBeaten = false;  // its defeat set the stage clear
  uint16_t scoreAtClear = 0;
  int mostShots = 0;  // the most sprites seen at once in one of the two shot lists (4 and 10)
  std::vector<int> savedFrames;  // stage frames written as pictures
};

struct FlightOptions {
  uint32_t seed = 1;
  int frameLimit = 20000;  // per stage
  bool fullPower = true;   // the weapon topped up to full power between frames
  // Stage frames to save as pictures (name: prefix-sN-FFFFF.png); the boss's
  // first frame on screen and the last stage frame are saved too.
  std::vector<int> saveAt;
  std::string picturePrefix;  // empty: no pictures
  // Called after every stage frame (for checks a later test adds).
  std::function<void(int stage, int frame)> everyFrame;
};

class GameFlight {
 public:
  explicit GameFlight(Application& app) : app_(app) {}

  // From start-up to the title menu; false if it never came.
  bool startUp();
  // Title -> NEW GAME -> mode select (difficulty 0-2, ship type 0-1) -> the
  // first stage; false if the game scene never came.
  bool newGame(int difficulty, int shipType);
  // Flies the current stage to its result screen (or the frame limit).
  StageFlight flyStage(const FlightOptions& o);
  // From the result screen to the next stage's game scene, or (after stage 6)
  // to the ending; false if neither came. With a prefix the result screen is
  // saved as prefix-result-sN.png.
  bool nextStage(const std::string& picturePrefix = {});
  // Ending scrolled through, then name entry and the high scores; false if any
  // of them never came. rankOut: the new rank (10: none). With a prefix the
  // ending and the name entry are saved.
  bool endingAndNameEntry(int& rankOut, const std::string& picturePrefix = {});
  // From a stage being played back to the title: the pause screen's MENU.
  // False if the pause screen or the title never came.
  bool giveUp();
  // Hands back what the game kept for the run (config, image sets, scenes).
  void shutDown();

  void frames(int n);
  void press(uint16_t vk);
  // Frames until the scene is current; how many it took, or -1.
  int waitFor(Scene* s, int limit);
  void save(const std::filesystem::path& file);

 private:
  Application& app_;
  uint32_t rng_ = 1;
  int targetX_ = -1;  // screen x of the boss form to line up under, -1: none
  uint32_t nextRandom();
  void steer(int frame, uint16_t& held);
};

}  // namespace testing_support
