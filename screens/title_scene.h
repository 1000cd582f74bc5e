// The main menu over a rising flame, with its once-a-run intro, and the plain
// dark background several screens start from.
#pragma once

#include <cstdint>

#include "engine/scene.h"
#include "engine/sprites/panel.h"

class BackgroundFill : public FontSprite {
 public:
  BackgroundFill();
  ~BackgroundFill() override;
  void draw() override;

  int16_t fillColour = 1;  // RGB565, near-black
};

class TitleScene : public Scene {
 public:
  static TitleScene* instance();

  void enter() override;
  void leave() override;
  bool handleInput() override;
  bool update() override;
  void draw() override;

 private:
  TitleScene() = default;
  void activate(int item);
  void drawIntro(Surface& s, int c);
  void drawMenu(Surface& s);
};

constexpr uint16_t titleIntroFrames = 129;
constexpr int titleItemCount = 5;

// Kept for the whole run: the intro plays once, and the menu comes back as it was left.
extern uint16_t titleIntroCounter;
extern uint8_t titleSelectedItem;
extern uint8_t titleHighlightWidths[titleItemCount];
extern int16_t titleBounce;
extern uint8_t titleBounceDown;
extern const char* const titleMenuTexts[titleItemCount];
