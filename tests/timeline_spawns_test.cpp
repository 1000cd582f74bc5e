// Every spawn of the eight stage timelines against the stage schedules: the
// real timeline programs run in the real emitter, with each object kind's
// factory replaced by one that notes what it was asked for and hands back a
// still sprite, so the list each spawn went into can be read off its parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "engine/motion_script.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprites/emitter.h"

namespace {

// One request as the factory received it. The sprite is kept because the list is not among the
// arguments; take() reads it later from the sprite's parent.
struct Spawn {
  int time, kind, x, y, p1, p2, script, image, extra;
  Sprite* made;
};
// Global because a factory is a plain function with nowhere to carry a pointer to the fixture.
// SetUp, take() and TearDown empty it, so no test sees another's spawns.
std::vector<Spawn> spawned;

// The kind is a template argument since the factory call doesn't pass it: each kind needs a
// function of its own to know which one was asked for.
template <int Kind>
Sprite* noteSpawn(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5) {
  auto* s = new Sprite(0, 0, 0, 0, 0, 0);
  // p2 arrives unsigned but the schedules list it signed, so 65156 has to read back as -380. The
  // last three stay unsigned, which lets an extra such as 0x841E compare as written.
  spawned.push_back({currentScene ? currentScene->time : -1, Kind, x, y, p1, static_cast<int16_t>(p2), p3, p4, p5, s});
  return s;
}

// Kinds 0 to 58, the highest one the schedules name. SetUp replaces the factories of exactly
// these, and the real factory would run for a kind beyond them.
constexpr int kinds = 59;
template <std::size_t... K>
constexpr std::array<ObjectFactory, sizeof...(K)> noters(std::index_sequence<K...>) {
  // Expands to one function per index, so entry k of the array is the noter for kind k, as SetUp
  // relies on when it registers them.
  return {&noteSpawn<static_cast<int>(K)>...};
}
constexpr auto noteFactories = noters(std::make_index_sequence<kinds>{});

struct Pos {
  int x, y;
  bool operator==(const Pos&) const = default;
};

// One line of a schedule: from `first` to `last` (in `times` distinct frames),
// `count` objects of `kind` into `list`. `at` lists their places in spawn order;
// with `more` set it is only the first of a longer list.
struct Row {
  // Frames are inclusive at both ends. Unless `more` is set, `count` has to equal the number of
  // places, because compare() looks for one spawn per place. p1 and p2 list the values used by the
  // row as a whole, and each listed value must turn up at least once.
  int first, last, times, kind, count;
  std::vector<Pos> at;
  bool more;
  std::vector<int> p1, p2;
  int script, image, extra, list;
};

struct Schedule {
  std::string name;
  std::vector<Row> rows;
};

// For a row whose four spawns share one place; compare() then takes four successive spawns, not
// the same one four times.
const std::vector<Pos> at4(Pos p) { return {p, p, p, p}; }

// ---- the schedules ------------------------------------------------------------------

const Schedule stage1{"timeline 1", {
    {0, 0, 1, 18, 1, {{120, 160}}, false, {24}, {80}, 10, 12, 0, 8},
    {0, 0, 1, 7, 1, {{120, 160}}, false, {2}, {270}, 12, 2, 1, 11},
    {80, 80, 1, 6, 2, {{320, -70}, {-80, 255}}, false, {0}, {120}, 82, 0, 71, 9},
    {230, 230, 1, 6, 2, {{-80, -70}, {320, 255}}, false, {0}, {60}, 81, 0, 71, 9},
    {410, 500, 2, 6, 3, {{120, -70}, {180, -70}, {60, -70}}, false, {0}, {240}, 73, 0, 71, 9},
    {580, 740, 4, 6, 4, {{80, -40}, {80, -90}, {214, -40}, {214, -90}}, false, {0}, {165}, 83, 0, 71, 9},
    {1030, 1030, 1, 18, 1, {{120, 160}}, false, {16}, {90}, 10, 12, 0, 6},
    {1030, 1030, 1, 21, 1, {{-60, 240}}, false, {16}, {325}, 51, 16, 1, 7},
    {1030, 1030, 1, 21, 1, {{300, 240}}, false, {16}, {215}, 52, 16, 0, 7},
    {1150, 1150, 1, 21, 2, {{300, 60}, {-60, 60}}, false, {16}, {180}, 53, 16, 0, 7},
    {1250, 1250, 1, 6, 1, {{320, -70}}, false, {0}, {120}, 87, 0, 71, 7},
    {1350, 1350, 1, 6, 1, {{-80, -70}}, false, {0}, {60}, 86, 0, 71, 7},
    {1450, 1450, 1, 6, 2, {{60, -40}, {180, -40}}, false, {0}, {90}, 88, 0, 71, 7},
    {1700, 1800, 2, 21, 3, {{120, -70}, {-20, -70}, {260, -70}}, false, {0}, {60, 90}, 53, 17, 0, 7},
    {1950, 2150, 2, 8, 2, {{20, -240}, {-200, -200}}, false, {480}, {2623, 2752}, 0, 0, 0, 3},
    {2150, 2150, 1, 6, 1, {{-45, -40}}, false, {0}, {0}, 72, 0, 71, 2},
    {2150, 2150, 1, 6, 1, {{-45, -360}}, false, {1}, {90}, 89, 0, 71, 2},
    {2250, 2250, 1, 6, 1, {{-60, 0}}, false, {0}, {30}, 85, 0, 71, 5},
    {2370, 2370, 1, 8, 1, {{260, -200}}, false, {480}, {3200}, 0, 0, 0, 3},
    {2370, 2370, 1, 6, 1, {{300, 0}}, false, {0}, {150}, 84, 0, 71, 5},
    {2400, 2470, 2, 6, 2, {{-80, -60}, {120, -220}}, false, {0}, {0, 90}, 89, 0, 71, 2},
    {2470, 2470, 1, 8, 1, {{-20, -200}}, false, {480}, {3670}, 0, 0, 0, 3},
    {2550, 2630, 2, 21, 2, {{-40, 40}, {280, 120}}, false, {480}, {0, 180}, 53, 17, 1, 5},
    {2630, 2630, 1, 21, 2, {{300, -146}, {80, -300}}, false, {1}, {180}, 54, 31, 0, 2},
    {2790, 2790, 1, 8, 1, {{260, -200}}, false, {480}, {3200}, 0, 0, 0, 3},
    {3190, 3190, 1, 21, 1, {{-40, 130}}, false, {3}, {0}, 54, 31, 1, 2},
    {3190, 3190, 1, 6, 2, {{-20, -40}, {-20, -120}}, false, {0}, {0}, 72, 0, 71, 2},
    {3190, 3190, 1, 6, 1, {{-60, 10}}, false, {0}, {30}, 84, 0, 71, 5},
    {3190, 3650, 2, 9, 4, {{100, -70}, {-150, -70}, {140, -70}, {-110, -70}}, false, {32}, {4480, 4630}, 0, 0, 0, 3},
    {3650, 3650, 1, 21, 1, {{15, -70}}, false, {0}, {180}, 0, 31, 0, 2},
    {3650, 3650, 1, 6, 1, {{220, -40}}, false, {0}, {140}, 84, 0, 71, 5},
    {4010, 4010, 1, 6, 1, {{-160, 20}}, false, {1}, {45}, 89, 0, 71, 2},
    {4010, 4010, 1, 6, 1, {{240, -40}}, false, {0}, {130}, 85, 0, 71, 5},
    {4110, 4110, 1, 9, 2, {{180, -70}, {-70, -70}}, false, {32}, {4650}, 0, 0, 0, 3},
    {4110, 4110, 1, 21, 1, {{55, -70}}, false, {0}, {0}, 0, 31, 1, 2},
    {4510, 4510, 1, 13, 7, {{200, -160}, {160, -160}, {120, -160}, {80, -160}, {40, -160}, {0, -160}}, true, {48}, {4750}, 0, 0, 0, 2},
    {4656, 4656, 1, 10, 1, {{-25, -160}}, false, {48}, {30000}, 0, 0, 0, 3},
    {4656, 4656, 1, 12, 1, {{265, -160}}, false, {48}, {30000}, 0, 0, 0, 3},
    {4656, 4656, 1, 11, 1, {{120, -160}}, false, {48}, {30000}, 0, 0, 0, 3},
    {4656, 4656, 1, 58, 2, {{-20, -400}, {260, -400}}, false, {100}, {30000}, 0, 0, 0, 3},
    {4656, 4656, 1, 26, 1, {{40, -870}}, false, {100}, {30000}, 0, 0, 0, 2},
    {4906, 4906, 1, 6, 1, {{-80, -40}}, false, {0}, {85}, 89, 0, 71, 2},
    {5006, 5006, 1, 21, 2, {{-40, -40}, {-80, -100}}, false, {1}, {0}, 54, 31, 1, 2},
    {5006, 5006, 1, 21, 1, {{-60, -20}}, false, {1}, {45}, 52, 16, 0, 5},
    {5936, 5936, 1, 21, 1, {{300, 320}}, false, {1}, {225}, 52, 17, 0, 5},
    {5936, 5936, 1, 6, 1, {{300, -70}}, false, {0}, {110}, 87, 0, 71, 5},
    {6016, 6016, 1, 6, 1, {{-60, -70}}, false, {0}, {70}, 86, 0, 71, 5},
}};

// The three rows at frame 3850 have the same kind and frame but different p1, p2 or extra. A row
// holds one extra and can't tie a p1 to a place, so such a group is split and its places tell the
// rows apart.
const Schedule stage2Edges{"timeline 2", {
    {0, 0, 1, 7, 1, {{120, 160}}, false, {2}, {270}, 12, 2, 1, 11},
    {0, 1860, 10, 27, 15, {{250, -50}, {-10, -50}, {250, -50}, {-10, -50}, {250, -50}, {-10, -50}}, true, {60, 80, 100, 120}, {3200}, 0, 0, 0, 3},
    {2600, 2680, 2, 21, 22, {{320, 40}, {370, 40}, {420, 40}, {470, 40}, {345, 90}, {395, 90}}, true, {0}, {0}, 0, 41, 0, 9},
    {3850, 3850, 1, 41, 2, {{-30, 100}, {-60, 130}}, false, {4}, {0}, 0, 62, 2, 2},
    {3850, 3850, 1, 41, 2, {{270, 160}, {300, 190}}, false, {6}, {180}, 0, 62, 0, 2},
    {3850, 3850, 1, 41, 2, {{-140, 100}, {-160, 130}}, false, {5}, {0}, 0, 62, 5, 2},
    {3900, 4491, 4, 28, 4, at4({120, -40}), false, {5}, {0, 180}, 0, 31, 0, 2},
    {4620, 5186, 8, 6, 8, {{-60, -60}, {300, -60}, {-60, -60}, {300, -60}, {-60, -60}, {300, -60}}, true, {0}, {0, 180}, 89, 0, 71, 2},
    {5326, 5326, 1, 21, 2, {{30, -40}, {210, -40}}, false, {1}, {270}, 0, 39, 0, 2},
    {6850, 6850, 1, 7, 1, {{120, 80}}, false, {0}, {270}, 22, 33, 0, 11},
    {7050, 7050, 1, 29, 1, {{120, -80}}, false, {0}, {270}, 0, 0, 0, 2},
}};

// The row that ends last stands at the bottom here, as in every schedule given to fly(), which
// takes the length of its run from that row.
const Schedule stage2Ground{"timeline 3", {
    {0, 0, 1, 21, 1, {{-60, -20}}, false, {0}, {45}, 52, 17, 0, 6},
    {0, 0, 1, 21, 1, {{300, -20}}, false, {0}, {135}, 51, 17, 0, 6},
    {120, 280, 5, 6, 5, {{120, -40}, {120, -40}, {120, -40}, {120, -40}, {120, -40}}, false, {0}, {0}, 72, 0, 71, 2},
    {330, 330, 1, 21, 2, {{70, -40}, {170, -40}}, false, {1}, {90}, 0, 31, 0, 2},
    {360, 360, 1, 21, 1, {{120, -40}}, false, {1}, {270}, 0, 39, 1, 2},
    {450, 450, 1, 24, 2, {{40, -120}, {200, -120}}, false, {0}, {90}, 0, 21, 2, 2},
    {720, 750, 2, 21, 2, {{70, -40}, {40, -40}}, false, {3}, {0}, 0, 39, 0, 5},
    {1100, 1100, 1, 24, 4, {{260, 190}, {310, 190}, {360, 190}, {410, 190}}, false, {1}, {0}, 0, 21, 2, 2},
    {1285, 1360, 2, 21, 2, {{358, 510}, {380, 310}}, false, {6}, {270}, 0, 40, 1, 7},
    {2100, 2100, 1, 45, 1, {{120, 160}}, false, {6}, {270}, 0, 17, 1, 10},
    {5298, 5298, 1, 30, 7, {{135, -30}, {135, -90}, {135, -150}, {105, 0}, {105, -60}, {105, -120}}, true, {6}, {270}, 0, 0, 0, 2},
    {5736, 5736, 1, 31, 1, {{-30, -275}}, false, {6}, {270}, 160, 0, 6, 2},
    {5736, 6252, 2, 15, 4, {{50, -40}, {190, -40}, {50, -40}, {190, -40}}, false, {150}, {6500, 7100}, 0, 0, 0, 3},
}};

// The program halts after these rows until it is moved on, so the spawns that follow have a
// schedule of their own with frames counted from that moment.
const Schedule stage3ToMidBoss{"timeline 4 up to the mid-boss", {
    {0, 0, 1, 7, 1, {{120, 160}}, false, {2}, {270}, 12, 2, 1, 11},
    {0, 0, 1, 31, 1, {{-30, -8520}}, false, {2}, {270}, 128, 0, 300, 2},
    {50, 150, 2, 6, 6, {{70, -80}, {35, -60}, {0, -40}, {170, -80}, {205, -60}, {240, -40}}, false, {0}, {105, 75}, 88, 0, 71, 5},
    {300, 300, 1, 6, 2, {{70, -70}, {20, -70}}, false, {0}, {65}, 87, 0, 71, 5},
    {350, 350, 1, 6, 2, {{170, -70}, {220, -70}}, false, {0}, {115}, 86, 0, 71, 5},
    {470, 610, 2, 23, 4, {{20, -70}, {220, -70}, {70, -70}, {170, -70}}, false, {1}, {80, 85}, 53, 20, 1, 5},
    {760, 980, 2, 6, 2, {{-80, 40}, {340, 60}}, false, {0}, {170, 330}, 90, 0, 71, 3},
    {980, 980, 1, 32, 2, {{50, -90}, {190, -90}}, false, {160}, {2000}, 0, 0, 0, 3},
    {1180, 1280, 2, 23, 4, {{300, -10}, {-60, -10}, {300, 60}, {-60, 60}}, false, {1}, {145}, 53, 20, 1, 5},
    {1460, 1460, 1, 6, 1, {{100, -100}}, false, {0}, {90}, 90, 0, 71, 3},
    {1610, 1610, 1, 23, 2, {{140, -40}, {100, -40}}, false, {1}, {85}, 53, 20, 1, 5},
    {1610, 1610, 1, 32, 3, {{60, -90}, {120, -90}, {180, -90}}, false, {160}, {95}, 0, 0, 0, 3},
    {1830, 1830, 1, 23, 2, {{300, 60}, {-60, 60}}, false, {2}, {135}, 53, 20, 1, 5},
    {1950, 2010, 2, 6, 2, {{-80, 0}, {320, 0}}, false, {0}, {0, 180}, 91, 0, 71, 3},
    {2290, 2530, 3, 38, 5, {{70, 60}, {170, 60}, {120, 140}, {30, 145}, {210, 145}}, false, {1}, {270}, 0, 59, 0, 3},
    {3050, 3050, 1, 18, 1, {{120, 160}}, false, {24}, {100}, 21, 12, 0x841E, 8},
    {3250, 3250, 1, 42, 1, {{120, 60}}, false, {24}, {100}, 0, 64, 0, 9},
}};

// Frames counted from the mid-boss's fall.
const Schedule stage3AfterMidBoss{"timeline 4 after the mid-boss", {
    {100, 220, 2, 38, 3, {{120, 60}, {40, 140}, {200, 140}}, false, {1}, {270}, 0, 59, 1, 3},
    {820, 820, 1, 34, 1, {{20, -70}}, false, {8}, {270}, 0, 0, 45, 3},
    {820, 820, 1, 34, 1, {{220, -70}}, false, {8}, {270}, 0, 0, 135, 3},
    {1070, 1070, 1, 34, 1, {{120, -70}}, false, {8}, {270}, 0, 0, 90, 3},
    {1320, 1320, 1, 34, 1, {{20, -70}}, false, {8}, {270}, 0, 0, 45, 3},
    {1400, 1400, 1, 32, 1, {{120, -90}}, false, {160}, {270}, 0, 0, 0, 3},
    {1400, 1400, 1, 34, 1, {{220, -70}}, false, {8}, {270}, 0, 0, 135, 3},
    {1580, 1580, 1, 34, 1, {{20, -70}}, false, {8}, {270}, 0, 0, 45, 3},
    {1660, 1660, 1, 32, 1, {{120, -90}}, false, {160}, {270}, 0, 0, 0, 3},
    {1660, 1660, 1, 34, 1, {{220, -70}}, false, {8}, {270}, 0, 0, 135, 3},
    {1840, 1840, 1, 34, 1, {{20, -70}}, false, {8}, {270}, 0, 0, 45, 3},
    {1920, 1920, 1, 32, 1, {{120, -90}}, false, {160}, {270}, 0, 0, 0, 3},
    {1920, 1920, 1, 34, 1, {{220, -70}}, false, {8}, {270}, 0, 0, 135, 3},
    {2290, 2290, 1, 50, 2, {{70, -56}, {170, -56}}, false, {100}, {270}, 0, 0, 0, 3},
    {2600, 2600, 1, 35, 1, {{60, -90}}, false, {16}, {270}, 0, 0, 0, 3},
    {2600, 2600, 1, 32, 1, {{190, -90}}, false, {160}, {270}, 0, 0, 0, 3},
    {2950, 2950, 1, 35, 1, {{180, -90}}, false, {8}, {270}, 0, 0, 0, 3},
    {2950, 2950, 1, 32, 1, {{50, -90}}, false, {160}, {270}, 0, 0, 0, 3},
    {3300, 3300, 1, 35, 1, {{60, -90}}, false, {8}, {270}, 0, 0, 0, 3},
    {3300, 3300, 1, 32, 1, {{190, -90}}, false, {160}, {270}, 0, 0, 0, 3},
    {3920, 3920, 1, 7, 1, {{120, 80}}, false, {0}, {270}, 22, 33, 0, 11},
    {4220, 4220, 1, 44, 1, {{120, -70}}, false, {0}, {270}, 0, 67, 0, 3},
}};

// The first row of kind 39 stands for 180 objects in 24 frames. Only its first six places are
// checked, but the count, the frames and the other arguments are checked for all of them.
const Schedule stage4{"timeline 5", {
    {0, 0, 1, 7, 1, {{120, 160}}, false, {2}, {270}, 12, 2, 1, 11},
    {0, 0, 1, 45, 1, {{40, -90}}, false, {3}, {90}, 0, 68, 0, 9},
    {100, 380, 4, 6, 5, {{200, -70}, {160, -70}, {120, -70}, {60, -70}, {180, -70}}, false, {0}, {90}, 74, 0, 71, 10},
    {380, 380, 1, 45, 1, {{200, -100}}, false, {3}, {90}, 1, 69, 0, 9},
    {480, 680, 3, 6, 3, {{40, -70}, {80, -70}, {120, -70}}, false, {0}, {90}, 74, 0, 71, 10},
    {700, 700, 1, 45, 1, {{30, -100}}, false, {3}, {85}, 0, 69, 0, 9},
    {700, 980, 4, 6, 5, {{200, -70}, {160, -70}, {120, -70}, {60, -70}, {180, -70}}, false, {0}, {85}, 74, 0, 71, 10},
    {980, 980, 1, 45, 1, {{210, -90}}, false, {3}, {95}, 0, 68, 0, 9},
    {1300, 1990, 24, 39, 180, {{0, -18}, {40, -18}, {80, -18}, {120, -18}, {160, -18}, {200, -18}}, true, {0}, {90}, 0, 73, 0, 9},
    {2050, 2150, 2, 6, 6, {{200, -40}, {40, -40}, {160, -40}, {80, -40}, {190, -70}, {50, -70}}, false, {0}, {100, 90}, 92, 0, 71, 10},
    {2150, 2150, 1, 45, 1, {{120, -58}}, false, {2}, {90}, 0, 70, 0, 9},
    {2570, 3650, 10, 39, 25, {{120, -35}, {40, -35}, {200, -35}, {80, -35}, {160, -35}, {120, -35}}, true, {2}, {90}, 0, 74, 0, 9},
    {3870, 3870, 1, 46, 1, {{120, -331}}, false, {2}, {90}, 0, 72, 0, 9},
}};

// The two rows of kind 17 could not be one: their p2 and script differ along with their sides, and
// a single row would accept either p2 on either side.
const Schedule stage5{"timeline 6", {
    {0, 0, 1, 7, 1, {{120, 160}}, false, {2}, {270}, 12, 2, 1, 11},
    {60, 430, 7, 6, 11, {{65, -70}, {175, -70}, {120, -70}, {70, -70}, {170, -70}, {80, -70}}, true, {0}, {270}, 75, 0, 71, 10},
    {530, 1396, 33, 47, 51, {{210, -40}, {90, -50}, {30, -40}, {120, -40}, {32, -50}, {180, -40}}, true, {10, 11, 12}, {90}, 0, 82, 0, 9},
    {1436, 1616, 2, 45, 2, {{55, -40}, {185, -60}}, false, {2}, {90}, 2, 83, 0, 9},
    {1876, 1876, 1, 16, 1, {{360, -56}}, false, {2}, {90}, 0, 0, 0, 7},
    {2796, 2846, 2, 45, 2, {{50, -40}, {190, -40}}, false, {2}, {90}, 2, 83, 0, 9},
    {3226, 3226, 1, 48, 1, {{120, -56}}, false, {2}, {90}, 0, 0, 0, 5},
    {5126, 5126, 1, 17, 1, {{-40, 120}}, false, {7}, {350}, 41, 81, 0, 5},
    {5226, 5226, 1, 17, 1, {{280, 120}}, false, {7}, {190}, 42, 81, 0, 5},
    {5526, 5526, 1, 49, 1, {{120, 60}}, false, {7}, {190}, 0, 85, 0, 5},
}};

// Kind 18 comes twice with the same place, image, extra and list. The frame decides which row a
// spawn belongs to, and then p1, p2 and script are checked against that row.
const Schedule stage6Sky{"timeline 7", {
    {0, 0, 1, 7, 1, {{120, 160}}, false, {2}, {270}, 12, 2, 1, 11},
    {0, 0, 1, 18, 1, {{120, 160}}, false, {24}, {85}, 27, 12, 0x2114, 8},
    {1780, 1780, 1, 18, 1, {{120, 160}}, false, {30}, {80}, 26, 12, 0x2114, 8},
}};

// Two frames with a left and right pair in each, in spawn order. It must stay above stage6Towers,
// which copies it while the file's globals are initialised from top to bottom.
const std::vector<Pos> spinnerPairs{{40, -40}, {200, -40}, {40, -40}, {200, -40}};
// The rows of kind 53 alternate between pairs with extra 0 and single objects with extra 1, so
// they can't be folded into one long row without losing which frames have which.
const Schedule stage6Towers{"timeline 8", {
    {100, 1034, 21, 51, 97, {{150, 50}, {90, 50}, {30, 70}, {210, 70}, {120, 30}, {70, 40}}, true, {0}, {0}, 0, 81, 0, 10},
    {1094, 1554, 6, 52, 8, {{40, -40}, {200, -40}, {120, -40}, {190, -40}, {50, -40}, {225, -40}}, true, {18, 19, 20, 21, 22}, {0}, 0, 81, 0, 10},
    {1664, 1664, 1, 53, 2, {{40, -40}, {200, -40}}, false, {18}, {0}, 0, 0, 0, 10},
    {1784, 1784, 1, 53, 1, {{120, -40}}, false, {18}, {0}, 0, 0, 1, 10},
    {1904, 2044, 2, 53, 4, spinnerPairs, false, {18}, {0}, 0, 0, 0, 10},
    {2164, 2164, 1, 53, 1, {{120, -40}}, false, {18}, {0}, 0, 0, 1, 10},
    {2284, 2424, 2, 53, 4, spinnerPairs, false, {18}, {0}, 0, 0, 0, 10},
    {2544, 2544, 1, 53, 1, {{120, -40}}, false, {18}, {0}, 0, 0, 1, 10},
    {2664, 2804, 2, 53, 4, spinnerPairs, false, {18}, {0}, 0, 0, 0, 10},
    {2924, 2924, 1, 53, 1, {{120, -40}}, false, {18}, {0}, 0, 0, 1, 10},
    {3044, 3044, 1, 53, 2, {{40, -40}, {200, -40}}, false, {18}, {0}, 0, 0, 0, 10},
    {3184, 3184, 1, 54, 2, {{50, -60}, {190, -60}}, false, {18}, {-380}, 0, 0, 0, 3},
    {3384, 3384, 1, 37, 2, {{80, -60}, {160, -60}}, false, {18}, {-380}, 0, 0, 0, 3},
    {3584, 3764, 2, 54, 3, {{120, -60}, {60, -60}, {180, -60}}, false, {18}, {-380}, 0, 0, 0, 3},
    {3964, 3964, 1, 37, 2, {{80, -60}, {160, -60}}, false, {18}, {-380}, 0, 0, 0, 3},
    {4164, 4164, 1, 54, 3, {{40, -60}, {200, -60}, {120, -60}}, false, {18}, {-380}, 0, 0, 0, 3},
    {4864, 4864, 1, 57, 1, {{120, -120}}, false, {18}, {-380}, 0, 0, 0, 3},
    {4864, 4864, 1, 56, 1, {{20, -190}}, false, {18}, {-380}, 0, 0, 45, 3},
    {4864, 4864, 1, 56, 1, {{220, -190}}, false, {18}, {-380}, 0, 0, 135, 3},
    {4864, 4864, 1, 55, 1, {{20, -50}}, false, {18}, {-380}, 0, 0, 45, 3},
    {4864, 4864, 1, 55, 1, {{220, -50}}, false, {18}, {-380}, 0, 0, 135, 3},
}};

// ---- the run ------------------------------------------------------------------------

struct Seen {
  // A spawn in the schedule's terms: the frame is relative to the schedule's start, and list is
  // the index of the parent among the fixture's twelve, or -1 when the parent is none of them.
  int frame, kind, x, y, p1, p2, script, image, extra, list;
};

std::string describe(const Seen& s) {
  std::ostringstream o;
  o << "frame " << s.frame << " kind " << s.kind << " at (" << s.x << ", " << s.y << ") p1 " << s.p1 << " p2 " << s.p2
    << " script " << s.script << " image " << s.image << " extra " << s.extra << " list " << s.list;
  return o.str();
}

// Looks at kind and frames alone. Place and arguments are left out so that a spawn with a wrong
// value still reaches its row and is reported there as a difference.
bool inRow(const Row& r, const Seen& s) { return s.kind == r.kind && s.frame >= r.first && s.frame <= r.last; }

// Assigns the spawns to the rows (first by place, then whatever is left in a
// row's frames and kind) and reports every difference.
void compare(const Schedule& schedule, const std::vector<Seen>& seen) {
  // Each spawn can be claimed once, so no object counts for two rows. picks holds indices into
  // `seen`; in a row with all its places listed, slot k belongs to place k and is -1 while nothing
  // matches.
  std::vector<bool> claimed(seen.size(), false);
  std::vector<std::vector<int>> picks(schedule.rows.size());
  for (std::size_t r = 0; r < schedule.rows.size(); ++r) {
    const Row& row = schedule.rows[r];
    // Such a row takes everything of its kind in its frames, in spawn order. A later row with the
    // same kind and overlapping frames would find nothing left, so it would have to stand earlier
    // in the schedule.
    if (row.more) {
      for (std::size_t i = 0; i < seen.size(); ++i)
        if (!claimed[i] && inRow(row, seen[i])) {
          claimed[i] = true;
          picks[r].push_back(static_cast<int>(i));
        }
      continue;
    }
    for (const Pos& p : row.at) {
      int found = -1;
      // Stops at the first unclaimed match, so repeated places are filled in spawn order: the four
      // at (120, -40) between frames 3900 and 4491 go to the four slots one after another.
      for (std::size_t i = 0; i < seen.size() && found < 0; ++i)
        if (!claimed[i] && inRow(row, seen[i]) && Pos{seen[i].x, seen[i].y} == p) found = static_cast<int>(i);
      if (found >= 0) claimed[static_cast<std::size_t>(found)] = true;
      picks[r].push_back(found);
    }
  }
  // Runs after every row has had its exact matches; otherwise a misplaced spawn in one row could
  // take an object that belongs to another. An object at x 121 where 120 is listed is picked up
  // here and reported as a wrong x, rather than as one missing and one too many.
  for (std::size_t r = 0; r < schedule.rows.size(); ++r)
    for (int& pick : picks[r])
      for (std::size_t i = 0; i < seen.size() && pick < 0; ++i)
        if (!claimed[i] && inRow(schedule.rows[r], seen[i])) {
          claimed[i] = true;
          pick = static_cast<int>(i);
        }

  for (std::size_t r = 0; r < schedule.rows.size(); ++r) {
    const Row& row = schedule.rows[r];
    const std::string where = schedule.name + " row " + std::to_string(r) + " (frame " + std::to_string(row.first) +
                              ", kind " + std::to_string(row.kind) + ")";
    std::vector<const Seen*> got;
    for (int i : picks[r])
      if (i >= 0) got.push_back(&seen[static_cast<std::size_t>(i)]);
    EXPECT_EQ(static_cast<int>(got.size()), row.count) << where << ": objects spawned";
    // An empty row has already failed its count, and the first and last frame below can't be read
    // from an empty set.
    if (got.empty()) continue;
    // Sets keep distinct values in order, so their size is the number of different frames and
    // their ends are the first and last frame.
    std::set<int> frames, p1s, p2s;
    for (std::size_t k = 0; k < got.size(); ++k) {
      const Seen& s = *got[k];
      const std::string one = where + " spawn " + std::to_string(k) + " [" + describe(s) + "]";
      // With `more` set the row has more spawns than places, and those past the listed ones skip
      // the place check.
      if (k < row.at.size()) {
        EXPECT_EQ(s.x, row.at[k].x) << one << ": x";
        EXPECT_EQ(s.y, row.at[k].y) << one << ": y";
      }
      EXPECT_NE(std::find(row.p1.begin(), row.p1.end(), s.p1), row.p1.end()) << one << ": p1";
      EXPECT_NE(std::find(row.p2.begin(), row.p2.end(), s.p2), row.p2.end()) << one << ": p2";
      EXPECT_EQ(s.script, row.script) << one << ": script";
      EXPECT_EQ(s.image, row.image) << one << ": image";
      EXPECT_EQ(s.extra, row.extra) << one << ": extra";
      EXPECT_EQ(s.list, row.list) << one << ": list";
      frames.insert(s.frame);
      p1s.insert(s.p1);
      p2s.insert(s.p2);
    }
    EXPECT_EQ(*frames.begin(), row.first) << where << ": first frame";
    EXPECT_EQ(*frames.rbegin(), row.last) << where << ": last frame";
    EXPECT_EQ(static_cast<int>(frames.size()), row.times) << where << ": frames spawned in";
    // The checks above show that each value is allowed; these show that each allowed value is
    // used. If both spawning frames of a {60, 90} row gave 60, every single spawn would pass and
    // this would fail.
    EXPECT_EQ(p1s, std::set<int>(row.p1.begin(), row.p1.end())) << where << ": p1 values used";
    EXPECT_EQ(p2s, std::set<int>(row.p2.begin(), row.p2.end())) << where << ": p2 values used";
  }
  // The other direction: a spawn that no row claimed, such as an extra object or one outside every
  // row's frames, fails here even when all rows are complete.
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_TRUE(claimed[i]) << schedule.name << " spawns what its schedule lacks: " << describe(seen[i]);
}

class Timelines : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read before registerMotionScripts() writes to the same global table, so that TearDown can
    // put back what other tests had there.
    for (std::size_t id = 0; id < motionScriptTable.count(); ++id) savedPrograms.push_back(motionScriptTable.get(id));
    // The application object ends with SetUp, while start() looks its programs up afterwards, so
    // what it registers has to outlive it.
    GameApp app;
    app.registerMotionScripts();
    for (int k = 0; k < kinds; ++k) {
      ObjectFactoryEntry* e = objectFactories.get(static_cast<std::size_t>(k));
      // The flag separates a kind that had no entry from one that had a factory, because TearDown
      // restores the two differently. The old entry must be read before the next line replaces it.
      savedFactories.push_back({e != nullptr, e ? e->make : nullptr});
      registerObjectKind(static_cast<uint16_t>(k), noteFactories[static_cast<std::size_t>(k)]);
    }
    savedScene = currentScene;
    for (int i = 0; i < 12; ++i) {
      // One empty sprite for each display list 0 to 11. They stay distinct for the whole test, so
      // a spawned sprite's parent identifies its list.
      lists[i] = new Sprite(0, 0, 0, 0, 0, 0);
      scene.setLayer(lists[i], static_cast<std::size_t>(i));
    }
    currentScene = &scene;
    spawned.clear();
  }
  void TearDown() override {
    // The emitter is not put into the scene, so the fixture deletes it, while that scene is still
    // the current one. It is null if start() did not run.
    delete timeline;
    currentScene = savedScene;
    spawned.clear();
    for (int k = 0; k < kinds; ++k) {
      if (savedFactories[static_cast<std::size_t>(k)].first)
        registerObjectKind(static_cast<uint16_t>(k), savedFactories[static_cast<std::size_t>(k)].second);
      else
        objectFactories.at(static_cast<std::size_t>(k)) = nullptr;
    }
    // The table may have grown since SetUp. Ids past the saved ones did not exist then and are
    // cleared; the rest get their old program back.
    for (std::size_t id = 0; id < motionScriptTable.count(); ++id)
      registerMotionScript(static_cast<uint16_t>(id), id < savedPrograms.size() ? savedPrograms[id] : nullptr);
  }
  // Starts the timeline as the stage builder does: the emitter at the field's centre.
  void start(uint16_t program) {
    ASSERT_NE(getMotionScript(program), nullptr) << program;
    timeline = new Emitter(120, 160, 0, 0, program, 0, 0);
  }
  void runTo(int time) {
    while (scene.time < time) {
      // The clock moves before the update, so the first update sees time 1 and not 0. Only the
      // emitter is updated; the scene and the spawned sprites stay untouched, which leaves every
      // sprite in the list it was put into. The clock has 16 bits, so a target above 65535 would
      // not be reached.
      scene.time = static_cast<uint16_t>(scene.time + 1);
      timeline->update();
    }
  }
  bool halted() const { return timeline->scriptWord() == MotionOp::Halt; }
  // What was spawned since the last call, frames counted from `base` the way
  // the schedules count them: a wait that passes ends its frame and the spawns
  // come in the next one.
  std::vector<Seen> take(int base) {
    std::vector<Seen> out;
    for (const Spawn& s : spawned) {
      int list = -1;
      // The parent can be read here but not in the factory, which has to return the sprite before
      // the emitter can put it into a list.
      for (int i = 0; i < 12; ++i)
        if (s.made->parent == lists[i]) list = i;
      // A spawn noted at time 81 counts as frame 80. After the mid-boss the base is the time of
      // the fall: with 3650, a spawn at 3751 is frame 100, the first row of that schedule.
      out.push_back({s.time - 1 - base, s.kind, s.x, s.y, s.p1, s.p2, s.script, s.image, s.extra, list});
    }
    spawned.clear();
    return out;
  }
  void fly(uint16_t program, const Schedule& schedule) {
    start(program);
    const int end = schedule.rows.back().last;
    // The 300 extra frames give the program time to reach its end and let any spawn after the last
    // row show up as one the schedule lacks.
    runTo(end + 300);
    compare(schedule, take(0));
    EXPECT_TRUE(halted()) << schedule.name << " halts after its last spawn";
    // Standing on a halt is not enough, since a program can also halt halfway, as program 4 does.
    // The halt has to be the last word of the script.
    EXPECT_EQ(timeline->pc, static_cast<int32_t>(timeline->script->length) - 1) << schedule.name;
  }

  Scene scene;
  // Indexed by list number, as in the `list` column of the schedules.
  Sprite* lists[12] = {};
  Emitter* timeline = nullptr;
  Scene* savedScene = nullptr;
  // Indexed by script id; its size is the table's size before the test.
  std::vector<const MotionScript*> savedPrograms;
  std::vector<std::pair<bool, ObjectFactory>> savedFactories;
};

