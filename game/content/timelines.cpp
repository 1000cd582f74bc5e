/*
 * Holds the spawn schedules of the six stages as constant word lists and hands them to the script
 * registry under program numbers. In a list, shot, speed, aim and target list are standing
 * settings: a place uses whatever was set last, so reordering or deleting a setting changes later
 * spawns that do not set their own. untilTime counts on the scene clock and has to ascend through
 * a list, while wait counts from where the script stands and serves loops and the part after stage
 * 3's mid-boss. Loops keep their count in register 0. Spawned objects take their motion from other
 * programs by number, so those must be registered as well.
 */
#include "game/content/timelines.h"

#include "engine/motion_script.h"
#include "engine/registry.h"
#include "game/content/object_kinds.h"

// A timeline is the emitter at the field's centre: each block waits for a scene
// time, sets the shot (kind, script, extra, image), its speed, aim and target
// list, and places one object a line at its screen position. A wait for a
// scene time ends the frame in which it passes, so its spawns come in the next
// frame; a word the emitter does not know (the register set before a repeated
// row) ends a frame too, which is why loop counters are set before the wait.
//
// Word counts: the schedules give every spawn but not the word order; where they
// give "..." or spread a total over repeats, the positions and the way rows
// repeat are ours, and settings repeated or left out between spawns change the
// count. So stage 1 is 729 words where the catalogue counts 763, stage 2's two
// 382 and 249 (379, 251), stage 3 595 (619), stage 5 263 (261), stage 6's sky
// 43 (37, its title repeats the emitter's own speed) and its towers 423 (346:
// their laser carriers and spinners are written out, not looped).
namespace {

using namespace script;

// Stage 1.
constexpr auto stage1 = assemble<729>({
    shot(kind::BackgroundLayer, 10, 0, 12), shotSpeed(24), aim(80), into(8),
    place(120, 160),
    shot(kind::TextSprite, 12, 1, 2), shotSpeed(2), aim(270), into(11),
    place(120, 160),

    untilTime(80),
    shot(kind::Formation, 82, 71, 0), shotSpeed(0), aim(120), into(9),
    place(320, -70),
    place(-80, 255),

    untilTime(230),
    shot(kind::Formation, 81, 71, 0), aim(60),
    place(-80, -70),
    place(320, 255),

    untilTime(410),
    shot(kind::Formation, 73, 71, 0), aim(240),
    place(120, -70),
    place(180, -70),

    untilTime(500),
    place(60, -70),

    untilTime(580),
    shot(kind::Formation, 83, 71, 0), aim(165),
    place(80, -40),

    untilTime(633),
    place(80, -90),

    untilTime(687),
    place(214, -40),

    untilTime(740),
    place(214, -90),

    untilTime(1030),
    shot(kind::BackgroundLayer, 10, 0, 12), shotSpeed(16), aim(90), into(6),
    place(120, 160),
    shot(kind::ArmedEnemy, 51, 1, 16), aim(325), into(7),
    place(-60, 240),
    shot(kind::ArmedEnemy, 52, 0, 16), aim(215),
    place(300, 240),

    untilTime(1150),
    shot(kind::ArmedEnemy, 53, 0, 16), aim(180),
    place(300, 60),
    place(-60, 60),

    untilTime(1250),
    shot(kind::Formation, 87, 71, 0), shotSpeed(0), aim(120),
    place(320, -70),

    untilTime(1350),
    shot(kind::Formation, 86, 71, 0), aim(60),
    place(-80, -70),

    untilTime(1450),
    shot(kind::Formation, 88, 71, 0), aim(90),
    place(60, -40),
    place(180, -40),

    untilTime(1700),
    shot(kind::ArmedEnemy, 53, 0, 17), aim(60),
    place(120, -70),
    place(-20, -70),

    untilTime(1800),
    aim(90),
    place(260, -70),

    untilTime(1950),
    shot(kind::Structure8, 0, 0, 0), shotSpeed(480), aim(2623), into(3),
    place(20, -240),

    untilTime(2150),
    aim(2752),
    place(-200, -200),
    shot(kind::Formation, 72, 71, 0), shotSpeed(0), aim(0), into(2),
    place(-45, -40),
    shot(kind::Formation, 89, 71, 0), shotSpeed(1), aim(90),
    place(-45, -360),

    untilTime(2250),
    shot(kind::Formation, 85, 71, 0), shotSpeed(0), aim(30), into(5),
    place(-60, 0),

    untilTime(2370),
    shot(kind::Structure8, 0, 0, 0), shotSpeed(480), aim(3200), into(3),
    place(260, -200),
    shot(kind::Formation, 84, 71, 0), shotSpeed(0), aim(150), into(5),
    place(300, 0),

    untilTime(2400),
    shot(kind::Formation, 89, 71, 0), aim(0), into(2),
    place(-80, -60),

    untilTime(2470),
    aim(90),
    place(120, -220),
    shot(kind::Structure8, 0, 0, 0), shotSpeed(480), aim(3670), into(3),
    place(-20, -200),

    untilTime(2550),
    shot(kind::ArmedEnemy, 53, 1, 17), aim(0), into(5),
    place(-40, 40),

    untilTime(2630),
    aim(180),
    place(280, 120),
    shot(kind::ArmedEnemy, 54, 0, 31), shotSpeed(1), into(2),
    place(300, -146),
    place(80, -300),

    untilTime(2790),
    shot(kind::Structure8, 0, 0, 0), shotSpeed(480), aim(3200), into(3),
    place(260, -200),

    untilTime(3190),
    shot(kind::ArmedEnemy, 54, 1, 31), shotSpeed(3), aim(0), into(2),
    place(-40, 130),
    shot(kind::Formation, 72, 71, 0), shotSpeed(0),
    place(-20, -40),
    place(-20, -120),
    shot(kind::Formation, 84, 71, 0), aim(30), into(5),
    place(-60, 10),
    shot(kind::Structure9, 0, 0, 0), shotSpeed(32), aim(4480), into(3),
    place(100, -70),
    place(-150, -70),

    untilTime(3650),
    aim(4630),
    place(140, -70),
    place(-110, -70),
    shot(kind::ArmedEnemy, 0, 0, 31), shotSpeed(0), aim(180), into(2),
    place(15, -70),
    shot(kind::Formation, 84, 71, 0), aim(140), into(5),
    place(220, -40),

    untilTime(4010),
    shot(kind::Formation, 89, 71, 0), shotSpeed(1), aim(45), into(2),
    place(-160, 20),
    shot(kind::Formation, 85, 71, 0), shotSpeed(0), aim(130), into(5),
    place(240, -40),

    untilTime(4110),
    shot(kind::Structure9, 0, 0, 0), shotSpeed(32), aim(4650), into(3),
    place(180, -70),
    place(-70, -70),
    shot(kind::ArmedEnemy, 0, 1, 31), shotSpeed(0), aim(0), into(2),
    place(55, -70),

    untilTime(4510),
    shot(kind::Structure13, 0, 0, 0), shotSpeed(48), aim(4750),
    place(200, -160),
    place(160, -160),
    place(120, -160),
    place(80, -160),
    place(40, -160),
    place(0, -160),
    place(-40, -160),

    untilTime(4656),
    shot(kind::Structure10, 0, 0, 0), aim(30000), into(3),
    place(-25, -160),
    shot(kind::Structure12, 0, 0, 0),
    place(265, -160),
    shot(kind::Structure11, 0, 0, 0),
    place(120, -160),
    shot(kind::Structure58, 0, 0, 0), shotSpeed(100),
    place(-20, -400),
    place(260, -400),
    shot(kind::Structure26, 0, 0, 0), into(2),
    place(40, -870),

    untilTime(4906),
    shot(kind::Formation, 89, 71, 0), shotSpeed(0), aim(85),
    place(-80, -40),

    untilTime(5006),
    shot(kind::ArmedEnemy, 54, 1, 31), shotSpeed(1), aim(0),
    place(-40, -40),
    place(-80, -100),
    shot(kind::ArmedEnemy, 52, 0, 16), aim(45), into(5),
    place(-60, -20),

    untilTime(5936),
    shot(kind::ArmedEnemy, 52, 0, 17), aim(225),
    place(300, 320),
    shot(kind::Formation, 87, 71, 0), shotSpeed(0), aim(110),
    place(300, -70),

    untilTime(6016),
    shot(kind::Formation, 86, 71, 0), aim(70),
    place(-60, -70),
    halt(),
});
// For the structures here aim is no angle but the scene frame of removal: the first tower comes at
// 1950 with aim 2623 and so has 673 frames, the raised blocks come at 4510 with 4750 and have 240.
// These frames fit the drift of the ground map, program 15, so a change to its speeds or waits
// means working them out again. The boss tower's 30000 lies far beyond the last spawn time, 6016,
// so it stays for the fight. Structures 12, 11, 58 and 26 set no aim of their own and share that
// 30000; an aim slipped in between them would cut their stay short.
const MotionScript stage1Script = stage1.view();

// Stage 2: the edges, the grids, the ground craft and the boss.
constexpr auto stage2Edges = assemble<382>({
    shot(kind::TextSprite, 12, 1, 2), shotSpeed(2), aim(270), into(11),
    place(120, 160),
    shot(kind::Structure27, 0, 0, 0), shotSpeed(60), aim(3200), into(3),
    place(250, -50),
    shotSpeed(80),
    place(-10, -50),

    untilTime(207),
    shotSpeed(100),
    place(250, -50),
    shotSpeed(120),
    place(-10, -50),

    untilTime(413),
    shotSpeed(60),
    place(250, -50),
    shotSpeed(80),
    place(-10, -50),

    untilTime(620),
    shotSpeed(100),
    place(250, -50),
    shotSpeed(120),
    place(-10, -50),

    untilTime(827),
    shotSpeed(60),
    place(250, -50),
    shotSpeed(80),
    place(-10, -50),

    untilTime(1033),
    shotSpeed(100),
    place(250, -50),

    untilTime(1240),
    shotSpeed(120),
    place(-10, -50),

    untilTime(1447),
    shotSpeed(60),
    place(250, -50),

    untilTime(1653),
    shotSpeed(80),
    place(-10, -50),

    untilTime(1860),
    shotSpeed(100),
    place(250, -50),

    untilTime(2600),
    shot(kind::ArmedEnemy, 0, 0, 41), shotSpeed(0), aim(0), into(9),
    place(320, 40),
    place(370, 40),
    place(420, 40),
    place(470, 40),
    place(345, 90),
    place(395, 90),
    place(445, 90),
    place(320, 140),
    place(370, 140),
    place(420, 140),
    place(470, 140),

    untilTime(2680),
    place(-80, 40),
    place(-130, 40),
    place(-180, 40),
    place(-230, 40),
    place(-105, 90),
    place(-155, 90),
    place(-205, 90),
    place(-80, 140),
    place(-130, 140),
    place(-180, 140),
    place(-230, 140),

    untilTime(3850),
    shot(kind::GroundEnemy, 0, 2, 62), shotSpeed(4), into(2),
    place(-30, 100),
    place(-60, 130),
    shot(kind::GroundEnemy, 0, 0, 62), shotSpeed(6), aim(180),
    place(270, 160),
    place(300, 190),
    shot(kind::GroundEnemy, 0, 5, 62), shotSpeed(5), aim(0),
    place(-140, 100),
    place(-160, 130),

    untilTime(3900),
    shot(kind::PatrolTank, 0, 0, 31),
    place(120, -40),

    untilTime(4097),
    aim(180),
    place(120, -40),

    untilTime(4294),
    aim(0),
    place(120, -40),

    untilTime(4491),
    aim(180),
    place(120, -40),

    untilTime(4620),
    shot(kind::Formation, 89, 71, 0), shotSpeed(0), aim(0),
    place(-60, -60),

    untilTime(4701),
    aim(180),
    place(300, -60),

    untilTime(4782),
    aim(0),
    place(-60, -60),

    untilTime(4863),
    aim(180),
    place(300, -60),

    untilTime(4943),
    aim(0),
    place(-60, -60),

    untilTime(5024),
    aim(180),
    place(300, -60),

    untilTime(5105),
    aim(0),
    place(-60, -60),

    untilTime(5186),
    aim(180),
    place(300, -60),

    untilTime(5326),
    shot(kind::ArmedEnemy, 0, 0, 39), shotSpeed(1), aim(270),
    place(30, -40),
    place(210, -40),

    untilTime(6850),
    shot(kind::TextSprite, 22, 0, 33), shotSpeed(0), into(11),
    place(120, 80),

    untilTime(7050),
    shot(kind::TwinArmBoss, 0, 0, 0), into(2),
    place(120, -80),
    halt(),
});
// The edge pieces run through speeds 60, 80, 100 and 120 without a break: two at a time up to 827,
// then one about every 207 frames, right and left in turn. The grid at 2680 mirrors the one at
// 2600 about x 120, each x becoming 240 - x, so 345 pairs with -105; move craft in both. The first
// patrol tank sets neither speed nor aim and takes 5 and 0 from the ground enemies above it. The
// WARNING banner at 6850 needs about 102 frames (two waits of 40, then 20 to shrink), so it is
// gone before the boss at 7050.
const MotionScript stage2EdgesScript = stage2Edges.view();

// Stage 2: ground craft and carriers from the start, the warship, pylons and the strip.
constexpr auto stage2Ground = assemble<249>({
    shot(kind::ArmedEnemy, 52, 0, 17), shotSpeed(0), aim(45), into(6),
    place(-60, -20),
    shot(kind::ArmedEnemy, 51, 0, 17), aim(135),
    place(300, -20),

    untilTime(120),
    shot(kind::Formation, 72, 71, 0), aim(0), into(2),
    place(120, -40),

    untilTime(160),
    place(120, -40),

    untilTime(200),
    place(120, -40),

    untilTime(240),
    place(120, -40),

    untilTime(280),
    place(120, -40),

    untilTime(330),
    shot(kind::ArmedEnemy, 0, 0, 31), shotSpeed(1), aim(90),
    place(70, -40),
    place(170, -40),

    untilTime(360),
    shot(kind::ArmedEnemy, 0, 1, 39), aim(270),
    place(120, -40),

    untilTime(450),
    shot(kind::TurretCarrier, 0, 2, 21), shotSpeed(0), aim(90),
    place(40, -120),
    place(200, -120),

    untilTime(720),
    shot(kind::ArmedEnemy, 0, 0, 39), shotSpeed(3), aim(0), into(5),
    place(70, -40),

    untilTime(750),
    place(40, -40),

    untilTime(1100),
    shot(kind::TurretCarrier, 0, 2, 21), shotSpeed(1), into(2),
    place(260, 190),
    place(310, 190),
    place(360, 190),
    place(410, 190),

    untilTime(1285),
    shot(kind::ArmedEnemy, 0, 1, 40), shotSpeed(6), aim(270), into(7),
    place(358, 510),

    untilTime(1360),
    place(380, 310),

    untilTime(2100),
    shot(kind::Gunship, 0, 1, 17), into(10),
    place(120, 160),

    untilTime(5298),
    shot(kind::Pylon, 0, 0, 0), into(2),
    place(135, -30),
    place(135, -90),
    place(135, -150),
    place(105, 0),
    place(105, -60),
    place(105, -120),
    place(105, -180),

    untilTime(5736),
    shot(kind::TiledStrip, 160, 6, 0),
    place(-30, -275),
    shot(kind::Structure15, 0, 0, 0), shotSpeed(150), aim(6500), into(3),
    place(50, -40),
    place(190, -40),

    untilTime(6252),
    aim(7100),
    place(50, -40),
    place(190, -40),
    halt(),
});
// This is the spawn list; stage_programs.cpp uses the same two names for the drift of the ground
// map, program 16. That map runs at speed 2 from 5140 to 5800, so the pylons at 5298 and the first
// Structure15 pair at 5736 meet the fast stretch and the pair at 6252 does not. The end frames
// 6500 and 7100 leave the pairs 764 and 848 frames. The pylons stand in two columns 30 px apart,
// each with a 60 px pitch and shifted by 30, so they alternate. The gunship at 2100 inherits speed
// 6 and aim 270 from the craft before it.
const MotionScript stage2GroundScript = stage2Ground.view();

// Stage 3: up to the mid-boss, then (after its halt) the rest to the boss; the
// mid-boss's fall moves the timeline past its halt, and the frame waits after it
// count from there.
constexpr auto stage3 = assemble<595>({
    shot(kind::TextSprite, 12, 1, 2), shotSpeed(2), aim(270), into(11),
    place(120, 160),
    shot(kind::TiledStrip, 128, 300, 0), into(2),
    place(-30, -8520),

    untilTime(50),
    shot(kind::Formation, 88, 71, 0), shotSpeed(0), aim(105), into(5),
    place(70, -80),
    place(35, -60),
    place(0, -40),

    untilTime(150),
    aim(75),
    place(170, -80),
    place(205, -60),
    place(240, -40),

    untilTime(300),
    shot(kind::Formation, 87, 71, 0), aim(65),
    place(70, -70),
    place(20, -70),

    untilTime(350),
    shot(kind::Formation, 86, 71, 0), aim(115),
    place(170, -70),
    place(220, -70),

    untilTime(470),
    shot(kind::JetFighter, 53, 1, 20), shotSpeed(1), aim(80),
    place(20, -70),
    place(220, -70),

    untilTime(610),
    aim(85),
    place(70, -70),
    place(170, -70),

    untilTime(760),
    shot(kind::Formation, 90, 71, 0), shotSpeed(0), aim(170), into(3),
    place(-80, 40),

    untilTime(980),
    aim(330),
    place(340, 60),
    shot(kind::Structure32, 0, 0, 0), shotSpeed(160), aim(2000),
    place(50, -90),
    place(190, -90),

    untilTime(1180),
    shot(kind::JetFighter, 53, 1, 20), shotSpeed(1), aim(145), into(5),
    place(300, -10),
    place(-60, -10),

    untilTime(1280),
    place(300, 60),
    place(-60, 60),

    untilTime(1460),
    shot(kind::Formation, 90, 71, 0), shotSpeed(0), aim(90), into(3),
    place(100, -100),

    untilTime(1610),
    shot(kind::JetFighter, 53, 1, 20), shotSpeed(1), aim(85), into(5),
    place(140, -40),
    place(100, -40),
    shot(kind::Structure32, 0, 0, 0), shotSpeed(160), aim(95), into(3),
    place(60, -90),
    place(120, -90),
    place(180, -90),

    untilTime(1830),
    shot(kind::JetFighter, 53, 1, 20), shotSpeed(2), aim(135), into(5),
    place(300, 60),
    place(-60, 60),

    untilTime(1950),
    shot(kind::Formation, 91, 71, 0), shotSpeed(0), aim(0), into(3),
    place(-80, 0),

    untilTime(2010),
    aim(180),
    place(320, 0),

    untilTime(2290),
    shot(kind::GroundFortress, 0, 0, 59), shotSpeed(1), aim(270),
    place(70, 60),
    place(170, 60),

    untilTime(2410),
    place(120, 140),
    place(30, 145),

    untilTime(2530),
    place(210, 145),

    untilTime(3050),
    shot(kind::BackgroundLayer, 21, 0x841E, 12), shotSpeed(24), aim(100), into(8),
    place(120, 160),

    untilTime(3250),
    shot(kind::Stage3MidBoss, 0, 0, 64), into(9),
    place(120, 60),
    halt(),

    wait(100),
    shot(kind::GroundFortress, 0, 1, 59), shotSpeed(1), aim(270), into(3),
    place(120, 60),
    place(40, 140),

    wait(120),
    place(200, 140),

    wait(600),
    shot(kind::Structure34, 0, 45, 0), shotSpeed(8),
    place(20, -70),
    shot(kind::Structure34, 0, 135, 0),
    place(220, -70),

    wait(250),
    shot(kind::Structure34, 0, 90, 0),
    place(120, -70),

    wait(250),
    shot(kind::Structure34, 0, 45, 0),
    place(20, -70),

    wait(80),
    shot(kind::Structure32, 0, 0, 0), shotSpeed(160),
    place(120, -90),
    shot(kind::Structure34, 0, 135, 0), shotSpeed(8),
    place(220, -70),

    wait(180),
    shot(kind::Structure34, 0, 45, 0),
    place(20, -70),

    wait(80),
    shot(kind::Structure32, 0, 0, 0), shotSpeed(160),
    place(120, -90),
    shot(kind::Structure34, 0, 135, 0), shotSpeed(8),
    place(220, -70),

    wait(180),
    shot(kind::Structure34, 0, 45, 0),
    place(20, -70),

    wait(80),
    shot(kind::Structure32, 0, 0, 0), shotSpeed(160),
    place(120, -90),
    shot(kind::Structure34, 0, 135, 0), shotSpeed(8),
    place(220, -70),

    wait(370),
    shot(kind::Structure50, 0, 0, 0), shotSpeed(100),
    place(70, -56),
    place(170, -56),

    wait(310),
    shot(kind::Structure35, 0, 0, 0), shotSpeed(16),
    place(60, -90),
    shot(kind::Structure32, 0, 0, 0), shotSpeed(160),
    place(190, -90),

    wait(350),
    shot(kind::Structure35, 0, 0, 0), shotSpeed(8),
    place(180, -90),
    shot(kind::Structure32, 0, 0, 0), shotSpeed(160),
    place(50, -90),

    wait(350),
    shot(kind::Structure35, 0, 0, 0), shotSpeed(8),
    place(60, -90),
    shot(kind::Structure32, 0, 0, 0), shotSpeed(160),
    place(190, -90),

    wait(620),
    shot(kind::TextSprite, 22, 0, 33), shotSpeed(0), into(11),
    place(120, 80),

    wait(300),
    shot(kind::Stage3Boss, 0, 0, 67), into(3),
    place(120, -70),
    halt(),
});
// The haze placed at 3050 stays invisible for 150 frames and fades in over 31, so it is full at
// about 3232, just ahead of the mid-boss at 3250. How long that fight lasts is open, so an
// absolute time after the halt might already have passed; hence the relative waits. They add up to
// 3920 frames before the WARNING banner and 4220 before the boss, and lengthening one delays
// everything after it. Structure34's extra value goes with its side of the field: 45 at x 20, 135
// at x 220 and 90 in the middle.
const MotionScript stage3Script = stage3.view();

// Stage 4: gunships between wedges, 24 rows of rockets (seven from the left, then
// eight from the right), wedges, ten waves of bombers and the battleship.
constexpr auto stage4 = assemble<326>({
    shot(kind::TextSprite, 12, 1, 2), shotSpeed(2), aim(270), into(11),
    place(120, 160),
    shot(kind::Gunship, 0, 0, 68), shotSpeed(3), aim(90), into(9),
    place(40, -90),

    untilTime(100),
    shot(kind::Formation, 74, 71, 0), shotSpeed(0), into(10),
    place(200, -70),
    place(160, -70),

    untilTime(193),
    place(120, -70),

    untilTime(287),
    place(60, -70),

    untilTime(380),
    place(180, -70),
    shot(kind::Gunship, 1, 0, 69), shotSpeed(3), into(9),
    place(200, -100),

    untilTime(480),
    shot(kind::Formation, 74, 71, 0), shotSpeed(0), into(10),
    place(40, -70),

    untilTime(580),
    place(80, -70),

    untilTime(680),
    place(120, -70),

    untilTime(700),
    shot(kind::Gunship, 0, 0, 69), shotSpeed(3), aim(85), into(9),
    place(30, -100),
    shot(kind::Formation, 74, 71, 0), shotSpeed(0), into(10),
    place(200, -70),
    place(160, -70),

    untilTime(793),
    place(120, -70),

    untilTime(887),
    place(60, -70),

    untilTime(980),
    place(180, -70),
    shot(kind::Gunship, 0, 0, 68), shotSpeed(3), aim(95), into(9),
    place(210, -90),

    setReg(0, 12),
    untilTime(1300),
    shot(kind::Missile, 0, 0, 73), shotSpeed(0), aim(90), into(9),
    label(0),
    place(0, -18),
    place(40, -18),
    place(80, -18),
    place(120, -18),
    place(160, -18),
    place(200, -18),
    place(240, -18),

    wait(30),
    place(260, -18),
    place(220, -18),
    place(180, -18),
    place(140, -18),
    place(100, -18),
    place(60, -18),
    place(20, -18),
    place(-20, -18),

    wait(30),
    shotLoop(0, 0),

    untilTime(2050),
    shot(kind::Formation, 92, 71, 0), shotSpeed(0), aim(100), into(10),
    place(200, -40),
    place(40, -40),
    place(160, -40),

    untilTime(2150),
    aim(90),
    place(80, -40),
    place(190, -70),
    place(50, -70),
    shot(kind::Gunship, 0, 0, 70), shotSpeed(2), into(9),
    place(120, -58),

    setReg(0, 5),
    untilTime(2570),
    shot(kind::Missile, 0, 0, 74), shotSpeed(2), aim(90), into(9),
    label(1),
    place(120, -35),
    place(40, -35),
    place(200, -35),

    wait(120),
    place(80, -35),
    place(160, -35),

    wait(120),
    shotLoop(0, 1),

    untilTime(3870),
    shot(kind::Battleship, 0, 0, 72), shotSpeed(2), aim(90), into(9),
    place(120, -331),
    halt(),
});
// The first missile loop makes 12 passes of two 30-frame waits, 720 frames, so it runs from 1300
// to about 2020 and leaves some 30 frames before the wedges at 2050. One more pass would end near
// 2080 and make those wedges late. The second row of a pass is shifted by 20 px to fall through
// the gaps of the first, and a pass places 15 missiles, 180 in all. The second loop takes 5 passes
// of 240 frames, from 2570 to about 3770, ahead of the battleship at 3870. It can use register 0
// again because the first loop has finished with it.
const MotionScript stage4Script = stage4.view();

// Stage 5: wedges, three passes of seventeen smoke craft (each pass one step
// faster), gunships, the bridge, the column wave, two craft and the boss.
constexpr auto stage5 = assemble<263>({
    shot(kind::TextSprite, 12, 1, 2), shotSpeed(2), aim(270), into(11),
    place(120, 160),

    untilTime(60),
    shot(kind::Formation, 75, 71, 0), shotSpeed(0), into(10),
    place(65, -70),
    place(175, -70),

    untilTime(122),
    place(120, -70),

    untilTime(183),
    place(70, -70),
    place(170, -70),

    untilTime(245),
    place(80, -70),
    place(160, -70),

    untilTime(307),
    place(120, -70),

    untilTime(368),
    place(60, -70),
    place(180, -70),

    untilTime(430),
    place(120, -70),

    setReg(0, 3),
    untilTime(530),
    shot(kind::SmokeCraft, 0, 0, 82), shotSpeed(10), aim(90), into(9),
    label(2),
    place(210, -40),
    place(90, -50),

    wait(27),
    place(30, -40),
    place(120, -40),

    wait(27),
    place(32, -50),
    place(180, -40),

    wait(27),
    place(60, -40),
    place(200, -50),

    wait(27),
    place(150, -40),
    place(40, -50),

    wait(27),
    place(100, -40),
    place(220, -50),

    wait(27),
    place(70, -40),

    wait(27),
    place(170, -50),

    wait(27),
    place(20, -40),

    wait(27),
    place(130, -50),

    wait(27),
    place(190, -40),

    wait(28),
    addShotSpeed(1),
    shotLoop(0, 2),

    untilTime(1436),
    shot(kind::Gunship, 2, 0, 83), shotSpeed(2), aim(90), into(9),
    place(55, -40),

    untilTime(1616),
    place(185, -60),

    untilTime(1876),
    shot(kind::Bridge, 0, 0, 0), into(7),
    place(360, -56),

    untilTime(2796),
    shot(kind::Gunship, 2, 0, 83), into(9),
    place(50, -40),

    untilTime(2846),
    place(190, -40),

    untilTime(3226),
    shot(kind::ColumnWave, 0, 0, 0), into(5),
    place(120, -56),

    untilTime(5126),
    shot(kind::AirEnemy, 41, 0, 81), shotSpeed(7), aim(350),
    place(-40, 120),

    untilTime(5226),
    shot(kind::AirEnemy, 42, 0, 81), aim(190),
    place(280, 120),

    untilTime(5526),
    shot(kind::Stage5BossA, 0, 0, 85),
    place(120, 60),
    halt(),
});
// One smoke pass waits ten times 27 frames and once 28, which is 298; three passes take 894 and
// end near 1424, only about 12 frames before the gunship at 1436. Speed 10 is set above the label
// and raised at the foot of the loop, so the passes fly at 10, 11 and 12; below the label it would
// be reset on each pass. The loop leaves 13 behind, which is why the gunship sets its own speed.
// The two late craft are mirror images, aims 350 and 190 from x -40 and 280. The boss keeps the
// last speed, aim and target list.
const MotionScript stage5Script = stage5.view();

// Stage 6: the title and the two tinted haze layers.
constexpr auto stage6Sky = assemble<43>({
    shot(kind::TextSprite, 12, 1, 2), shotSpeed(2), aim(270), into(11),
    place(120, 160),
    shot(kind::BackgroundLayer, 27, 0x2114, 12), shotSpeed(24), aim(85), into(8),
    place(120, 160),

    untilTime(1780),
    shot(kind::BackgroundLayer, 26, 0x2114, 12), shotSpeed(30), aim(80),
    place(120, 160),
    halt(),
});
// The second haze is timed to the first: program 27 stays opaque for 1780 frames and then fades
// over 15, and the new layer is placed at 1780, so the two overlap while the old one goes.
// Changing this time means changing the wait in program 27 too, or a gap or a longer overlap
// appears. Program 26 then holds half strength for 1000 frames and adds 8 a frame for 15, from 128
// to 248, so the haze is gone at about 2795. The second shot names no target list and stays in 8.
const MotionScript stage6SkyScript = stage6Sky.view();

// Stage 6: four rounds of five drone Vs and one more, carriers, spinners, towers
// and the boss tower.
constexpr auto stage6Towers = assemble<423>({
    setReg(0, 4),
    untilTime(100),
    shot(kind::DiveDrone, 0, 0, 81), shotSpeed(0), aim(0), into(10),
    label(0),
    place(150, 50),
    place(90, 50),
    place(30, 70),
    place(210, 70),
    place(120, 30),

    wait(47),
    place(70, 40),
    place(40, 60),
    place(100, 60),
    place(10, 80),
    place(130, 80),

    wait(46),
    place(170, 40),
    place(200, 60),
    place(140, 60),
    place(230, 80),
    place(110, 80),

    wait(47),
    place(120, 30),
    place(90, 50),
    place(150, 50),
    place(60, 70),
    place(180, 70),

    wait(47),
    place(120, 40),
    place(90, 60),
    place(150, 60),

    wait(46),
    shotLoop(0, 0),

    untilTime(1034),
    place(150, 50),
    place(90, 50),
    place(30, 70),
    place(210, 70),
    place(120, 30),

    untilTime(1094),
    shot(kind::LaserCarrier, 0, 0, 81), shotSpeed(18),
    place(40, -40),
    shotSpeed(19),
    place(200, -40),

    untilTime(1186),
    shotSpeed(20),
    place(120, -40),
    shotSpeed(21),
    place(190, -40),

    untilTime(1278),
    shotSpeed(22),
    place(50, -40),

    untilTime(1370),
    shotSpeed(18),
    place(225, -40),

    untilTime(1462),
    shotSpeed(19),
    place(120, -40),

    untilTime(1554),
    shotSpeed(20),
    place(40, -40),

    untilTime(1664),
    shot(kind::Spinner, 0, 0, 0), shotSpeed(18),
    place(40, -40),
    place(200, -40),

    untilTime(1784),
    shot(kind::Spinner, 0, 1, 0),
    place(120, -40),

    untilTime(1904),
    shot(kind::Spinner, 0, 0, 0),
    place(40, -40),
    place(200, -40),

    untilTime(2044),
    place(40, -40),
    place(200, -40),

    untilTime(2164),
    shot(kind::Spinner, 0, 1, 0),
    place(120, -40),

    untilTime(2284),
    shot(kind::Spinner, 0, 0, 0),
    place(40, -40),
    place(200, -40),

    untilTime(2424),
    place(40, -40),
    place(200, -40),

    untilTime(2544),
    shot(kind::Spinner, 0, 1, 0),
    place(120, -40),

    untilTime(2664),
    shot(kind::Spinner, 0, 0, 0),
    place(40, -40),
    place(200, -40),

    untilTime(2804),
    place(40, -40),
    place(200, -40),

    untilTime(2924),
    shot(kind::Spinner, 0, 1, 0),
    place(120, -40),

    untilTime(3044),
    shot(kind::Spinner, 0, 0, 0),
    place(40, -40),
    place(200, -40),

    untilTime(3184),
    shot(kind::Structure54, 0, 0, 0), aim(-380), into(3),
    place(50, -60),
    place(190, -60),

    untilTime(3384),
    shot(kind::Structure37, 0, 0, 0),
    place(80, -60),
    place(160, -60),

    untilTime(3584),
    shot(kind::Structure54, 0, 0, 0),
    place(120, -60),
    place(60, -60),

    untilTime(3764),
    place(180, -60),

    untilTime(3964),
    shot(kind::Structure37, 0, 0, 0),
    place(80, -60),
    place(160, -60),

    untilTime(4164),
    shot(kind::Structure54, 0, 0, 0),
    place(40, -60),
    place(200, -60),
    place(120, -60),

    untilTime(4864),
    shot(kind::Structure57, 0, 0, 0),
    place(120, -120),
    shot(kind::Structure56, 0, 45, 0),
    place(20, -190),
    shot(kind::Structure56, 0, 135, 0),
    place(220, -190),
    shot(kind::Structure55, 0, 45, 0),
    place(20, -50),
    shot(kind::Structure55, 0, 135, 0),
    place(220, -50),
    halt(),
});
// A drone round waits 47 + 46 + 47 + 47 + 46 = 233 frames, so four rounds from 100 end at about
// 1032, and the extra V at 1034 follows in the same rhythm. There is hardly any slack: one frame
// more in a single wait adds four and overruns 1034. That last V sets no shot and relies on the
// drone settings from before the loop. The spinners repeat gaps of 120, 120 and 140 frames, with
// the lone middle one marked by extra 1. From 3184 on, the structures share aim -380 and the
// spinners' speed 18.
const MotionScript stage6TowersScript = stage6Towers.view();

}  // namespace

