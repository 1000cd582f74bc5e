/*
 * Runs three effects attached to other objects: a timed ray pattern, concentric rings with
 * per-radius tables, and a trail of past positions. Each update prepares the state that the
 * matching draw reads. The ring and trail effects look at the current program word for operations
 * of their own before handing the step to Sprite::update(), so the program position links both
 * layers. The ring tables are heap arrays freed by their sprite, while the trail takes its length
 * from its image set.
 */
#include "engine/sprites/glows.h"

#include "engine/blitter.h"
#include "engine/color.h"
#include "engine/image_set.h"
#include "engine/surface.h"

// ---- RayBurst ----------------------------------------------------------------

RayBurst::RayBurst(int16_t x_, int16_t y_, uint16_t lifetime_) : Sprite(x_, y_, 0, 0, 0, 0), lifetime(lifetime_) {
  // Only the fixed part of the style is set here; the centre is copied from x and y on each
  // update.
  style.colour = 0xFFFF;
  style.alpha = 128;
  style.bandWidth = 15;
  style.period = 60;
  style.phase = 0;
}

bool RayBurst::update() {
  style.cx = x;
  style.cy = y;
  // With a period of 60 the phase runs 10, 20, 30, 40, 50, 0 and repeats. The wrap happens here,
  // so draw() gets a phase below the period.
  style.phase = static_cast<uint8_t>(style.phase + 10);
  if (style.phase >= style.period) style.phase = 0;
  // Counted down before the test, so a lifetime of 1 asks for removal on the first update. A
  // starting 0 would wrap to 65535 instead of ending at once.
  lifetime = static_cast<uint16_t>(lifetime - 1);
  if (lifetime == 0) state = SpriteState::Remove;
  return Sprite::update();
}

void RayBurst::draw() {
  if (renderTarget) drawSunburst(*renderTarget, style);
}

// ---- RadialGlow ----------------------------------------------------------------

RadialGlow::RadialGlow(int16_t x_, int16_t y_, uint8_t count, uint16_t scriptId)
    : Sprite(x_, y_, 0, 0, scriptId, 0),
      // Zeroed: a glow drawn before its program fills them shows nothing.
      ringAlphas(new uint8_t[count ? count : 1]()),
      ringColours(new uint16_t[count ? count : 1]()),
      ringCount(count) {}

RadialGlow::~RadialGlow() {
  delete[] ringAlphas;
  delete[] ringColours;
}

bool RadialGlow::update() {
  // Ranges come from programs; entries past the tables are not written.
  auto inTable = [this](int i) { return i >= 0 && i < ringCount; };
  // Consumes glow words until a word of another kind appears, which is left for Sprite::update().
  // Several table changes therefore take effect in one frame.
  for (;;) {
    const int16_t w = scriptWord();
    int length = 1;
    switch (w) {
      case GlowOp::SetColours:
        // Every ring gets the same single operand, which is why the word is two long whatever the
        // ring count.
        for (int i = 0; i < ringCount; ++i) ringColours[i] = static_cast<uint16_t>(scriptWord(1));
        length = 2;
        break;
      case GlowOp::SetAlphas:
        for (int i = 0; i < ringCount; ++i) ringAlphas[i] = static_cast<uint8_t>(scriptWord(1));
        length = 2;
        break;
      case GlowOp::ColourEnds:
        colourFrom = static_cast<uint16_t>(scriptWord(1));
        colourTo = static_cast<uint16_t>(scriptWord(2));
        length = 3;
        break;
      case GlowOp::AlphaEnds:
        alphaFrom = static_cast<uint8_t>(scriptWord(1));
        alphaTo = static_cast<uint8_t>(scriptWord(2));
        length = 3;
        break;
      case GlowOp::SetRange:
        firstRing = static_cast<uint8_t>(scriptWord(1));
        lastRing = static_cast<uint8_t>(scriptWord(2));
        length = 3;
        break;
      case GlowOp::SetFirst:
        firstRing = static_cast<uint8_t>(scriptWord(1));
        length = 2;
        break;
      case GlowOp::SetLast:
        lastRing = static_cast<uint8_t>(scriptWord(1));
        length = 2;
        break;
      case GlowOp::ShiftRange: {
        const uint8_t top = static_cast<uint8_t>(ringCount - 1);
        // The sums are kept in a byte and then held to the last entry. With 8 rings, 6 shifted by
        // 3 gives 9 and becomes 7; 2 shifted by -3 wraps to 255 and also becomes 7.
        firstRing = static_cast<uint8_t>(firstRing + scriptWord(1));
        lastRing = static_cast<uint8_t>(lastRing + scriptWord(1));
        if (firstRing >= ringCount) firstRing = top;
        if (lastRing >= ringCount) lastRing = top;
        length = 2;
        break;
      }
      case GlowOp::ColourGradient:
        // The range is half open: entry lastRing is left alone. An empty or reversed range colours
        // just firstRing, which also keeps the divisor from being zero.
        if (lastRing > firstRing) {
          for (int i = firstRing; i < lastRing; ++i)
            if (inTable(i))
              ringColours[i] = lerpColor(colourFrom, colourTo, static_cast<uint16_t>(i - firstRing),
                                         static_cast<uint16_t>(lastRing - firstRing));
        } else if (inTable(firstRing)) {
          ringColours[firstRing] = colourFrom;
        }
        break;
      case GlowOp::AlphaRamp:
        // From alpha 0 to 100 over rings 2 to 6, entries 2, 3, 4 and 5 get 0, 25, 50 and 75;
        // alphaTo itself is not reached. The arithmetic is signed, so falling ramps work too.
        if (lastRing > firstRing) {
          for (int i = firstRing; i < lastRing; ++i)
            if (inTable(i))
              ringAlphas[i] =
                  static_cast<uint8_t>(alphaFrom + (i - firstRing) * (alphaTo - alphaFrom) / (lastRing - firstRing));
        } else if (inTable(firstRing)) {
          ringAlphas[firstRing] = alphaFrom;
        }
        break;
      default:
        return Sprite::update();
    }
    pc += length;
  }
}

