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

// GAME OVER: starts 300 x 45 px wider and nearly transparent, narrows and
// fades in over 15 frames, then stays. The fade word follows a yield so that
// it is read at the start of a step, once a frame.
constexpr auto gameOverText = script::assemble<20>(
    {200, 240, 13, 300, 14, 45, 6, 0, 15, label(0), 2, 200, -16, 13, -20, 14, -3, 8, 0, ref(0), 22});

// Its echo: a faint copy that grows by 2 px and fades for 20 frames, snaps
// back and starts again every 41 frames.
constexpr auto gameOverEcho = script::assemble<22>({200, 128, label(0), 6, 0, 20, label(1), 2, 200, 6, 12, 2, 8, 0,
                                                    ref(1), 2, 200, -120, 12, -40, 5, 20, 11, ref(0)});

const MotionScript wreckScript = wreck.view();
const MotionScript gameOverTextScript = gameOverText.view();
const MotionScript gameOverEchoScript = gameOverEcho.view();
const MotionScript speedUpScript = speedUp.view();
const MotionScript slowDownScript = slowDown.view();
const MotionScript surgeScript = surge.view();

}  // namespace

void registerCommonPrograms() {
  registerMotionScript(13, &gameOverTextScript);
  registerMotionScript(14, &gameOverEchoScript);
  registerMotionScript(18, &wreckScript);
  registerMotionScript(28, &speedUpScript);
  registerMotionScript(29, &slowDownScript);
  registerMotionScript(30, &surgeScript);
}
