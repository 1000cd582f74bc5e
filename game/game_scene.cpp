#include "game/game_scene.h"

// The stage itself is still to come: the scene runs an empty tree for now.
GameScene* GameScene::instance() {
  static GameScene* scene = new GameScene;
  return scene;
}

GameScene* GameScene::newPlayer() { return this; }
void GameScene::enter() {}
void GameScene::leave() { Scene::leave(); }
bool GameScene::handleInput() { return Scene::handleInput(); }
bool GameScene::update() { return Scene::update(); }
void GameScene::draw() { Scene::draw(); }
