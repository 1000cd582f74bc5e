#include "game/content/formations.h"

#include "engine/motion_script.h"
#include "engine/registry.h"
#include "engine/sprites/emitter.h"
#include "game/content/object_kinds.h"

// A formation counts the kills its bonus needs, fires its members as its own
// children, waits until every one of them is gone and removes itself. It starts
// with the aim its spawner gave it and a shot speed of its own. Members fired
// one at a time repeat with the emitter's loop: the base loop would land on the
// shot, which ends that frame, and space them a frame further apart.
namespace {

using namespace script;

// 70: five air enemies, a fan of three at speed 4 and, 20 frames later, a fan of two at 6.
constexpr auto fans = assemble<25>({
    count(5),
    shot(kind::AirEnemy, 0, 0, 10),
    shotSpeed(4),
    aim(90),
    fan(3, 10, -10),
    wait(20),
    shotSpeed(6),
    fan(2, 10, -5),
    waitClear(),
    destroy(),
});

// 71, the bonus of a group shot down: six gems in a ring, into the gem list.
constexpr auto gemRing = assemble<19>({
    into(11),
    count(6),
    shot(kind::ScoreGem, 0, 0, 15),
    shotSpeed(3),
    aim(225),
    fan(6, 60, 10),
    waitClear(),
    destroy(),
});

// 72: three turret carriers in a triangle, its point ahead.
constexpr auto carrierTriangle = assemble<20>({
    count(3),
    shot(kind::TurretCarrier, 0, 0, 21),
    shotSpeed(2),
    fire(0, 0),
    fire(-30, -20),
    fire(-30, 20),
    waitClear(),
    destroy(),
});

// 73: five air enemies in a V diving down, the point fastest, so the V opens.
constexpr auto diveV = assemble<32>({
    count(5),
    shot(kind::AirEnemy, 0, 0, 11),
    aim(90),
    shotSpeed(6),
    fire(0, 0),
    shotSpeed(5),
    fire(-20, -15),
    fire(20, -15),
    shotSpeed(4),
    fire(-40, -30),
    fire(40, -30),
    waitClear(),
    destroy(),
});

// 74: six homing air enemies in a wedge.
constexpr auto wedge = assemble<31>({
    count(6),
    shot(kind::AirEnemy, 47, 3, 10),
    aim(90),
    shotSpeed(8),
    fire(0, 0),
    fire(30, -30),
    fire(-30, -30),
    fire(60, -60),
    fire(0, -40),
    fire(-60, -60),
    waitClear(),
    destroy(),
});

// 75: the mine layers of stage 5 in a wider wedge.
constexpr auto wideWedge = assemble<31>({
    count(6),
    shot(kind::AirEnemy, 47, 3, 81),
    aim(90),
    shotSpeed(8),
    fire(0, 0),
    fire(40, -30),
    fire(-40, -30),
    fire(80, -60),
    fire(0, -40),
    fire(-80, -60),
    waitClear(),
    destroy(),
});

// A stream of members, one every `gap` frames along the formation's aim, with
// an operation before and one after if the formation has them.
constexpr Program<24> stream(int members, int kindId, int program, int extra, int imageId, int speedValue, int gap,
                             Item before = op(), Item after = op()) {
  const Item items[] = {
      count(members),
      before,
      shot(kindId, program, extra, imageId),
      shotSpeed(speedValue),
      setReg(0, members),
      label(0),
      fire(),
      wait(gap),
      shotLoop(0, 0),
      after,
      waitClear(),
      destroy(),
  };
  return assemble<24>(items);
}

// 80: six air enemies curving right, heading 120.
constexpr auto streamRight120 = stream(6, kind::AirEnemy, 42, 0, 11, 6, 18, aim(120));
// 81 and 82: six air enemies curving left (81) or right (82), sent toward
// the ship as the formation starts. From the top corners that is the heading
// their spawns give; from low at a side, that heading would lead them off.
constexpr auto streamLeft = stream(6, kind::AirEnemy, 41, 0, 10, 6, 18, aim(Emitter::aimAtSubject));
constexpr auto streamRight = stream(6, kind::AirEnemy, 42, 0, 11, 6, 18, aim(Emitter::aimAtSubject));
// 83: nine weaving air enemies.
constexpr auto streamWeave = stream(9, kind::AirEnemy, 43, 0, 11, 6, 18);
// 84 and 85: five jet fighters swerving left (84) or right (85).
constexpr auto jetsLeft = stream(5, kind::JetFighter, 45, 0, 20, 8, 18);
constexpr auto jetsRight = stream(5, kind::JetFighter, 46, 0, 20, 8, 18);
// 86 and 87: six air enemies curving left (86) or right (87), sent straight on
// once the last one is out.
constexpr auto streamLeftThenStraight = stream(6, kind::AirEnemy, 41, 0, 10, 6, 18, op(), childProgram(0));
constexpr auto streamRightThenStraight = stream(6, kind::AirEnemy, 42, 0, 11, 6, 18, op(), childProgram(0));
// 88: five pulsing air enemies, one every 25 frames.
constexpr auto streamPulse = stream(5, kind::AirEnemy, 44, 0, 11, 6, 25);

// 89: five turret carriers, one every 40 frames (and the frame the loop lands
// on the shot), then all stopped.
constexpr auto carrierColumn = assemble<22>({
    count(5),
    shot(kind::TurretCarrier, 0, 0, 21),
    shotSpeed(2),
    setReg(0, 5),
    label(0),
    fire(),
    wait(40),
    loop(0, 0),
    childSpeed(0),
    waitClear(),
    destroy(),
});

// 90 and 91: five glow tanks, one every 40 frames, curving right (90) or
// straight (91), slowed to 3 once all are out. The curving ones start toward
// the ship, as they come in from the sides heading off the field.
constexpr auto glowTanksCurving =
    stream(5, kind::GlowTank, 42, 0, 56, 6, 40, aim(Emitter::aimAtSubject), childSpeed(3));
constexpr auto glowTanksStraight = stream(5, kind::GlowTank, 0, 0, 57, 6, 40, op(), childSpeed(3));
// 92: eight homing air enemies, one every 15 frames at speed 10.
constexpr auto streamHoming = stream(8, kind::AirEnemy, 47, 3, 11, 10, 15);

struct Entry {
  uint16_t id;
  MotionScript program;
};
const Entry formations[] = {
    {70, fans.view()},
    {71, gemRing.view()},
    {72, carrierTriangle.view()},
    {73, diveV.view()},
    {74, wedge.view()},
    {75, wideWedge.view()},
    {80, streamRight120.view()},
    {81, streamLeft.view()},
    {82, streamRight.view()},
    {83, streamWeave.view()},
    {84, jetsLeft.view()},
    {85, jetsRight.view()},
    {86, streamLeftThenStraight.view()},
    {87, streamRightThenStraight.view()},
    {88, streamPulse.view()},
    {89, carrierColumn.view()},
    {90, glowTanksCurving.view()},
    {91, glowTanksStraight.view()},
    {92, streamHoming.view()},
};

}  // namespace

void registerFormationPrograms() {
  for (const Entry& e : formations) registerMotionScript(e.id, &e.program);
}
