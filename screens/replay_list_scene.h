// The replay browser: the files of the "replay" folder newest first, each as
// its start date and time and its number of recorded stages; sorting by either
// column, picking a file and a stage, deleting, and playing one stage back.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ptr_array.h"
#include "engine/scene.h"

class ScrollBar;

class ReplayScene : public Scene {
 public:
  static ReplayScene* instance();

  void enter() override;
  void leave() override;
  bool handleInput() override;
  void draw() override;
  // Stable: equal keys keep their order. The selection index is left alone.
  void sort();

  int32_t sortMode = 1;  // 0 name up, 1 name down (newest first), 2 stages up, 3 stages down
  ScrollBar* scrollBar = nullptr;
  // PLAY held on a stage that was refused: not tried again until let go.
  bool refusedWhileHeld = false;

 private:
  ReplayScene() = default;
  // False when the chosen stage could not be started.
  bool play();
  void removeSelected();
  void back();
  // At enter: selects the file chosen at the last visit and scrolls it into view.
  void keepTheChoice();
};

// Kept across visits. Each name is its own zero-filled 32-character buffer
// holding "yymmddhhmmssN.rep"; the count is the list's, not the array's.
constexpr uint16_t replayListLimit = 32767;  // what the scroll bar can count
extern PtrArray<char> replayNames;
extern uint16_t replayCount;

struct ReplaySelection {
  uint16_t file = 0;
  uint8_t stage = 0;
  uint16_t stageCount = 0;  // N of the selected file, worked out while drawing
  // What the list showed when it was left: the selected file by name (the list
  // is made and sorted again at every visit) and its first row.
  std::string chosenName;
  int16_t firstRow = 0;
};
extern ReplaySelection replaySelection;

// Lists "replay/" again into replayNames: only plain files (no links) with
// names of the game's own pattern.
void listReplayFiles();
