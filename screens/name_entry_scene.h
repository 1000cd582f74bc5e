// The name entry after a game that made the TOP 10, and ScoreRow, the framed
// row that shows one TOP-10 record here and on the high-score screen.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "game/records.h"

class SoftKeyboard;

namespace ScoreRowScript {
enum : uint16_t { FadeIn = 10000, PageFlip = 10001 };
}
// The page-flip word of the built-in programs.
constexpr int16_t scoreRowFlipWord = 200;
// The built-in programs, by id - 10000.
extern const MotionScript scoreRowScripts[2];

class ScoreRow : public Sprite {
 public:
  // Row `row` (0-9) of table shownTable at (x, y); style 4 hides the content.
  ScoreRow(int16_t x, int16_t y, uint16_t row, uint8_t style);
  ~ScoreRow() override;

  // Starts a built-in program (10000 or 10001) with the overlay clear.
  void play(uint16_t id);

  bool update() override;
  void draw() override;

  uint16_t rank = 1;   // 1-10
  uint8_t recopy = 0;  // the table changed: the next page flip lands on ranks 1-5
  HighScoreRecord record{};
};

class NameEntryScene : public Scene {
 public:
  static NameEntryScene* instance();

  void enter() override;
  void leave() override;
  bool handleInput() override;
  void draw() override;

  SoftKeyboard* keyboard = nullptr;  // in the tree, freed with it

 private:
  NameEntryScene() = default;
};
