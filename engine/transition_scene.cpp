/*
 * Picks the effect routine for each frame of a screen change and tells on which frame each effect
 * ends. start records both scenes and the effect in globals, enter then makes the 240 by 320 work
 * surface, tick dispatches on the effect number, and leave frees the surface. Since those globals
 * are shared, another start overwrites the previous choice.
 */
#include "engine/transition_scene.h"

#include "engine/effect_random.h"
#include "engine/surface.h"

Scene* transitionSource = nullptr;
Scene* transitionTarget = nullptr;
int32_t transitionType = 0;
TransitionScene* transitionInstance = nullptr;
Surface* transitionSurface = nullptr;
CarryOver<uint32_t> dissolveSeed{0};
CarryOver<Random> effectRandom{Random{1}};

TransitionScene* TransitionScene::start(Scene* source, Scene* target, int32_t type) {
  transitionSource = source;
  transitionTarget = target;
  // Resolved before it is stored, so tick and transitionLastFrame see a real effect number and not
  // 46, for which the latter returns 0.
  if (type == TransitionType::Random) type = effectRandom.next() % 46;
  transitionType = type;
  // Screens are singletons for the whole run, and so is this.
  if (!transitionInstance) transitionInstance = new TransitionScene;
  return transitionInstance;
}

TransitionScene* TransitionScene::instance() { return transitionInstance; }
Scene* TransitionScene::target() { return transitionTarget; }

void TransitionScene::enter() {
  time = 0;
  // Cleared to black: some screens draw their picture only once, and whatever a
  // fresh block held would otherwise show through the first frames.
  delete transitionSurface;  // entered again before it left
  transitionSurface = newSurface(240, 320);
  transitionSurface->fill(0);
  if (transitionTarget) transitionTarget->enter();
  transitionRunning = this;
}

void TransitionScene::leave() {
  delete transitionSurface;
  transitionSurface = nullptr;
  // The source is left only here, while the target was entered in enter, so both stay entered for
  // the whole transition.
  if (transitionSource) transitionSource->leave();
  transitionRunning = nullptr;
}

void TransitionScene::keepOnQuit() {
  if (transitionTarget && transitionTarget != this) transitionTarget->keepOnQuit();
}

void TransitionScene::tick() {
  time = static_cast<uint16_t>(time + 1);
  const int c = time;
  const int32_t t = transitionType;
  // The order of the tests matters, as each upper bound relies on the earlier ones having failed:
  // 20 fails <= 19 and passes <= 21, so it fades through colour.
  if (t == 0)
    combWipe(c);
  else if (t == 1)
    shutter(c);
  else if (t <= 13)
    cellWipe(c);
  else if (t <= 19)
    quadrantSlide(c);
  else if (t <= 21)
    fadeThroughColour(c);
  else if (t <= 23)
    irisWipe(c);
  else if (t <= 34)
    softWipe(c);
  else if (t == 35)
    zoomIn(c);
  else if (t == 36)
    zoomOut(c);
  else if (t == 37)
    zoomCross(c);
  else if (t == 38)
    squashFlash(c);
  else if (t <= 42)
    pixelDissolve(c);
  else if (t == 43)
    mosaic(c);
  else if (t <= 45)
    bandFlash(c);
}

// Effects that share a routine can differ in length: cellWipe ends on frame 21 for types 2-5, 27
// for 6-9 and 22 for 10-13.
int transitionLastFrame(int32_t t) {
  if (t < 0) return 0;
  if (t <= 1) return 20;
  if (t <= 5) return 21;
  if (t <= 9) return 27;
  if (t <= 13) return 22;
  if (t <= 17) return 15;
  if (t <= 19) return 20;
  if (t <= 21) return 40;
  if (t <= 23) return 25;
  if (t <= 37) return 20;
  if (t == 38) return 41;
  if (t <= 40) return 30;
  if (t <= 42) return 15;
  if (t == 43) return 20;
  if (t <= 45) return 28;
  return 0;
}
