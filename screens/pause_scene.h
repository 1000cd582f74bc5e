// The menu over the frozen game: RESUME, the two volumes, vibration, MENU
// (give up the game) and EXIT.
#pragma once

#include <cstdint>

#include "engine/scene.h"

class PauseScene : public Scene {
 public:
  static PauseScene* instance();

  void enter() override;
  void leave() override;
  bool handleInput() override;
  bool update() override;
  void draw() override;
  // The game under the pause holds the stage: it keeps it as it would unpaused.
  void keepOnQuit() override;

 private:
  PauseScene() = default;
  void activate();
  void resume();
  void giveUp();
  void step(int delta);
};

constexpr int pauseItemCount = 6;
namespace PauseItem {
enum : uint16_t { Resume = 0, Sfx = 1, Bgm = 2, Vibrate = 3, Menu = 4, Exit = 5 };
}

// Kept between pauses.
extern uint16_t pauseSelectedItem;
extern uint8_t pauseHighlightWidths[pauseItemCount];
extern int16_t pausePulse;
extern uint8_t pausePulseDown;
extern const char* const pauseItemTexts[pauseItemCount];

// The ship's give-up word: the game ends at the ship's next update.
constexpr int16_t giveUpWord = 204;
