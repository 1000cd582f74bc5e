// The three TOP-10 tables, five ranks at a time, with tabs and page flips that
// ripple down the rows.
#pragma once

#include <cstdint>

#include "engine/scene.h"

class HighScoreScene : public Scene {
 public:
  static HighScoreScene* instance();

  void enter() override;
  void leave() override;
  bool handleInput() override;
  bool update() override;
  void draw() override;

 private:
  HighScoreScene() = default;
  bool changeAllowed() const;
  void flipPage();
  void showTable(int table);
};

constexpr int highScoreRowCount = 5;
// A page or table change waits this many frames after the last one.
constexpr int highScoreChangeGap = 50;
constexpr uint16_t scoreRowFadeIn = 10000;
constexpr uint16_t scoreRowPageFlip = 10001;

extern uint8_t highScorePage;         // 0 ranks 1-5, 1 ranks 6-10
extern uint16_t highScoreLastChange;  // scene time of the last change, 0 at enter
extern const char* const highScoreTickerText;
