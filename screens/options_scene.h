// KEY SET, VOLUME and VIBRATE: the game keys, the two volumes and vibration,
// changed in place (config.dat keeps them at shutdown).
#pragma once

#include <cstdint>

#include "engine/scene.h"

class OptionScene : public Scene {
 public:
  static OptionScene* instance();

  void enter() override;
  void leave() override;
  bool handleInput() override;
  bool update() override;
  void draw() override;

 private:
  OptionScene() = default;
  bool handleTap();
  void handleKeys();
  void editKeys();
  void editVolume();
  void editVibration();
};

namespace OptionRow {
enum : int16_t { KeySet = 0, Volume = 1, Vibrate = 2, Accept = 3 };
}

// Kept between visits.
struct OptionState {
  int16_t optionRow = 0;
  uint8_t optionEditing = 0;
  int16_t optionSubItem = 0;  // KEY SET: key A-D; VOLUME: 0 SFX, 1 BGM
};
extern OptionState optionState;

// The key line of the options screen's ticker.
extern const char* const optionTickerText;

// Gives key `index` (0-3: A-D) the code; a key that already had it takes the
// old code in exchange.
void assignGameKey(int index, uint8_t code);
