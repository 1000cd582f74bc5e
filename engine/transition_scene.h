// The scene that runs two screens at once for a few frames and composes their
// pictures with one of 46 effects, then hands the display to the new screen.
#pragma once

#include <cstdint>

#include "engine/carry_over.h"
#include "engine/scene.h"

struct Surface;

namespace TransitionType {
enum : int32_t { CrossFade = 34, Random = 46 };
}

class TransitionScene : public Scene {
 public:
  // Stores the scenes and the effect (Random picks one of 0-45); the caller
  // then enters the returned singleton with enterScene.
  static TransitionScene* start(Scene* source, Scene* target, int32_t type);
  static TransitionScene* instance();
  static Scene* target();

  void tick() override;
  void enter() override;
  void leave() override;
  // The screen being gone to is the one on its way: it says what is kept.
  void keepOnQuit() override;

  // The effect routines; c is the frame number, 1 on the first frame.
  void combWipe(int c);
  void shutter(int c);
  void cellWipe(int c);
  void quadrantSlide(int c);
  void fadeThroughColour(int c);
  void irisWipe(int c);
  void softWipe(int c);
  void zoomIn(int c);
  void zoomOut(int c);
  void zoomCross(int c);
  void squashFlash(int c);
  void pixelDissolve(int c);
  void mosaic(int c);
  void bandFlash(int c);
};

// One transition at a time: these belong to the running (or last) one.
extern Scene* transitionSource;
extern Scene* transitionTarget;
extern int32_t transitionType;
extern TransitionScene* transitionInstance;
extern Surface* transitionSurface;
// State of the random dissolves, kept from one transition to the next.
extern CarryOver<uint32_t> dissolveSeed;

// The frame on which an effect type hands over; 0 for a value that is no type.
int transitionLastFrame(int32_t type);
