/*
 * Shows the loading screen and leaves it once the loader has reported ten steps. enter builds the
 * pictures and the gauge, draw copies the shared progress into the gauge, and handleInput watches
 * the same counter to start the cross-fade to sceneAfterLoading. The first handleInput call that
 * still has to wait also raises the loader's priority and narrows the clip to the gauge strip.
 */
#include "engine/loading_scene.h"

#include "engine/blitter.h"
#include "engine/draw.h"
#include "engine/load_progress.h"
#include "engine/logo_scene.h"
#include "engine/sprites/gauge.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"

uint8_t loadingFirstCall = 0;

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
  gauge = new Gauge(130, gaugeTop, 0, 10);
  emblem = new Surface;
  buildEmblem(emblem);
}

void LoadingScene::leave() {
  Scene::reset();
  for (Surface** s : {&emblem, &loadingText}) {
    delete *s;
    *s = nullptr;
  }
  // The gauge is not in the scene's tree, so it is deleted here by hand.
  delete gauge;
  gauge = nullptr;
}

bool LoadingScene::handleInput() {
  // Acquire pairs with the release in reportLoadProgress: whoever reads 10 here also sees the data
  // loaded before it.
  if (loadProgress.load(std::memory_order_acquire) >= 10) {
    if (sceneAfterLoading)
      enterScene(TransitionScene::start(this, sceneAfterLoading, TransitionType::CrossFade));
    // Undoes the gauge-strip clip, which would otherwise stay set on the shared render target.
    if (renderTarget) renderTarget->clip.top = 0;
    return true;
  }
  if (!loadingFirstCall) {
    loadingFirstCall = 1;
    // The loader started below normal priority so that the logo ran smoothly;
    // now that the screen only waits for it, it may have its full share.
    if (const platform::ThreadId loader = loaderThreadId.load(std::memory_order_acquire))
      platform::setThreadPriority(loader, platform::ThreadPriority::Normal);
    // From here on only the gauge strip is presented.
    if (renderTarget) renderTarget->clip.top = gaugeTop;
  }
  return false;
}

void LoadingScene::draw() {
  if (!renderTarget || !gauge) return;
  // Relaxed is enough, since this value only fills the gauge and guards no data.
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
