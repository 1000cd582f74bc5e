#include "game/enemies/enemy_kinds.h"

#include "engine/registry.h"
#include "game/enemies/air_enemy.h"
#include "game/enemies/explosions.h"

namespace {

using script::label;
using script::ref;
using namespace MotionOp;

// A plain word for the assembler.
constexpr script::Item w(int v) { return {v, 0}; }

// 359 and 355 turn left: AddDirection takes 360 off once, so a negative step
// from a small heading would leave 0-359.
constexpr auto turnLeftWords = script::assemble<16>({
    w(SetReg), w(0), w(360), label(1), w(AddDirection), w(359), w(Wait), w(2), w(Loop), w(0), ref(1),
    w(Halt),
});
constexpr auto turnRightWords = script::assemble<16>({
    w(SetReg), w(0), w(360), label(1), w(AddDirection), w(1), w(Wait), w(2), w(Loop), w(0), ref(1), w(Halt),
});

// Grows by 2, then four times: slows and shrinks four steps 12 frames apart,
// then speeds up and grows back four steps 20 frames apart; then it is gone.
constexpr auto pulseWords = script::assemble<40>({
    w(Grow), w(2), w(SetReg), w(0), w(4), label(1), w(SetReg), w(1), w(4), label(2), w(Wait), w(12),
    w(AddSpeed), w(-1), w(Grow), w(-1), w(Loop), w(1), ref(2), w(SetReg), w(1), w(4), label(3), w(Wait),
    w(20), w(AddSpeed), w(1), w(Grow), w(1), w(Loop), w(1), ref(3), w(Loop), w(0), ref(1), w(Destroy),
});

// After 100 frames, ten 5-degree turns 4 frames apart one way, then ten back.
constexpr auto swerveLeftWords = script::assemble<32>({
    w(Wait), w(100), w(SetReg), w(0), w(10), label(1), w(AddDirection), w(355), w(Wait), w(4), w(Loop), w(0),
    ref(1), w(SetReg), w(0), w(10), label(2), w(AddDirection), w(5), w(Wait), w(4), w(Loop), w(0), ref(2),
    w(Halt),
});
constexpr auto swerveRightWords = script::assemble<32>({
    w(Wait), w(100), w(SetReg), w(0), w(10), label(1), w(AddDirection), w(5), w(Wait), w(4), w(Loop), w(0),
    ref(1), w(SetReg), w(0), w(10), label(2), w(AddDirection), w(355), w(Wait), w(4), w(Loop), w(0), ref(2),
    w(Halt),
});

constexpr int16_t homeThenFlyWords[] = {5, 40, 17, 5, 5, 60, 4, 1, 5, 30, 4, 1, 17, 0, 22};

}  // namespace

namespace enemy_programs {
const MotionScript turnLeft = turnLeftWords.view();
const MotionScript turnRight = turnRightWords.view();
const MotionScript pulse = pulseWords.view();
const MotionScript swerveLeft = swerveLeftWords.view();
const MotionScript swerveRight = swerveRightWords.view();
const MotionScript homeThenFly{homeThenFlyWords, sizeof homeThenFlyWords / sizeof homeThenFlyWords[0]};
}  // namespace enemy_programs

void registerEnemyKinds() {
  registerObjectKind(17, createAirEnemy);
  registerObjectKind(20, createScoreGem);
  registerObjectKind(22, spawnExplosion);
  registerObjectKind(25, createDebris);
}

void registerEnemyPrograms() {
  using namespace enemy_programs;
  registerMotionScript(41, &turnLeft);
  registerMotionScript(42, &turnRight);
  registerMotionScript(44, &pulse);
  registerMotionScript(45, &swerveLeft);
  registerMotionScript(46, &swerveRight);
  registerMotionScript(47, &homeThenFly);
}
