/*
 * Keeps the pointers through which engine code reaches the game's score counter and stage number.
 * setEngineWaysUp refuses a null before storing anything, and the accessors test again on every
 * call, because restoreEngineWaysUp stores its argument unchecked and may put nulls back.
 */
#include "engine/ways_up.h"

#include <cstdio>
#include <cstdlib>

namespace {

EngineWaysUp waysUp;

[[noreturn]] void missing(const char* name) {
  std::fprintf(stderr, "skylance: the engine's way up to the game's %s was never connected\n", name);
  std::abort();
}

template <typename T>
T& follow(T* value, const char* name) {
  if (!value) missing(name);
  return *value;
}

}  // namespace

void setEngineWaysUp(const EngineWaysUp& w) {
  if (!w.scoreCounter) missing("score counter");
  if (!w.stageIndex) missing("stage number");
  waysUp = w;
}

uint16_t& gameScoreCounter() { return follow(waysUp.scoreCounter, "score counter"); }
uint8_t& gameStageIndex() { return follow(waysUp.stageIndex, "stage number"); }

EngineWaysUp engineWaysUp() { return waysUp; }
void restoreEngineWaysUp(const EngineWaysUp& w) { waysUp = w; }
