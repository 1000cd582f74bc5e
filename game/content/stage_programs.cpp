#include "game/content/stage_programs.h"

#include "engine/motion_script.h"
#include "engine/registry.h"

namespace {

using script::label;
using script::ref;

// Layers and text sprites read their own words only at the start of a step,
// so a fade loop jumps back to a yield just before its first word: the step
// ends there and the next one starts on the fade word.

// Ground map of stages 4 and 5: speed 0 and 1 on alternate frames, for ever.
constexpr auto mapCrawl = script::assemble<8>({3, 0, 2, 3, 1, 2, 11, 0});

// Opaque for 1030 frames, then + 8 a frame to 248 and removed.
constexpr auto cloudsOut = script::assemble<16>(
    {20100, 0, 5, 1030, 6, 0, 31, label(0), 2, 20101, 8, 8, 0, ref(0), 1});

// Stage title: wide and faint, narrows and fades in, holds, flies off widening and fading.
constexpr auto stageTitle = script::assemble<48>({200, 240, 13, 300, 14, 60, 6, 0, 15, label(0), 2, 200, -16, 13, -20,
                                                  14, -4, 8, 0, ref(0), 5, 50, 3, 6, 6, 0, 10, label(1), 2, 200, 24,
                                                  13, 20, 14, 4, 8, 0, ref(1), 1});

// Stage 1 ground: hidden while the clouds cover it, then a drift. From 4460 it
// runs fast enough to carry the row of raised blocks (4510, gone at 4750)
// through the screen, then brakes and rests with the boss tower (spawned at
// 4656 at y -160) in the upper half, long before its gun wakes at 6920.
constexpr auto stage1Ground =
    script::assemble<56>({17, 4, 5, 2060, 17, 0, 101, 90, 3, 1, 5, 400, 101, 80, 5, 300, 101, 100, 5, 300, 101, 90, 3,
                          2, 5, 800, 3, 1, 5, 600, 3, 4, 5, 280, 3, 3, 5, 40, 3, 2, 5, 20, 3, 1, 5, 24, 3, 0, 22});

// Stage 2 ground: steady, faster between two scene times.
constexpr auto stage2Ground =
    script::assemble<24>({101, 90, 3, 1, 24, 5140, 3, 2, 24, 5800, 3, 1, 22});

// Fades in after 150 frames and waits; moved past the halt it fades out and goes.
constexpr auto cloudsIn = script::assemble<32>({20100, 248, 5, 150, 6, 0, 31, label(0), 2, 20101, -8, 8, 0, ref(0),
                                                22, 5, 90, 6, 0, 31, label(1), 2, 20101, 8, 8, 0, ref(1), 1});

// WARNING: the stage music gives way to the boss music; the banner shines and shrinks away.
constexpr auto warning = script::assemble<56>({30, 18, 28, 5, 1, 29, 19, 2, 201, 20, 60, 5, 40, 2, 201, 20, 60, 5, 40,
                                               6, 0, 20, label(0), 2, 200, 12, 13, -8, 14, -2, 8, 0, ref(0), 1});

// The three girder maps of stage 2: hidden until their time, a drift, hidden again.
constexpr auto girdersA = script::assemble<24>({17, 4, 24, 620, 17, 0, 101, 90, 3, 4, 5, 260, 17, 4, 22});
constexpr auto girdersB = script::assemble<24>({17, 4, 24, 1325, 17, 0, 101, 90, 3, 5, 5, 200, 17, 4, 22});
constexpr auto girdersC = script::assemble<24>({17, 4, 24, 2470, 17, 0, 101, 90, 3, 6, 5, 180, 17, 4, 22});

// 26: zoomed at half strength for 1000 frames, then out over 15 frames.
constexpr auto hazeZoom = script::assemble<20>(
    {20100, 128, 20102, 1, 5, 1000, 6, 0, 15, label(0), 2, 20101, 8, 8, 0, ref(0), 1});
// 27: opaque for 1780 frames, then out in steps of 16 over 15 frames.
constexpr auto hazeOut = script::assemble<20>(
    {20100, 0, 5, 1780, 6, 0, 15, label(0), 2, 20101, 16, 8, 0, ref(0), 1});

const MotionScript mapCrawlScript = mapCrawl.view();
const MotionScript cloudsOutScript = cloudsOut.view();
const MotionScript stageTitleScript = stageTitle.view();
const MotionScript stage1GroundScript = stage1Ground.view();
const MotionScript stage2GroundScript = stage2Ground.view();
const MotionScript cloudsInScript = cloudsIn.view();
const MotionScript warningScript = warning.view();
const MotionScript girdersAScript = girdersA.view();
const MotionScript girdersBScript = girdersB.view();
const MotionScript girdersCScript = girdersC.view();
const MotionScript hazeZoomScript = hazeZoom.view();
const MotionScript hazeOutScript = hazeOut.view();

}  // namespace

void registerStagePrograms() {
  registerMotionScript(9, &mapCrawlScript);
  registerMotionScript(10, &cloudsOutScript);
  registerMotionScript(12, &stageTitleScript);
  registerMotionScript(15, &stage1GroundScript);
  registerMotionScript(16, &stage2GroundScript);
  registerMotionScript(21, &cloudsInScript);
  registerMotionScript(22, &warningScript);
  registerMotionScript(23, &girdersAScript);
  registerMotionScript(24, &girdersBScript);
  registerMotionScript(25, &girdersCScript);
  registerMotionScript(26, &hazeZoomScript);
  registerMotionScript(27, &hazeOutScript);
}
