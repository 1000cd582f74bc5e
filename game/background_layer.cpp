/*
 * Scrolls a 240 by 320 picture with wrap-around and draws it opaque, translucent or zoomed. update
 * runs the layer's own script commands before the sprite's, then brings the position back onto the
 * screen, which drawWrapped relies on. draw chooses the tinted copy over the image set's first
 * frame and picks the blit from alpha and zoom. The zoom works through one scratch surface shared
 * by all layers.
 */
#include "game/background_layer.h"

#include <initializer_list>
#include <new>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/surface.h"

namespace {
// One screen-sized surface for every zooming layer: a zooming draw fills it
// whole before it reads it, so the layers can share it, and a layer that a
// timeline sends mid-stage builds no surface of its own for it.
Surface* zoomScratch = nullptr;
}  // namespace

void prepareBackgroundLayers() {
  if (!zoomScratch) zoomScratch = newSurface(BackgroundLayer::screenW, BackgroundLayer::screenH);
}

BackgroundLayer::BackgroundLayer(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                                 uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId) {
  prepareBackgroundLayers();  // made at start-up; here only for a layer made without it
}

BackgroundLayer::~BackgroundLayer() {
  delete tinted;
}

bool BackgroundLayer::update() {
  // Runs every leading layer command in the same frame, each an opcode and one operand, and leaves
  // the first other word to Sprite::update. AddAlpha wraps at 8 bits: 128 plus -8 gives 120, but 4
  // plus -8 gives 252, which hides the layer.
  for (;;) {
    const int16_t word = scriptWord();
    const int16_t n = scriptWord(1);
    if (word == BackgroundOp::SetAlpha)
      alpha = static_cast<uint8_t>(n);
    else if (word == BackgroundOp::AddAlpha)
      alpha = static_cast<uint8_t>(alpha + n);
    else if (word == BackgroundOp::SetZoom)
      zoom = n > 0 ? 1 : 0;
    else
      break;
    pc += 2;
  }
  if (!Sprite::update()) return false;
  // Corrects by one screen at most, so 245 becomes 5 and -3 becomes 237; a step that overshoots by
  // more than a screen stays outside after this.
  if (x >= screenW) x = static_cast<int16_t>(x - screenW);
  else if (x < 0) x = static_cast<int16_t>(x + screenW);
  if (y >= screenH) y = static_cast<int16_t>(y - screenH);
  else if (y < 0) y = static_cast<int16_t>(y + screenH);
  return true;
}

bool BackgroundLayer::collide(Sprite*) { return false; }

void BackgroundLayer::setTint(uint16_t colour) {
  Surface* picture = imageSet ? imageSet->frame(0) : nullptr;
  if (!picture) return;
  if (!tinted) tinted = newSurface(screenW, screenH);
  // Starts again from the untinted picture each time, so repeated tints do not build up.
  blit(*tinted, *picture, 0, 0, nullptr, BlitMode::KeyedCopy, 0, 0);
  tinted->fadeTo(colour, 128);
}

// The picture with its top-left corner at (x, y), wrapped round the screen.
void BackgroundLayer::drawWrapped(Surface& dst, const Surface& p, uint16_t mode, uint16_t param) {
  const int px = x, py = y;
  // Cuts the picture at the screen's edges into four parts. At (60, 100) the source part (0,
  // 0)-(180, 220) lands at (60, 100), and the corner (180, 220)-(240, 320) that falls off lands at
  // (0, 0).
  const Rect parts[4] = {Rect::make(screenW - px, screenH - py, screenW, screenH),
                         Rect::make(0, screenH - py, screenW - px, screenH),
                         Rect::make(screenW - px, 0, screenW, screenH - py),
                         Rect::make(0, 0, screenW - px, screenH - py)};
  const int16_t at[4][2] = {{0, 0}, {x, 0}, {0, y}, {x, y}};
  for (int i = 0; i < 4; ++i) {
    // With x at 0 the two left-hand parts have no width, and with y at 0 the two upper ones have
    // no height.
    if (parts[i].left >= parts[i].right || parts[i].top >= parts[i].bottom) continue;
    blit(dst, p, at[i][0], at[i][1], &parts[i], mode, param, 0);
  }
}

void BackgroundLayer::draw() {
  if (alpha >= hiddenAlpha || !renderTarget) return;
  const Surface* picture = tinted;
  if (!picture && imageSet) picture = imageSet->frame(0);
  if (!picture) return;
  // Tested before zoom, so a fully opaque layer is drawn unzoomed.
  if (alpha == 0) {
    drawWrapped(*renderTarget, *picture, BlitMode::OpaqueRows, 0);
  } else if (!zoom || !zoomScratch) {
    drawWrapped(*renderTarget, *picture, BlitMode::Alpha, alpha);
  } else {
    Surface& scratch = *zoomScratch;
    // The wrapped picture is put together first, so that one scaled blit can cover the seams.
    drawWrapped(scratch, *picture, BlitMode::OpaqueRows, 0);
    // The source shrinks as alpha grows, which enlarges the picture. Alpha 128 gives insets of 48
    // and 64, so (48, 64)-(191, 255) fills the screen; the largest drawn value, 247, gives 90 and
    // 123, which still leaves a non-empty source.
    const int inX = 3 * (alpha / 8), inY = alpha / 2;
    const Rect from = Rect::make(inX, inY, screenW - 1 - inX, screenH - 1 - inY);
    const Rect to = Rect::make(0, 0, screenW, screenH);
    blitScaled(*renderTarget, scratch, to, from, BlitMode::Alpha, alpha, 0);
  }
}

Sprite* createBackgroundLayer(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                              uint16_t extra) {
  auto* layer = new (std::nothrow) BackgroundLayer(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                   static_cast<int16_t>(speed), direction, scriptId, imageSetId);
  // A colour of 0 means no tint, so it cannot be asked for as a colour here. A failed allocation
  // returns null to the caller.
  if (layer && extra != 0) layer->setTint(extra);
  return layer;
}
