#include "engine/loading_scene.h"

#include "engine/blitter.h"
#include "engine/draw.h"
#include "engine/load_progress.h"
#include "engine/logo_scene.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"

uint8_t loadingFirstCall = 0;

// ---- the gauge -------------------------------------------------------------------

CellGauge::CellGauge(int16_t x_, int16_t y_, uint8_t value_, uint8_t max_)
    : Sprite(x_, y_, 0, 0, 0, 0), max(max_), value(value_) {}

bool CellGauge::update() {
  ticks = static_cast<uint16_t>(ticks + 1);
  return true;
}

void CellGauge::draw() {
  if (max == 0 || !renderTarget) return;
  Surface& s = *renderTarget;
  // The light moves one cell every two frames.
  const int lit = (ticks / 2) % max;
  for (int i = 0; i < max; ++i) {
    const int16_t c = static_cast<int16_t>(x + 10 * i);
    const uint16_t colour = i == lit ? 0xFFFF : 0x8410;
    auto line = [&](int x0, int y0, int x1, int y1, uint16_t col) {
      s.drawLine(static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                 static_cast<int16_t>(y1), col);
    };
    hLine(s, c, y, static_cast<int16_t>(c + 6), colour);
    line(c, y, c + 7, y + 7, colour);
    line(c + 7, y, c + 14, y + 7, colour);
    line(c, y + 14, c + 7, y + 7, colour);
    line(c + 7, y + 14, c + 14, y + 7, colour);
    hLine(s, c, static_cast<int16_t>(y + 14), static_cast<int16_t>(c + 6), colour);
    if (i <= value)
      for (int j = 2; j <= 4; ++j) {
        line(c + j + 2, y + 2, c + j + 7, y + 7, 0xFFE8);
        line(c + j + 2, y + 12, c + j + 7, y + 7, 0xFFE8);
      }
  }
}

// ---- the screen ------------------------------------------------------------------

namespace {
LoadingScene* loadingInstance = nullptr;
constexpr int16_t gaugeTop = 296;
}  // namespace

LoadingScene* LoadingScene::instance() {
  if (!loadingInstance) loadingInstance = new LoadingScene;
  return loadingInstance;
}

void LoadingScene::enter() {
  loadingText = newSurface(80, 18);
  loadingText->drawText(0, 0, "LOADING...", captionFont());
  gauge = new CellGauge(130, gaugeTop, 0, 10);
  emblem = new Surface;
  buildEmblem(emblem);
}

void LoadingScene::leave() {
  Scene::reset();
  for (Surface** s : {&emblem, &loadingText}) {
    if (*s) (*s)->freePixels();
    delete *s;
    *s = nullptr;
  }
  delete gauge;
  gauge = nullptr;
}

bool LoadingScene::handleInput() {
  if (loadProgress.load(std::memory_order_acquire) >= 10) {
    if (sceneAfterLoading)
      enterScene(TransitionScene::start(this, sceneAfterLoading, TransitionType::CrossFade));
    if (renderTarget) renderTarget->clip.top = 0;
    return true;
  }
  if (!loadingFirstCall) {
    loadingFirstCall = 1;
    // The loader started below normal priority so the logo ran smoothly; the
    // desktop scheduler needs no raise while the screen waits.
    // From here on only the gauge strip is presented.
    if (renderTarget) renderTarget->clip.top = gaugeTop;
  }
  return false;
}

void LoadingScene::draw() {
  if (!renderTarget || !gauge) return;
  gauge->value = static_cast<uint8_t>(loadProgress.load(std::memory_order_relaxed));
  gauge->ticks = time;
  gauge->draw();
  if (time <= 1) {
    Surface& rt = *renderTarget;
    rt.drawText(37, 200, captionLine, captionFont());
    blit(rt, *emblem, 90, 90, nullptr, BlitMode::KeyedCopy, 0, 0);
    blit(rt, *loadingText, 140, 282, nullptr, BlitMode::KeyedCopy, 0, 0);
  }
}
