/*
 * Keeps one table of functions that return the next screens, and calls the matching entry each
 * time a screen is asked for. setSceneExits has to run first, since following an unset entry ends
 * the program.
 */
#include "game/scene_exits.h"

#include <cstdio>
#include <cstdlib>

#include "engine/transition_scene.h"

namespace {

SceneExits exits;

[[noreturn]] void missing(const char* name) {
  std::fprintf(stderr, "skylance: the stage's exit to the %s screen was never connected\n", name);
  std::abort();
}

// Only a null function pointer aborts; a null scene returned by the exit is passed on.
Scene* follow(Scene* (*exit)(), const char* name) {
  if (!exit) missing(name);
  return exit();
}

}  // namespace

void setSceneExits(const SceneExits& e) {
  const struct {
    Scene* (*exit)();
    const char* name;
  } all[] = {{e.title, "title"},           {e.replayList, "replay list"}, {e.pause, "pause"},
             {e.replayPause, "replay pause"}, {e.gameOver, "game over"},     {e.stageResult, "stage result"}};
  for (const auto& x : all)
    if (!x.exit) missing(x.name);
  exits = e;
}

Scene* titleScene() { return follow(exits.title, "title"); }
Scene* replayScene() { return follow(exits.replayList, "replay list"); }
Scene* pauseScene() { return follow(exits.pause, "pause"); }
Scene* replayPauseScene() { return follow(exits.replayPause, "replay pause"); }
Scene* gameOverScene() { return follow(exits.gameOver, "game over"); }
Scene* stageResultScene() { return follow(exits.stageResult, "stage result"); }

Scene* startTransition(Scene* from, Scene* to, int32_t effect) {
  return to ? TransitionScene::start(from, to, effect) : nullptr;
}

// The test of s comes first so that null stays null even when there is no transition instance.
Scene* sceneChangeTarget(Scene* s) { return s && s == TransitionScene::instance() ? TransitionScene::target() : s; }