TEST_F(Timelines, StageOneSpawnsItsSchedule) { fly(1, stage1); }
// Stage two has two programs, each run alone here with its own emitter and a scene starting
// afresh, so a failure points at one of them.
TEST_F(Timelines, StageTwoEdgesSpawnTheirSchedule) { fly(2, stage2Edges); }
TEST_F(Timelines, StageTwoGroundSpawnsItsSchedule) { fly(3, stage2Ground); }
// Program numbers run one ahead of stage numbers from stage three on, because stage two takes 2
// and 3.
TEST_F(Timelines, StageFourSpawnsItsSchedule) { fly(5, stage4); }
TEST_F(Timelines, StageFiveSpawnsItsSchedule) { fly(6, stage5); }
TEST_F(Timelines, StageSixSkySpawnsItsSchedule) { fly(7, stage6Sky); }
TEST_F(Timelines, StageSixTowersSpawnTheirSchedule) { fly(8, stage6Towers); }

TEST_F(Timelines, StageThreeSpawnsItsScheduleAroundTheMidBoss) {
  start(4);
  // The exact moment doesn't matter as long as the program has halted: the second half is measured
  // from wherever the clock stands then.
  runTo(3250 + 400);
  // take() also empties the record, so the second comparison sees just the spawns made after the
  // halt.
  compare(stage3ToMidBoss, take(0));
  ASSERT_TRUE(halted()) << "waits for the mid-boss";
  const int fell = scene.time;
  // A halted program stays on its halt word, which is one word long, so adding 1 puts it on the
  // next instruction.
  timeline->pc += 1;  // what the mid-boss's fall does
  // 4220 is the last frame of the second schedule, and 300 is the same margin that fly() leaves.
  runTo(fell + 4220 + 300);
  compare(stage3AfterMidBoss, take(fell));
  EXPECT_TRUE(halted());
  EXPECT_EQ(timeline->pc, static_cast<int32_t>(timeline->script->length) - 1);
}

}  // namespace
