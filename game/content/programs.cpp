#include "game/content/programs.h"

#include "engine/motion_script.h"
#include "engine/registry.h"

namespace {

using script::label;
using script::ref;

// Frames 0 and 1 on alternate frames; removed once below the field.
constexpr auto wreck = script::assemble<10>({label(0), 16, 0, 2, 16, 1, 2, 23, 1000, 11, ref(0)});

// Speed + 1 every 20 frames, six times, then halt.
constexpr auto speedUp = script::assemble<11>({6, 0, 6, label(0), 5, 20, 4, 1, 8, 0, ref(0), 22});

// Speed - 1 every 20 frames, six times.
constexpr auto slowDown = script::assemble<11>({6, 0, 6, label(0), 5, 20, 4, -1, 8, 0, ref(0), 22});

// Speed + 2 every 2 frames six times, then - 2 every 2 frames six times, for ever.
constexpr auto surge = script::assemble<22>({label(0), 6, 0, 6, label(1), 5, 2, 4, 2, 8, 0, ref(1), 6, 0, 6,
                                             label(2), 5, 2, 4, -2, 8, 0, ref(2), 11, ref(0)});

const MotionScript wreckScript = wreck.view();
const MotionScript speedUpScript = speedUp.view();
const MotionScript slowDownScript = slowDown.view();
const MotionScript surgeScript = surge.view();

}  // namespace

void registerCommonPrograms() {
  registerMotionScript(18, &wreckScript);
  registerMotionScript(28, &speedUpScript);
  registerMotionScript(29, &slowDownScript);
  registerMotionScript(30, &surgeScript);
}
