#include "game/content/programs.h"

#include "engine/motion_script.h"
#include "engine/registry.h"
#include "game/content/object_kinds.h"

namespace {

using namespace script;

// Text sprites read their own words only at the start of a step, so a fade
// loop jumps back to a yield just before its first word.
constexpr Item fadeText(int step) { return op(200, step); }

// 13, GAME OVER: starts 300 x 45 px wider and nearly transparent, narrows and
// fades in over 15 frames, then stays.
constexpr auto gameOverText = assemble<20>({
    fadeText(240),
    growWidth(300),
    growHeight(45),
    setReg(0, 15),
    label(0),
    yield(),
    fadeText(-16),
    growWidth(-20),
    growHeight(-3),
    loop(0, 0),
    halt(),
});

// 14, its echo: a faint copy that grows by 2 px and fades for 20 frames, snaps
// back and starts again every 41 frames.
constexpr auto gameOverEcho = assemble<22>({
    fadeText(128),
    label(0),
    setReg(0, 20),
    label(1),
    yield(),
    fadeText(6),
    grow(2),
    loop(0, 1),
    yield(),
    fadeText(-120),
    grow(-40),
    wait(20),
    jump(0),
});

// 17, crater smoke: a Debris rising from the crater now and then, until the
// crater has scrolled far below the field. The jump back lands on the shot,
// which the base interpreter does not know, so that frame ends there: one puff
// every 6 frames.
constexpr auto craterSmoke = assemble<16>({
    shot(kind::Debris, 0, 0, 22),
    shotSpeed(3),
    aim(0),
    label(0),
    fire(),
    wait(5),
    removeBelow(1000),
    jump(0),
});

// 18, wreck: frames 0 and 1 on alternate frames; removed once below the field.
constexpr auto wreck = assemble<10>({
    label(0),
    frame(0),
    yield(),
    frame(1),
    yield(),
    removeBelow(1000),
    jump(0),
});

// 28: speed + 1 every 20 frames, six times, then halt.
constexpr auto speedUp = assemble<11>({
    setReg(0, 6),
    label(0),
    wait(20),
    addSpeed(1),
    loop(0, 0),
    halt(),
});

// 29: speed - 1 every 20 frames, six times.
constexpr auto slowDown = assemble<11>({
    setReg(0, 6),
    label(0),
    wait(20),
    addSpeed(-1),
    loop(0, 0),
    halt(),
});

// 30: speed + 2 every 2 frames six times, then - 2 every 2 frames six times, for ever.
constexpr auto surge = assemble<22>({
    label(0),
    setReg(0, 6),
    label(1),
    wait(2),
    addSpeed(2),
    loop(0, 1),
    setReg(0, 6),
    label(2),
    wait(2),
    addSpeed(-2),
    loop(0, 2),
    jump(0),
});

// 43, a weaving air enemy: grows by 2; five times three 10-degree turns to the
// left, one every 2 frames, shrinking by 1 after each three; 20 frames
// straight; the same to the right, growing back; 20 frames straight; again.
constexpr auto weave = assemble<44>({
    grow(2),
    label(0),
    setReg(0, 5),
    label(1),
    setReg(1, 3),
    label(2),
    turn(350),
    wait(2),
    loop(1, 2),
    grow(-1),
    loop(0, 1),
    wait(20),
    setReg(0, 5),
    label(3),
    setReg(1, 3),
    label(4),
    turn(10),
    wait(2),
    loop(1, 4),
    grow(1),
    loop(0, 3),
    wait(20),
    jump(0),
});

// 51-53, the entries of the ground craft: they come in fast from their own
// speed of 16, whatever they were spawned with (some stand at 0), settling as
// they slow and shrink to their size on the ground; then they turn, stop a
// while and go on slowly. 51 turns right by 90 degrees and 52 left, so that
// the craft coming up from a bottom corner cross the field; 53 turns round,
// so that of two craft spawned at mirrored places with one heading, the one
// that starts away from the field comes back across it.
constexpr auto entryTurningRight = assemble<33>({
    speed(16),
    grow(14),
    setReg(0, 14),
    label(0),
    addSpeed(-1),
    grow(-1),
    wait(2),
    loop(0, 0),
    setReg(0, 9),
    label(1),
    turn(10),
    wait(3),
    loop(0, 1),
    speed(0),
    wait(60),
    speed(3),
    halt(),
});
constexpr auto entryTurningLeft = assemble<33>({
    speed(16),
    grow(14),
    setReg(0, 14),
    label(0),
    addSpeed(-1),
    grow(-1),
    wait(2),
    loop(0, 0),
    setReg(0, 9),
    label(1),
    turn(350),
    wait(3),
    loop(0, 1),
    speed(0),
    wait(60),
    speed(3),
    halt(),
});
constexpr auto entryTurningRound = assemble<33>({
    speed(16),
    grow(14),
    setReg(0, 14),
    label(0),
    addSpeed(-1),
    grow(-1),
    wait(2),
    loop(0, 0),
    setReg(0, 6),
    label(1),
    turn(30),
    wait(4),
    loop(0, 1),
    speed(0),
    wait(60),
    speed(4),
    halt(),
});

// 54, the ground tanks of stage 1: a short run at speed 4, a crawl while they
// turn 45 degrees, a stop, and on at speed 2.
constexpr auto tankEntry = assemble<17>({
    speed(4),
    wait(50),
    speed(1),
    turn(45),
    wait(40),
    speed(0),
    wait(80),
    speed(2),
    halt(),
});

const MotionScript gameOverTextScript = gameOverText.view();
const MotionScript gameOverEchoScript = gameOverEcho.view();
const MotionScript craterSmokeScript = craterSmoke.view();
const MotionScript wreckScript = wreck.view();
const MotionScript speedUpScript = speedUp.view();
const MotionScript slowDownScript = slowDown.view();
const MotionScript surgeScript = surge.view();
const MotionScript weaveScript = weave.view();
const MotionScript entryTurningRightScript = entryTurningRight.view();
const MotionScript entryTurningLeftScript = entryTurningLeft.view();
const MotionScript entryTurningRoundScript = entryTurningRound.view();
const MotionScript tankEntryScript = tankEntry.view();

}  // namespace

void registerCommonPrograms() {
  registerMotionScript(13, &gameOverTextScript);
  registerMotionScript(14, &gameOverEchoScript);
  registerMotionScript(17, &craterSmokeScript);
  registerMotionScript(18, &wreckScript);
  registerMotionScript(28, &speedUpScript);
  registerMotionScript(29, &slowDownScript);
  registerMotionScript(30, &surgeScript);
  registerMotionScript(43, &weaveScript);
  registerMotionScript(51, &entryTurningRightScript);
  registerMotionScript(52, &entryTurningLeftScript);
  registerMotionScript(53, &entryTurningRoundScript);
  registerMotionScript(54, &tankEntryScript);
}
