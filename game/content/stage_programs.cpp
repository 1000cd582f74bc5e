#include "game/content/stage_programs.h"

#include "engine/motion_script.h"
#include "engine/registry.h"

namespace {

using script::label;
using script::ref;

// Layers and text sprites read their own words only at the start of a step,
// so a fade loop jumps back to a yield just before its first word: the step
// ends there and the next one starts on the fade word.

// The words of background layers (alpha, alpha step, zoom) and of text
// sprites (alpha step, shine sweep).
constexpr script::Item layerAlpha(int a) { return script::op(20100, a); }
constexpr script::Item addLayerAlpha(int n) { return script::op(20101, n); }
constexpr script::Item layerZoom(int on) { return script::op(20102, on); }
constexpr script::Item addTextAlpha(int n) { return script::op(200, n); }
constexpr script::Item shine(int steps, int width) { return script::op(201, steps, width); }

// 9, the ground map of stages 4 and 5: speed 0 and 1 on alternate frames, for ever.
constexpr auto mapCrawl = script::assemble<8>({
    label(0),
    script::speed(0),
    script::yield(),
    script::speed(1),
    script::yield(),
    script::jump(0),
});

// 10: opaque for 1030 frames, then + 8 a frame to 248 and removed.
constexpr auto cloudsOut = script::assemble<14>({
    layerAlpha(0),
    script::wait(1030),
    script::setReg(0, 31),
    label(0),
    script::yield(),
    addLayerAlpha(8),
    script::loop(0, 0),
    script::destroy(),
});

// 12, the stage title: still, 300 x 60 px wider and nearly transparent, it
// narrows and fades in over 30 frames, holds 50, then flies off at speed 6
// widening and fading for 20 frames, and is removed.
constexpr auto stageTitle = script::assemble<39>({
    addTextAlpha(240),
    script::speed(0),
    script::growWidth(300),
    script::growHeight(60),
    script::setReg(0, 30),
    label(0),
    script::yield(),
    addTextAlpha(-8),
    script::growWidth(-10),
    script::growHeight(-2),
    script::loop(0, 0),
    script::wait(50),
    script::speed(6),
    script::setReg(0, 20),
    label(1),
    script::yield(),
    addTextAlpha(12),
    script::growWidth(10),
    script::growHeight(2),
    script::loop(0, 1),
    script::destroy(),
});

// Stage 1 ground: hidden while the clouds cover it, then a drift. A structure
// is removed at a set frame, so the drift must have carried it off the screen
// by then: the tall towers (1950-2790) go down and, the last two, off to the
// right; from 4460 the ground runs fast enough to carry the whole row of
// raised blocks (4510 at y -160, removed at 4750) below the screen, then
// brakes at 4750 and rests with the boss tower (spawned at 4656 at y -160) in
// the upper half, long before its gun wakes at 6920.
constexpr auto stage1Ground = script::assemble<53>({
    17, 4, 5, 2060, 17, 0,                            // hidden
    101, 90, 3, 3, 5, 400, 101, 100, 5, 300,          // down, then left
    101, 80, 5, 440, 101, 90, 3, 2, 5, 660, 3, 1, 5, 600,  // right, down, slowing
    3, 6, 5, 140, 3, 5, 5, 150,                       // the raised row's run
    3, 3, 5, 6, 3, 2, 5, 6, 3, 1, 5, 12, 3, 0, 22});  // brake and rest

// Stage 2 ground: steady, faster between two scene times.
constexpr auto stage2Ground =
    script::assemble<24>({101, 90, 3, 1, 24, 5140, 3, 2, 24, 5800, 3, 1, 22});

// 21, the haze of stage 3: invisible for 150 frames, then fades in over 31
// frames and halts on word 14. The stage's mid-boss, when it falls, moves the
// haze to word 15: 90 frames on, it fades out over 31 frames and is removed.
// Each fade ends with a yield so that both halves keep their place.
constexpr auto cloudsIn = script::assemble<28>({
    layerAlpha(248),
    script::wait(150),
    script::setReg(0, 31),
    label(0),
    script::yield(),
    addLayerAlpha(-8),
    script::loop(0, 0),
    script::yield(),
    script::halt(),
    script::wait(90),
    script::setReg(0, 31),
    label(1),
    script::yield(),
    addLayerAlpha(8),
    script::loop(0, 1),
    script::yield(),
    script::destroy(),
});

// 22, WARNING: the stage music gives way to the boss music; the banner shines
// twice and shrinks away.
constexpr auto warning = script::assemble<33>({
    script::stopMusic(18),
    script::sound(5, 1),
    script::music(19),
    script::yield(),
    shine(20, 60),
    script::wait(40),
    script::yield(),
    shine(20, 60),
    script::wait(40),
    script::setReg(0, 20),
    label(0),
    script::yield(),
    addTextAlpha(12),
    script::growWidth(-8),
    script::growHeight(-2),
    script::loop(0, 0),
    script::destroy(),
});

// The three girder maps of stage 2: hidden until their time, a drift, hidden again.
constexpr auto girdersA = script::assemble<24>({17, 4, 24, 620, 17, 0, 101, 90, 3, 4, 5, 260, 17, 4, 22});
constexpr auto girdersB = script::assemble<24>({17, 4, 24, 1325, 17, 0, 101, 90, 3, 5, 5, 200, 17, 4, 22});
constexpr auto girdersC = script::assemble<24>({17, 4, 24, 2470, 17, 0, 101, 90, 3, 6, 5, 180, 17, 4, 22});

// 26: zoomed at half strength for 1000 frames, then out over 15 frames.
constexpr auto hazeZoom = script::assemble<16>({
    layerAlpha(128),
    layerZoom(1),
    script::wait(1000),
    script::setReg(0, 15),
    label(0),
    script::yield(),
    addLayerAlpha(8),
    script::loop(0, 0),
    script::destroy(),
});
// 27: opaque for 1780 frames, then out in steps of 16 over 15 frames.
constexpr auto hazeOut = script::assemble<14>({
    layerAlpha(0),
    script::wait(1780),
    script::setReg(0, 15),
    label(0),
    script::yield(),
    addLayerAlpha(16),
    script::loop(0, 0),
    script::destroy(),
});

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
