// Containers the menu pages are built from: a sprite carrying a font, a group
// drawn under a clip of its own, and a filled, optionally bordered rectangle.
#pragma once

#include <cstdint>

#include "engine/draw.h"
#include "engine/rect.h"
#include "engine/sprite.h"

struct FontDescriptor;

class FontSprite : public Sprite {
 public:
  FontSprite(int16_t x, int16_t y, uint8_t state, const FontDescriptor* font);
  ~FontSprite() override;

  const FontDescriptor* fontDescriptor = nullptr;  // not owned
};

// Draws only its children, clipped to `clip` alone: it replaces the target's
// clip rather than narrowing it, so a nested group may reach outside its outer one.
class ClipGroup : public Sprite {
 public:
  explicit ClipGroup(const Rect* clip);
  ~ClipGroup() override;
  void draw() override;

  Rect clip;
};

// A styled fill with an optional border under its children, drawn even when
// hidden. Screens restyle it from frame to frame to highlight a row.
class Panel : public Sprite {
 public:
  Panel(const Rect* rect, const FillStyle* style, uint16_t borderColour);
  ~Panel() override;
  void draw() override;

  Rect rect;
  uint16_t borderColour = 0;  // 0: no border
  FillStyle fillStyle;
};
