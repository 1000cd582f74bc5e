// The start-up screens: the logo animation over a streak grid, then the
// loading screen that waits for the loader thread's ten progress steps.
#pragma once

#include <cstdint>

#include "engine/font.h"
#include "engine/scene.h"

struct Surface;

// The scene shown once loading has finished.
extern Scene* sceneAfterLoading;

// The line under the emblem on both screens; its leading blank is part of it.
extern const char* const captionLine;
// 8 x 15 glyphs with a yellow-to-red gradient down the rows.
FontDescriptor captionFont();

// Makes the surface 60 x 60 and draws the emblem into it.
void buildEmblem(Surface* s);
void drawEmblem(Surface* s);
// The emblem with a white band over the diagonals start .. start + width.
void drawEmblemShine(Surface* s, uint16_t start, uint16_t width);

class LogoScene : public Scene {
 public:
  static LogoScene* start(Scene* next);

  void enter() override;
  void leave() override;
  bool handleInput() override;
  void draw() override;

  Surface* emblem = nullptr;   // 60 x 60
  Surface* caption = nullptr;  // 170 x 18
};

// How long the logo runs before it fades to the loading screen.
constexpr uint16_t logoFrames = 210;
