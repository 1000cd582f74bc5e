/*
 * Runs a screen as a sprite tree under root, with a separate list that finds layers by index. A
 * tick advances the time, then handles input, updates and draws. The default leave() deletes the
 * whole tree, so a scene entered again must rebuild its content.
 */
#include "engine/scene.h"

#include "engine/input.h"
#include "engine/sprite.h"
#include "engine/surface.h"

Scene* currentScene = nullptr;
Scene* transitionRunning = nullptr;

Scene::Scene() : root(new Sprite(0, 0, 0, 0, 0, 0)) {}
Scene::~Scene() { delete root; }

void Scene::tick() {
  time = static_cast<uint16_t>(time + 1);
  handleInput();
  update();
  draw();
}

void Scene::enter() {}
void Scene::leave() { reset(); }
bool Scene::handleInput() { return root->handleInput(); }

bool Scene::update() {
  // Sprites updated below see this scene as current even when another one is running; the old
  // value comes back afterwards.
  Scene* saved = currentScene;
  currentScene = this;
  bool r = root->update();
  currentScene = saved;
  return r;
}

void Scene::draw() { root->draw(); }
void Scene::keepOnQuit() {}

void Scene::addLayer(Sprite* s) {
  root->addChildBack(s);
  layers.append(s);
}

void Scene::setLayer(Sprite* s, std::size_t index) {
  root->addChildBack(s);
  layers.at(index) = s;
}

void Scene::appendToList(Sprite* s) { layers.append(s); }

void Scene::addToLayer(Sprite* s, std::size_t index) {
  if (Sprite* l = layers.at(index)) l->addChildBack(s);
}

Sprite* Scene::layer(std::size_t index) { return layers.at(index); }

void Scene::reset() {
  // The list goes first, as it points to sprites in the tree about to be deleted.
  layers.clear();
  time = 0;
  delete root;
  root = new Sprite(0, 0, 0, 0, 0, 0);
}

void Scene::renderInto(Surface* target) {
  time = static_cast<uint16_t>(time + 1);
  Surface* savedTarget = renderTarget;
  Scene* savedScene = currentScene;
  currentScene = this;
  if (target) renderTarget = target;
  update();
  draw();
  renderTarget = savedTarget;
  currentScene = savedScene;
}

void setScene(Scene* s) {
  if (currentScene) currentScene->leave();
  currentScene = s;
  s->enter();
}

// Unlike setScene, this does not call leave() on the old scene, which keeps its tree.
void enterScene(Scene* s) {
  resetKeyRepeat();
  currentScene = s;
  s->enter();
}

void replaceScene(Scene* s) {
  resetKeyRepeat();
  if (currentScene) currentScene->leave();
  currentScene = s;
}
