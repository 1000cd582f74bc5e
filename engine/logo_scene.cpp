/*
 * Plays the start-up animation and hands over to the loading screen. start stores the scene that
 * the loading screen will enter later, enter builds the emblem and caption surfaces, and draw
 * derives each picture from the frame counter alone, apart from the shine, which is painted into
 * the emblem surface itself. After logoFrames frames handleInput starts a cross-fade, and leave
 * frees the surfaces. The emblem and caption helpers also serve the loading screen.
 */
#include "engine/logo_scene.h"

#include <algorithm>

#include "engine/blitter.h"
#include "engine/draw.h"
#include "engine/loading_scene.h"
#include "engine/math_tables.h"
#include "engine/sprites/backgrounds.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"

Scene* sceneAfterLoading = nullptr;
const char* const captionLine = " FLY HIGH, FLY FAST!";

FontDescriptor captionFont() {
  FontDescriptor f;
  f.glyphWidth = 8;
  f.glyphHeight = 15;
  f.glyphs = engineFonts()[0].glyphs;
  f.flags = FontFlags::Gradient | FontFlags::ByRow;
  f.colour = 0xFFE0;
  f.gradientEnd = 0xF800;
  f.gradient2Start = 0x001F;
  f.gradient2End = 0xFFFF;
  return f;
}

void drawEmblem(Surface* s) {
  drawBevelBox(*s, 1, 1, 59, 59, 0x001F, 0x07E0);
  static constexpr int16_t outlines[7][4] = {{0, 0, 59, 59},   {1, 1, 29, 58},   {30, 1, 58, 58}, {15, 11, 16, 49},
                                             {17, 29, 28, 30}, {31, 20, 44, 21}, {46, 40, 58, 41}};
  for (const auto& o : outlines) drawRectOutline(*s, Rect::make(o[0], o[1], o[2], o[3]), 0xFFE0);
}

// The surface must be 60 x 60 before drawing; drawEmblemShine indexes its pixels with a fixed row
// length of 60.
void buildEmblem(Surface* s) {
  s->create(60, 60);
  drawEmblem(s);
}

// Redraws the whole emblem first, which wipes the previous band. The last diagonal is 59 + 59 =
// 118, so a start above that leaves the plain emblem.
void drawEmblemShine(Surface* s, uint16_t start, uint16_t width) {
  drawEmblem(s);
  // Compared as whole numbers: a start just below zero wraps far past the
  // last diagonal and draws no band.
  const int first = start, last = static_cast<int>(start) + width;
  for (int r = 0; r < 60; ++r)
    for (int c = 0; c < 60; ++c)
      if (first <= r + c && r + c <= last) s->pixels[r * 60 + c] = 0xFFFF;
}

namespace {
LogoScene* logoInstance = nullptr;
}

LogoScene* LogoScene::start(Scene* next) {
  sceneAfterLoading = next;
  if (!logoInstance) logoInstance = new LogoScene;
  return logoInstance;
}

void LogoScene::enter() {
  addLayer(new StreakGrid);
  emblem = new Surface;
  buildEmblem(emblem);
  caption = newSurface(170, 18);
  caption->drawText(0, 0, captionLine, captionFont());
}

void LogoScene::leave() {
  Scene::reset();
  for (Surface** s : {&emblem, &caption}) {
    delete *s;
    *s = nullptr;
  }
}

bool LogoScene::handleInput() {
  if (time >= logoFrames) {
    enterScene(TransitionScene::start(this, LoadingScene::instance(), TransitionType::CrossFade));
    return true;
  }
  return false;
}

void LogoScene::draw() {
  Scene::draw();
  if (!renderTarget || !emblem || !caption) return;
  Surface& rt = *renderTarget;
  const int t = time;
  if (t <= 62) {
    // Three discs circling (120, 120) a third of a turn apart, closing in and
    // turning white.
    uint8_t alphas[32];
    // Opacity falls from the centre outwards, and more steeply as t grows.
    for (int i = 0; i < 32; ++i) alphas[i] = static_cast<uint8_t>(std::max(255 - 8 * i - (i * t) / 8, 0));
    // The channels are packed as 5-6-5 bits. At t = 62 the first colour reaches 31, 63, 31, which
    // is white, and none of the terms overflows its field.
    const uint16_t discColour[3] = {
        static_cast<uint16_t>((16 + t / 4) << 11 | (32 + t / 2) << 5 | (t / 2)),
        static_cast<uint16_t>((16 + t / 4) << 11 | t << 5 | (16 + t / 4)),
        static_cast<uint16_t>((t / 2) << 11 | (32 + t / 2) << 5 | (16 + t / 4)),
    };
    for (int k = 0; k < 3; ++k) {
      uint16_t colours[32];
      std::fill(colours, colours + 32, discColour[k]);
      int16_t phase = 0, dx = 0, dy = 0;
      // The speed is in half pixels, so the offset is doubled below: at t = 0 the first disc has
      // dx 31 and sits at x = 182. At t = 62 the radius is 0 and the discs coincide.
      polarStep(phase, (4 * t + 120 * k) % 360, 62 - t, dx, dy);
      drawRing(rt, static_cast<int16_t>((60 + dx) * 2), static_cast<int16_t>((60 + dy) * 2), 0, 32, alphas, colours,
               BlitMode::Alpha);
    }
    return;
  }
  // The white disc opens with its brightest edge at the rim.
  const int b = t - 50;
  uint8_t alphas[52];
  uint16_t white[52];
  for (int i = 0; i < 52; ++i) {
    alphas[i] = static_cast<uint8_t>(i > b ? 0 : std::max(255 - 8 * (b - i), 0));
    white[i] = 0xFFDF;
  }
  drawRing(rt, 120, 120, 0, 52, alphas, white, BlitMode::Alpha);
  // The emblem grows while it fades in.
  const int c = t - 60;
  const uint16_t level = static_cast<uint16_t>(std::max(255 - 2 * c, 0));
  // The half-size reaches 30, the emblem's natural size, at t = 120; from then on a plain blit
  // does. The level runs down to 0 at t = 188.
  const int d = std::min(c / 2, 30);
  if (d < 30)
    blitScaled(rt, *emblem, Rect::make(120 - d, 120 - d, 120 + d, 120 + d), Rect::make(0, 0, 60, 60),
               BlitMode::Alpha, level, 0);
  else
    blit(rt, *emblem, 90, 90, nullptr, BlitMode::Alpha, level, 0);
  // The shine is drawn into the emblem, so it shows from the next frame.
  const int g = t % 200;
  // At t = 181 the start is -8 and wraps, drawing no band; at 182 it is 0. From 197 on it is at
  // least 120, so the sweep ends with a plain emblem.
  if (g > 180) drawEmblemShine(emblem, static_cast<uint16_t>(8 * (g - 182)), 16);
  if (t >= 80) {
    // The caption arrives squeezed, stretches, then settles.
    const int k = t < 112 ? t - 80 : 31;
    // e goes from 16 at t = 80 to 0 at t = 96 and back up to 15, where it stays from t = 111. The
    // rows go from 200-217 to 168-249 and settle at 198-219.
    const int e = t < 96 ? 16 - k : k - 16;
    const Rect dst = Rect::make(37, 168 + 2 * e, 206, 249 - 2 * e);
    if (k <= 14)
      blitScaled(rt, *caption, dst, Rect::make(0, 0, 169, 17), BlitMode::KeyedAlpha,
                 static_cast<uint16_t>(255 - 8 * k), 0);
    else
      blitScaled(rt, *caption, dst, Rect::make(0, 0, 169, 17), BlitMode::KeyedCopy, 0, 0);
  }
}
