// A screen or game state: a sprite tree, its display layers and a frame counter.
#pragma once

#include <cstdint>

#include "engine/ptr_array.h"

class Sprite;
struct Surface;

class Scene {
 public:
  Scene();
  virtual ~Scene();

  // The six virtual operations, in their fixed order.
  virtual void tick();
  virtual void enter();
  virtual void leave();
  virtual bool handleInput();
  virtual bool update();
  virtual void draw();
  // The program is closing while this screen is current: it settles what its
  // own way on would have kept (a finished game's score, say). Nothing by default.
  virtual void keepOnQuit();

  void addLayer(Sprite* s);
  void setLayer(Sprite* s, std::size_t index);
  void appendToList(Sprite* s);
  void addToLayer(Sprite* s, std::size_t index);
  Sprite* layer(std::size_t index);  // extends the list with nulls, like PtrArray::at
  void reset();
  // One frame without input into `target` (or the current render target).
  void renderInto(Surface* target);

  Sprite* root = nullptr;
  Sprite* subject = nullptr;
  PtrArray<Sprite> layers;
  uint16_t time = 0;
};

extern Scene* currentScene;
extern Scene* transitionRunning;

void setScene(Scene* s);
void enterScene(Scene* s);
void replaceScene(Scene* s);
