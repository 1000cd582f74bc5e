/*
 * Defines the hooks through which a stage reaches its screens and recorder, initially null.
 */
#include "game/replay_hooks.h"

void (*recordReplayHook)(GameScene*, ReplayMark) = nullptr;
Scene* (*titleSceneHook)() = nullptr;
Scene* (*replaySceneHook)() = nullptr;
Scene* (*pauseSceneHook)() = nullptr;
Scene* (*replayPauseSceneHook)() = nullptr;
Scene* (*gameOverSceneHook)() = nullptr;
