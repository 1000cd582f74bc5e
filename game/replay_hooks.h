// Where the stage meets the screens and the replay recorder. connectGameState
// points these at the real ones; tests point them at stand-ins. Every hook may
// be null: the stage then goes on without that screen or recording.
#pragma once

class Scene;
class GameScene;

enum class ReplayMark : int { Start = 0, End = 1 };

// Stores the stage's recorded words at its end, and its starting state at its start.
extern void (*recordReplayHook)(GameScene* scene, ReplayMark mark);

// The screens a stage hands over to.
extern Scene* (*titleSceneHook)();
extern Scene* (*replaySceneHook)();  // the replay list
extern Scene* (*pauseSceneHook)();
extern Scene* (*replayPauseSceneHook)();
extern Scene* (*gameOverSceneHook)();

inline void recordStage(GameScene* scene, ReplayMark mark) {
  if (recordReplayHook) recordReplayHook(scene, mark);
}
inline Scene* titleScene() { return titleSceneHook ? titleSceneHook() : nullptr; }
inline Scene* replayScene() { return replaySceneHook ? replaySceneHook() : nullptr; }
inline Scene* pauseScene() { return pauseSceneHook ? pauseSceneHook() : nullptr; }
inline Scene* replayPauseScene() { return replayPauseSceneHook ? replayPauseSceneHook() : nullptr; }
inline Scene* gameOverScene() { return gameOverSceneHook ? gameOverSceneHook() : nullptr; }