// Unlike the fill operations, this needs lastRing itself inside the table: with 8 rings, a
// lastRing of 8 draws nothing.
void RadialGlow::draw() {
  // The outer radius passed is exclusive, so the range's last entry is not drawn.
  if (renderTarget && firstRing < lastRing && lastRing < ringCount)
    drawRing(*renderTarget, x, y, firstRing, static_cast<uint8_t>(lastRing - 1), ringAlphas, ringColours,
             BlitMode::Alpha);
}

// ---- Trail -------------------------------------------------------------------

Trail::Trail(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId, uint16_t imageSetId)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId) {
  // One position per frame; without an image set the length is 0 and the history stays empty.
  trailLength = imageSet ? imageSet->count : 0;
  history.assign(trailLength, Point{0, 0});
}

bool Trail::update() {
  // The parent's move shifts the whole trail, not the trail's own position.
  offsetX = static_cast<int16_t>(offsetX + moveX);
  offsetY = static_cast<int16_t>(offsetY + moveY);
  // Cleared before the base update so that the move already added to the offset is not counted
  // again.
  moveX = moveY = 0;
  // The program stands on the shrink word while the trail empties from its head.
  if (scriptWord() == TrailOp::Shrink) {
    // With three frames waitCount goes 1, 2, 3 on successive updates; the fourth resets it and
    // steps past the word.
    if (waitCount < static_cast<int16_t>(trailLength)) {
      waitCount = static_cast<int16_t>(waitCount + 1);
    } else {
      waitCount = 0;
      pc += 1;
    }
  }
  if (filled < trailLength) ++filled;
  // Copies from the oldest end so no entry is overwritten before it has moved on. Slot 0 is
  // written after the base update and so holds the position after this frame's move.
  for (int i = filled - 1; i >= 1; --i) history[i] = history[i - 1];
  if (!Sprite::update()) return false;
  if (trailLength > 0) history[0] = Point{x, y};
  return true;
}

void Trail::draw() {
  if (!imageSet || !renderTarget) return;
  // Skipping the first waitCount entries removes the newest images first. Entry i uses frame i, so
  // an image's age picks its picture.
  const int start = scriptWord() == TrailOp::Shrink ? waitCount : 0;
  for (int i = start; i < filled; ++i) {
    const Surface* f = imageSet->frame(static_cast<uint16_t>(i));
    if (!f || !f->pixels) continue;
    blit(*renderTarget, *f, static_cast<int16_t>(history[i].x + offsetX - width / 2),
         static_cast<int16_t>(history[i].y + offsetY - height / 2), nullptr, BlitMode::KeyedCopy, 0, 0);
  }
}