// Numbers 1 to 8 are not stage numbers: stages 2 and 6 take two each, so stage 3 is program 4 and
// stage 5 is program 6. The numbers share one space with the other content programs, and the
// scenery programs start at 9, so a further timeline needs a free number elsewhere. Only addresses
// are passed; the scripts sit at namespace scope and live as long as the program, which a local
// variable would not.
void registerTimelinePrograms() {
  // The clouds tie this list to map program 15. The layer placed at 1030 stays opaque for another
  // 1030 frames and starts to fade at about 2060, just when the map ends its hidden wait of 2060.
  registerMotionScript(1, &stage1Script);
  // Programs 2 and 3 overlap in time, for example edges at 413 and 620 with carriers at 450
  // between them. With separate lists, neither disturbs the other's standing shot, speed and aim.
  registerMotionScript(2, &stage2EdgesScript);
  // Its last spawns, at 6252, come before the WARNING banner of program 2 at 6850, so this half
  // has already halted when the boss arrives.
  registerMotionScript(3, &stage2GroundScript);
  // The one list here with a halt in the middle as well as at the end. Whatever resumes it has to
  // land just after the first halt, on the wait of 100 frames.
  registerMotionScript(4, &stage3Script);
  // This list holds two loops, so they need different labels, 0 and 1, although they share the
  // count register.
  registerMotionScript(5, &stage4Script);
  // Label 2 is this list's only label; the number just has to match the one in its shotLoop.
  registerMotionScript(6, &stage5Script);
  // Nothing more is spawned after 1780, so this list halts long before its partner, whose last
  // spawns come at 4864.
  registerMotionScript(7, &stage6SkyScript);
  // Label 0 appears in program 5 too; labels belong to their own list, so the two do not meet.
  registerMotionScript(8, &stage6TowersScript);
}
