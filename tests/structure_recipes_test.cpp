// Every structure kind as its factory builds it, part by part in ring order:
// faces (ground and top offsets, frame, mode), roofs with every tile cell,
// storeys, and what stands on each roof, against the recipes written out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/sprites/elevated.h"
#include "engine/sprites/tile_block.h"
#include "game/bosses/stage1_boss.h"
#include "game/bosses/stage6_boss.h"
#include "game/enemies/turrets.h"
#include "game/item_objects.h"
#include "game/structures/elevated_structure.h"
#include "tests/enemies_fixture.h"

using namespace enemies_test;

namespace {

using Lines = std::vector<std::string>;

// Spawns structure kinds through the game's factory, turns each sprite tree into indented text
// lines and compares them one by one with a written recipe. describe produces the actual lines
// with the small formatters around it; indent, cat, the face sets, storey and root assemble the
// expected ones. Both sides must agree to the character, so a change of wording or indentation in
// describe needs the same change in the recipes. Order matters too: a parent comes right before
// its children, and children follow in ring order.
std::string at(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// Finds the number by trying ids 1 to 127 until the registry returns this very set. A null set, or
// one not registered in that range, gives 0.
int imageId(const ImageSet* set) {
  for (int id = 1; id < 128; ++id)
    if (set && getImageSet(static_cast<uint16_t>(id)) == set) return id;
  return 0;
}

// Rows are joined by semicolons and each cell is printed as its two bytes with a slash between. A
// row without cells prints as a skip with its offset, as in walkLower: 0/1 0/2; skip 128; 0/3 0/4.
std::string tiles(const TileBlock& t) {
  std::string out;
  for (uint16_t r = 0; r < t.rowCount; ++r) {
    const TileRow& row = t.rows[r];
    if (r) out += "; ";
    if (row.cellCount == 0) {
      out += "skip " + std::to_string(row.offset);
      continue;
    }
    for (uint8_t c = 0; c < row.cellCount; ++c)
      out += (c ? " " : "") + std::to_string(row.cells[2 * c]) + "/" + std::to_string(row.cells[2 * c + 1]);
    // Printed only when one of them is nonzero. No recipe below contains this suffix, so an
    // unexpected offset in a row with cells makes the comparison fail.
    if (row.offset || row.firstCell)
      out += " [offset " + std::to_string(row.offset) + " first " + std::to_string(row.firstCell) + "]";
  }
  return out;
}

// Recovers the frame number by comparing the face's texture with the first 64 frames of its
// anchor's image set. -1 stands for no anchor, no image set or no match, and appears in the text
// as a mismatch.
int frameIndex(const ElevatedFace& f) {
  if (!f.anchor || !f.anchor->imageSet) return -1;
  for (uint16_t i = 0; i < 64; ++i)
    if (f.anchor->imageSet->frame(i) == f.texture) return i;
  return -1;
}

// One line a part, indented by depth; the parts of a turret, boss or carrier are its own.
void describe(Sprite* s, int depth, Lines& out) {
  // Two spaces a level, the same step that indent uses for the recipes.
  const std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
  bool descend = true;
  std::string line;
  // The first cast that succeeds decides the wording, so a type that derives from another one
  // tested here has to stay ahead of its base.
  if (auto* st = dynamic_cast<ElevatedStructure*>(s)) {
    line = "structure h" + std::to_string(st->height) + " life " + std::to_string(st->lifetime) + " image " +
           std::to_string(imageId(st->imageSet)) + " " + at(st->x, st->y);
  } else if (auto* n = dynamic_cast<ElevatedNode*>(s)) {
    // A plain node has no lifetime in its line, which sets it apart from a structure in the text.
    line = "node h" + std::to_string(n->height) + " image " + std::to_string(imageId(n->imageSet)) + " " + at(n->x, n->y);
  } else if (auto* f = dynamic_cast<ElevatedFace*>(s)) {
    // A RoofGroup face is printed as a cap with its frame only. Other faces end in frame/mode, so
    // 3/4 is frame 3 in mode 4.
    if (f->mode == FaceMode::RoofGroup)
      line = "cap " + at(f->x, f->y) + "->" + at(f->topX, f->topY) + " " + std::to_string(frameIndex(*f));
    else
      line = at(f->x, f->y) + "->" + at(f->topX, f->topY) + " " + std::to_string(frameIndex(*f)) + "/" +
             std::to_string(f->mode);
  } else if (auto* t = dynamic_cast<TileBlock*>(s)) {
    // The word roof is kept for elevated blocks; a flat one, such as the root of kind 26, prints
    // as tiles.
    line = std::string(dynamic_cast<ElevatedTileBlock*>(s) ? "roof " : "tiles ") + at(t->x, t->y) + " image " +
           std::to_string(imageId(t->imageSet)) + ": " + tiles(*t);
  } else if (auto* l = dynamic_cast<LaserTurret*>(s)) {
    line = "laser " + std::to_string(l->direction) + " " + at(l->x, l->y);
    // The turret's own children are left out, so changes inside it do not disturb the structure
    // recipes.
    descend = false;
  } else if (auto* g = dynamic_cast<GunTurret*>(s)) {
    // Type before pattern: gun 29/3 is type 29 with pattern 3.
    line = "gun " + std::to_string(g->type) + "/" + std::to_string(g->pattern) + " " + at(g->x, g->y);
    descend = false;
  } else if (auto* r = dynamic_cast<RoofTurret*>(s)) {
    line = "roof turret " + std::to_string(r->pattern) + " " + at(r->x, r->y);
    descend = false;
  } else if (auto* o = dynamic_cast<PulseOctagon*>(s)) {
    // The position printed is the octagon's offset, not its x and y.
    line = "octagon gap " + std::to_string(o->gap) + " edge " + std::to_string(o->edge) + " phase " +
           std::to_string(o->phase) + " " + at(o->offsetX, o->offsetY);
  } else if (dynamic_cast<Stage1BossA*>(s)) {
    line = "Stage1BossA image " + std::to_string(imageId(s->imageSet)) + " " + at(s->x, s->y);
    descend = false;
  } else if (dynamic_cast<Stage6BossA*>(s)) {
    line = "Stage6BossA image " + std::to_string(imageId(s->imageSet)) + " " + at(s->x, s->y);
    descend = false;
  } else if (auto* c = dynamic_cast<ItemCarrier*>(s)) {
    // Hit points are included because the structure that places the carrier decides what it holds;
    // kind 27 expects type 4 with 20.
    line = "item carrier type " + std::to_string(c->type) + " hp " + std::to_string(c->hitPoints) + " " +
           at(c->x, c->y);
    descend = false;
  } else {
    // A part of some other type still gets a line, and its children are listed too, so it fails
    // with its type name in the message instead of being skipped.
    line = std::string("? ") + typeid(*s).name();
  }
  // Pushed before the descent, which puts the parent's line directly above those of its children.
  out.push_back(pad + line);
  if (descend)
    for (Sprite* c : children(s)) describe(c, depth + 1, out);
}

// ---- the recipes --------------------------------------------------------------------

const std::string roof4x4 = "0/0 2/1 2/0 0/1; 2/6 1/0 1/0 2/4; 2/6 1/0 1/0 2/4; 0/2 2/3 2/2 0/3";
// Two rows of two cells, the small roof that closes face set B.
const std::string cap2x2 = "3/1 3/0; 3/3 3/2";
// Rows shared by the six-column roofs: the first and last cells of each are the edge tiles, and
// those between are the surface.
const std::string roof6Top = "0/0 2/1 2/0 2/1 2/0 0/1", roof6Middle = "2/6 1/0 1/0 1/0 1/0 2/4",
                  roof6Bottom = "0/2 2/3 2/2 2/3 2/2 0/3";
// Names give columns by rows: one top row, two middle rows and one bottom row make 6x4.
const std::string roof6x4 = roof6Top + "; " + roof6Middle + "; " + roof6Middle + "; " + roof6Bottom;
// Four middle rows here, for 6x6.
const std::string roof6x6 = roof6Top + "; " + roof6Middle + "; " + roof6Middle + "; " + roof6Middle + "; " +
                            roof6Middle + "; " + roof6Bottom;
// The left half of a wider roof: the middle rows begin with the edge cell 2/6 but end in a surface
// cell, as the edge on that side is open.
const std::string roof6x6Left =
    "0/0 2/0 2/1 2/0 2/1 0/1; 2/6 1/0 1/1 1/3 1/2 1/4; 2/6 1/4 1/5 1/6 1/6 1/7; 2/6 1/1 1/2 1/3 1/4 1/5; "
    "2/6 1/5 1/6 1/6 1/7 1/2; 0/2 2/2 2/3 2/2 2/3 0/3";
// The counterpart of the left half, with the edge cell 2/4 at the end of the middle rows and the
// open side at their start.
const std::string roof6x6Right =
    "0/0 2/0 2/1 2/0 2/1 0/1; 1/1 1/0 1/2 1/3 1/4 2/4; 1/5 1/6 1/7 1/0 1/1 2/4; 1/2 1/3 1/4 1/5 1/6 2/4; "
    "1/7 1/0 1/1 1/2 1/3 2/4; 0/2 2/2 2/3 2/2 2/3 0/3";
const std::string roof8x4 =
    "2/0 2/1 2/0 2/1 2/0 2/1 2/0 2/1; 1/0 1/0 1/0 1/0 1/0 1/0 1/0 1/0; 1/0 1/0 1/0 1/0 1/0 1/0 1/0 1/0; "
    "2/2 2/3 2/2 2/3 2/2 2/3 2/2 2/3";
const std::string pad4x4 = "1/1 2/4 2/4 1/0; 2/1 0/0 0/2 2/0; 2/1 0/6 0/7 2/0; 1/3 2/5 2/5 1/2";
// The middle row holds no cells, only an offset of 128, which leaves the gap between the two ends
// of the walkway.
const std::string walkLower = "0/1 0/2; skip 128; 0/3 0/4";
const std::string walkUpper = "2/4 2/4; 2/4 1/4; 2/4 2/4";
// Four rounds of five rows and one closing row make 21 rows of five cells. A round starts and ends
// with the same row, so that row appears twice where two rounds meet.
std::string groundBlock() {
  const std::string a = "2/0 1/0 1/0 1/0 2/0", b = "2/0 2/0 1/0 2/0 2/0", c = "2/0 2/0 2/0 2/0 2/0";
  std::string out;
  for (int i = 0; i < 4; ++i) out += a + "; " + b + "; " + c + "; " + b + "; " + a + "; ";
  return out + a;
}

// Adds to whatever indentation a line already has, so nested calls add up. That is why a child can
// be written inline with two leading spaces inside a list that is indented as a whole.
Lines indent(int depth, Lines lines) {
  for (std::string& l : lines) l = std::string(static_cast<std::size_t>(depth) * 2, ' ') + l;
  return lines;
}
// Joins in the order given, which has to be the order in which describe meets the parts.
Lines cat(std::vector<Lines> parts) {
  Lines out;
  for (Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The shared face sets at depth d, their roof or cap carrying `on` one deeper.
Lines faceSetA(int d, const Lines& on) {
  // The ground and top offsets are equal, so these walls stand upright. The roof is the last part,
  // so the lines of what it carries can simply follow at d + 1.
  return cat({indent(d, {"(-49,25)->(-49,25) 6/6", "(-49,-25)->(-49,-25) 6/9", "(25,49)->(25,49) 6/9",
                         "(25,-49)->(25,-49) 6/6", "(49,-25)->(49,-25) 3/4", "(-49,-25)->(-49,-25) 3/5",
                         "(-25,49)->(-25,49) 3/1", "(-25,-49)->(-25,-49) 3/2", "roof (-50,-50) image 5: " + roof4x4}),
              indent(d + 1, on)});
}
Lines faceSetB(int d, const Lines& on) {
  // The walls lean inwards, from 34 at the ground to 24 at the top.
  return cat({indent(d, {"(-14,-34)->(-24,-24) 3/2", "(-34,-34)->(-24,-24) 3/2", "(-34,-14)->(-24,-24) 3/5",
                         "(-34,-34)->(-24,-24) 3/5", "(34,-14)->(24,-24) 3/4", "(34,-34)->(24,-24) 3/4",
                         "(-14,34)->(-24,24) 3/1", "(-34,34)->(-24,24) 3/1", "roof (-25,-25) image 5: " + cap2x2}),
              indent(d + 1, on)});
}
Lines faceSetC(int d, const Lines& on) {
  // Tapers from 24 to 16 and ends in a cap instead of a tiled roof; what it carries hangs from the
  // cap.
  return cat({indent(d, {"(-6,-24)->(-5,-16) 5/2", "(-22,-24)->(-18,-16) 5/2", "(-24,-6)->(-16,-5) 5/5",
                         "(-24,-22)->(-16,-18) 5/5", "(24,-6)->(16,-5) 5/4", "(24,-22)->(16,-18) 5/4",
                         "(-6,24)->(-5,16) 5/1", "(-22,24)->(-18,16) 5/1", "cap (0,0)->(-16,-16) 1"}),
              indent(d + 1, on)});
}
// A storey at depth d; `parts` are written at depth d + 1 by the caller.
Lines storey(int d, int height, int life, Lines parts) {
  // Only the storey's own line is indented here; the parts are taken as they come. Written with
  // depth 0 and parts at 1, a storey passed to faceSetA(1, ...) moves down two levels as a whole,
  // to 2 and 3.
  return cat({indent(d, {"structure h" + std::to_string(height) + " life " + std::to_string(life) + " image 7 (0,0)"}),
              std::move(parts)});
}
// The position is the point where the test spawns every kind, so the two have to change together.
// Most roots use image 7; kinds 27 and 32 pass their own.
std::string root(int height, int life, int image = 7) {
  return "structure h" + std::to_string(height) + " life " + std::to_string(life) + " image " + std::to_string(image) +
         " (120,100)";
}

Lines kind10or12(bool right) {
  // The two kinds mirror each other: the long walls stand at x 96 in mode 4 for the right one and
  // at -96 in mode 5 for the left. The storey and the four corner guns are siblings at depth 2,
  // both under the cap that ends the list at depth 1.
  return cat({{root(48, 30000)},
              indent(1, {"(-96,64)->(-72,48) 10/6", "(-96,-64)->(-72,-48) 10/9", "(64,96)->(48,72) 10/9",
                         "(64,-96)->(48,-72) 10/6", right ? "(96,0)->(72,0) 9/4" : "(-96,0)->(-72,0) 9/5",
                         right ? "(96,-64)->(72,-48) 9/4" : "(-96,-64)->(-72,-48) 9/5", "(0,96)->(0,72) 9/1",
                         "(-64,96)->(-48,72) 9/1", "(0,-96)->(0,-72) 9/2", "(-64,-96)->(-48,-72) 9/2",
                         "roof (-75,-75) image 5: " + (right ? roof6x6Right : roof6x6Left), "cap (0,0)->(-32,-32) 8"}),
              storey(2, 64, right ? 6960 : 5650,
                     indent(3, {"cap (0,0)->(-16,-16) 1", "  gun 29/0 (0,0)", "(-16,-16)->(-16,-16) 7/2",
                                "(-16,-16)->(-16,-16) 7/5", "(16,-16)->(16,-16) 7/4", "(-16,16)->(-16,16) 7/1"})),
              indent(2, {"gun 28/0 (-45,-45)", "gun 28/0 (-45,45)", "gun 28/0 (45,-45)", "gun 28/0 (45,45)"})});
}

Lines kind35(bool hard) {
  Lines lasers = {"laser 0 (20,-55)", "laser 0 (20,55)", "laser 180 (-20,-55)", "laser 180 (-20,55)"};
  // Four lasers are common to both. Normally two more stand at (50,0) and (-50,0); on HARD four
  // take their place at y 20 and -20, which makes eight instead of six.
  const Lines more = hard ? Lines{"laser 0 (50,20)", "laser 180 (-50,20)", "laser 0 (50,-20)", "laser 180 (-50,-20)"}
                          : Lines{"laser 0 (50,0)", "laser 180 (-50,0)"};
  lasers.insert(lasers.end(), more.begin(), more.end());
  // The octagons come before the walls and the roof last, so the storey and then the lasers at
  // depth 2 read as the roof's children.
  return cat({{root(16, -400)},
              indent(1, {"octagon gap 75 edge 100 phase 4 (0,0)", "octagon gap 75 edge 100 phase 0 (0,0)",
                         "(-74,50)->(-74,50) 6/6", "(-74,-50)->(-74,-50) 6/9", "(50,74)->(50,74) 6/9",
                         "(50,-74)->(50,-74) 6/6", "(74,0)->(74,0) 3/4", "(74,-50)->(74,-50) 3/4",
                         "(-74,0)->(-74,0) 3/5", "(-74,-50)->(-74,-50) 3/5", "(0,74)->(0,74) 3/1",
                         "(-50,74)->(-50,74) 3/1", "(0,-74)->(0,-74) 3/2", "(-50,-74)->(-50,-74) 3/2",
                         "roof (-75,-75) image 5: " + roof6x6}),
              storey(2, 32, 30000, faceSetB(3, {"laser 90 (0,0)"})), indent(2, lasers)});
}

struct Case {
  // Arguments handed to spawnObject. What a kind does with them differs, so they need not reappear
  // in its parts.
  int kind, p1, p2, p5;
  // Set before the spawn; 2 is HARD.
  uint8_t difficulty;
  Lines parts;
};

// Some kinds take height and life from p1 and p2, as kind 8 does with 480 and 2623. Others fix
// their own: kind 32 is given 2000 and lives -350, and kind 37 is given height 18 and stands 40.
// Where p5 matters it shows in the part on top: 135 turns the laser of kind 34, and 45 or 135 goes
// with roof turret pattern 1 or 2 for kinds 55 and 56. Kind 35 is listed twice, once for each
// difficulty.
std::vector<Case> recipes() {
  // The same pair, differing only in phase, leads the parts of kinds 34 and 50.
  const Lines octagons50 = {"octagon gap 50 edge 50 phase 4 (0,0)", "octagon gap 50 edge 50 phase 0 (0,0)"};
  return {
      {8, 480, 2623, 0, 1,
       cat({{root(480, 2623)},
            indent(1, {"(32,192)->(16,96) 0/9", "(-32,192)->(-16,96) 0/1", "(-96,128)->(-48,64) 0/6",
                       "(-96,64)->(-48,32) 0/5", "(-96,0)->(-48,0) 0/5", "(-96,-64)->(-48,-32) 0/5",
                       "(-96,-128)->(-48,-64) 0/5", "(96,64)->(48,32) 0/4", "(96,0)->(48,0) 0/4",
                       "(96,-64)->(48,-32) 0/4", "(96,-128)->(48,-64) 0/4", "(-96,-128)->(-48,-64) 0/9",
                       "(32,-192)->(16,-96) 0/6", "(-32,-192)->(-16,-96) 0/2"})})},
      {9, 32, 4480, 0, 1,
       cat({{root(32, 4480)},
            indent(1, {"(-64,32)->(-32,16) 5/6", "(-64,-32)->(-32,-16) 5/9", "(32,64)->(16,32) 5/9",
                       "(32,-64)->(16,-32) 5/6", "(64,-32)->(32,-16) 4/4", "(-64,-32)->(-32,-16) 4/5",
                       "(-32,64)->(-16,32) 4/1", "(-32,-64)->(-16,-32) 4/2", "cap (-32,-32)->(-32,-32) 8",
                       "  gun 27/0 (0,0)"})})},
      {10, 48, 30000, 0, 1, kind10or12(false)},
      {11, 48, 30000, 0, 1,
       cat({{root(48, 30000)},
            indent(1, {"(0,64)->(48,48) 9/0", "(0,64)->(0,48) 9/0", "(-64,64)->(-96,48) 9/0", "(-64,64)->(-48,48) 9/0",
                       "(0,-64)->(48,-48) 9/0", "(0,-64)->(0,-48) 9/0", "(-64,-64)->(-96,-48) 9/0",
                       "(-64,-64)->(-48,-48) 9/0", "roof (-100,-50) image 5: " + roof8x4,
                       "  Stage1BossA image 32 (0,0)"})})},
      {12, 48, 30000, 0, 1, kind10or12(true)},
      {13, 48, 4750, 0, 1,
       cat({{root(48, 4750)},
            indent(1, {"roof (0,-96) image 2: " + walkLower, "  node h48 image 7 (0,0)",
                       "    roof (0,-48) image 2: " + walkUpper, "    (0,-64)->(32,-48) 0/2", "    (0,-64)->(0,-48) 0/2",
                       "    (0,64)->(32,48) 0/1", "    (0,64)->(0,48) 0/1", "(0,-128)->(32,-96) 0/2",
                       "(0,-128)->(0,-96) 0/2", "(0,128)->(32,96) 0/1", "(0,128)->(0,96) 0/1"})})},
      {14, 48, 30000, 0, 1,
       cat({{root(48, 30000)},
            indent(1, {"cap (0,0)->(-32,-32) 8", "(0,-32)->(0,-32) 7/8", "(0,32)->(0,32) 7/10", "(-32,0)->(-32,0) 7/11",
                       "(-32,0)->(-32,0) 7/7"})})},
      {15, 150, 6500, 0, 1,
       cat({{root(150, 6500)},
            indent(1, {"cap (0,0)->(-32,-32) 8", "  gun 29/0 (0,0)", "  gun 28/0 (-20,-20)", "  gun 28/0 (-20,20)",
                       "  gun 28/0 (20,-20)", "  gun 28/0 (20,20)", "(0,-32)->(0,-32) 7/2", "(-32,-32)->(-32,-32) 7/2",
                       "(-32,0)->(-32,0) 7/5", "(-32,-32)->(-32,-32) 7/5", "(32,0)->(32,0) 7/4",
                       "(32,-32)->(32,-32) 7/4", "(0,32)->(0,32) 7/1", "(-32,32)->(-32,32) 7/1"})})},
      {26, 100, 30000, 0, 1, {"tiles (120,100) image 2: " + groundBlock()}},
      {27, 60, 3200, 0, 1,
       cat({{root(60, 3200, 36)},
            indent(1, {"(0,-48)->(0,-63) 0/2", "(-48,-48)->(-63,-63) 0/2", "(-48,0)->(-63,0) 0/5",
                       "(-48,-48)->(-63,-63) 0/5", "(48,0)->(63,0) 0/4", "(48,-48)->(63,-63) 0/4", "(0,48)->(0,63) 0/1",
                       "(-48,48)->(-63,63) 0/1", "roof (-64,-64) image 38: " + pad4x4,
                       "  item carrier type 4 hp 20 (0,58)"})})},
      {32, 160, 2000, 0, 1,
       cat({{root(160, -350, 54)},
            indent(1, {"octagon gap 6 edge 6 phase 4 (20,20)", "octagon gap 6 edge 6 phase 4 (20,-20)",
                       "octagon gap 6 edge 6 phase 4 (-20,20)", "octagon gap 6 edge 6 phase 4 (-20,-20)",
                       "octagon gap 6 edge 6 phase 0 (20,20)", "octagon gap 6 edge 6 phase 0 (20,-20)",
                       "octagon gap 6 edge 6 phase 0 (-20,20)", "octagon gap 6 edge 6 phase 0 (-20,-20)",
                       "(-25,-25)->(-12,-12) 0/0", "(-25,-25)->(-12,-12) 0/3", "(25,-25)->(12,-12) 0/3",
                       "(-25,25)->(-12,12) 0/0", "cap (0,0)->(-12,-12) 1", "  gun 29/1 (0,0)"})})},
      {34, 8, 270, 135, 1,
       cat({{root(8, -370)}, indent(1, octagons50),
            faceSetA(1, storey(0, 32, 30000, faceSetB(1, {"laser 135 (0,0)"})))})},
      {35, 16, 270, 0, 1, kind35(false)},
      {35, 16, 270, 0, 2, kind35(true)},
      {37, 18, -380, 0, 1,
       cat({{root(40, -380)},
            indent(1, {"(0,-32)->(-16,-16) 7/2", "(-32,-32)->(-16,-16) 7/2", "(-32,0)->(-16,-16) 7/5",
                       "(-32,-32)->(-16,-16) 7/5", "(32,0)->(16,-16) 7/4", "(32,-32)->(16,-16) 7/4",
                       "(0,32)->(-16,16) 7/1", "(-32,32)->(-16,16) 7/1", "cap (0,0)->(-16,-16) 1",
                       "  roof turret 4 (0,0)"})})},
      {50, 100, 270, 0, 1,
       cat({{root(16, -370)}, indent(1, octagons50),
            faceSetA(1, storey(0, 120, -270, faceSetC(1, {"gun 29/3 (0,0)"})))})},
      {54, 18, -380, 0, 1,
       cat({{root(80, -380)},
            indent(1, {"(0,-32)->(0,-31) 7/8", "(0,32)->(0,31) 7/10", "(-32,0)->(-31,0) 7/11", "(-32,0)->(-31,0) 7/7",
                       "cap (0,0)->(-32,-32) 2", "  roof turret 0 (0,0)"})})},
      {55, 18, -380, 45, 1,
       cat({{root(30, -400)}, faceSetA(1, storey(0, 15, 30000, faceSetB(1, {"roof turret 1 (0,0)"})))})},
      {56, 18, -380, 135, 1,
       cat({{root(30, -400)}, faceSetA(1, storey(0, 15, 30000, faceSetB(1, {"roof turret 2 (0,0)"})))})},
      {57, 18, -380, 0, 1,
       cat({{root(30, -400)},
            indent(1, {"(-74,24)->(-74,24) 6/6", "(-74,-24)->(-74,-24) 6/9", "(49,49)->(49,49) 6/9",
                       "(49,-49)->(49,-49) 6/6", "(74,-25)->(74,-25) 3/4", "(-74,-25)->(-74,-25) 3/5",
                       "(0,49)->(0,49) 3/1", "(-50,49)->(-50,49) 3/1", "(0,-49)->(0,-49) 3/2", "(-50,-49)->(-50,-49) 3/2",
                       "roof (-74,-49) image 5: " + roof6x4}),
            storey(2, 150, 30000, faceSetB(3, storey(0, 16, -400, faceSetA(1, {"Stage6BossA image 71 (0,0)"})))),
            indent(2, {"laser 90 (-60,0)", "laser 90 (60,0)"})})},
      {58, 100, 30000, 0, 1, cat({{root(100, 30000)}, faceSetC(1, {"gun 29/2 (0,0)"})})},
  };
}

class StructureRecipes : public EnemyTest {};

}  // namespace

TEST_F(StructureRecipes, EveryKindIsBuiltPartForPartAsItsRecipe) {
  for (const Case& c : recipes()) {
    // Must be set before the spawn, because the factory chooses the parts while it builds: kind 35
    // gets more lasers at 2.
    difficulty = c.difficulty;
    Sprite* s = spawnObject(c.kind, 120, 100, c.p1, c.p2, 0, 0, c.p5);
    // Ends the whole test when a kind cannot be built, since describe would follow the null
    // pointer.
    ASSERT_NE(s, nullptr) << "kind " << c.kind;
    Lines got;
    // The lines are plain strings, so the sprite tree can be deleted before the comparison starts.
    describe(s, 0, got);
    delete s;
    const std::string name = "kind " + std::to_string(c.kind) + (c.difficulty == 2 ? " on HARD" : "");
    // Runs to the longer of the two lists, so a missing part and a surplus one are both reported,
    // against (nothing).
    for (std::size_t i = 0; i < std::max(got.size(), c.parts.size()); ++i) {
      const std::string want = i < c.parts.size() ? c.parts[i] : "(nothing)";
      const std::string have = i < got.size() ? got[i] : "(nothing)";
      if (want != have) {
        ADD_FAILURE() << name << " part " << i << ":\n  want: " << want << "\n  got:  " << have;
        break;  // the rest would only be shifted
      }
    }
  }
  // difficulty is a global that outlives this test, and the last HARD case is not the last in the
  // list, so the normal value is set explicitly instead of being left to the order of the cases.
  difficulty = 1;
}
