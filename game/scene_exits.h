// The screens a stage hands over to: title, replay list, pause, replay pause,
// game over and stage result. They are built on top of the gameplay, so the
// program's start-up names them here once. A missing one stops the program at
// start-up; asking for one that was never named stops it there and then.
#pragma once

#include <cstdint>

class Scene;

struct SceneExits {
  Scene* (*title)() = nullptr;
  Scene* (*replayList)() = nullptr;
  Scene* (*pause)() = nullptr;
  Scene* (*replayPause)() = nullptr;
  Scene* (*gameOver)() = nullptr;
  Scene* (*stageResult)() = nullptr;
};

// Takes all six exits; aborts, naming it, when one is missing.
void setSceneExits(const SceneExits& exits);

Scene* titleScene();
Scene* replayScene();  // the replay list
Scene* pauseScene();
Scene* replayPauseScene();
Scene* gameOverScene();
Scene* stageResultScene();

// Hands the display from one scene to another through a transition effect;
// returns the scene to enter, null when there is no target.
Scene* startTransition(Scene* from, Scene* to, int32_t effect);
// Where a scene change leads: a transition's target, or the scene itself.
Scene* sceneChangeTarget(Scene* s);
