/*
 * Draws menu containers: a font holder, a group that swaps the target's clip around its children,
 * and a filled box painted beneath its children. Rectangles and styles are copied at construction;
 * the font is only pointed to.
 */
#include "engine/sprites/panel.h"

#include "engine/surface.h"

FontSprite::FontSprite(int16_t x_, int16_t y_, uint8_t state_, const FontDescriptor* font)
    : Sprite(x_, y_, 0, 0, 0, 0), fontDescriptor(font) {
  state = state_;
}

FontSprite::~FontSprite() = default;

ClipGroup::ClipGroup(const Rect* clip_) : Sprite(0, 0, 0, 0, 0, 0) {
  if (clip_) clip = *clip_;
}

ClipGroup::~ClipGroup() = default;

void ClipGroup::draw() {
  if (!renderTarget) return;
  // Restored after the children are drawn, or siblings drawn later would inherit this group's
  // clip.
  const Rect saved = renderTarget->clip;
  renderTarget->clip = clip;
  drawChildren();
  renderTarget->clip = saved;
}

Panel::Panel(const Rect* rect_, const FillStyle* style, uint16_t border)
    : Sprite(0, 0, 0, 0, 0, 0), borderColour(border) {
  if (rect_) rect = *rect_;
  if (style) fillStyle = *style;
}

Panel::~Panel() = default;

void Panel::draw() {
  if (renderTarget) {
    fillRectStyled(*renderTarget, rect, fillStyle);
    if (borderColour != 0) drawRectOutline(*renderTarget, rect, borderColour);
  }
  drawChildren();
}
