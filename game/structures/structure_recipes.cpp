/*
 * Assembles ground structures from tables of walls, tiled roofs, storeys and weapons. The factory
 * of an elevated kind makes a root, hangs walls and a roof on it, and uses the returned roof or
 * cap as the parent of the next storey or gun, so height builds up along the parent chain. The
 * helpers accept a null parent, so a failed allocation drops that branch while the rest still
 * stands. Without a root the factory returns null; otherwise it returns the root with the whole
 * tree attached.
 */
#include "game/structures/structure_recipes.h"

#include <new>

#include "engine/sprites/elevated.h"
#include "game/bosses/boss_kinds_a.h"
#include "game/bosses/stage6_boss.h"
#include "game/enemies/turrets.h"
#include "game/game_state.h"
#include "game/item_objects.h"
#include "game/structures/elevated_structure.h"

// ---- tile tables ---------------------------------------------------------------------

namespace {

// Each cell is two bytes, so the count is half the array's size. The argument has to be the array
// itself, since sizeof on a pointer would give the pointer's size.
#define ROW(cells) TileRow{0, 0, sizeof(cells) / 2, cells}

// roof 4x4
constexpr uint8_t r44a[] = {0, 0, 2, 1, 2, 0, 0, 1};
constexpr uint8_t r44b[] = {2, 6, 1, 0, 1, 0, 2, 4};
constexpr uint8_t r44c[] = {0, 2, 2, 3, 2, 2, 0, 3};
constexpr TileRow roof4x4Rows[] = {ROW(r44a), ROW(r44b), ROW(r44b), ROW(r44c)};

// cap 2x2
constexpr uint8_t c22a[] = {3, 1, 3, 0};
constexpr uint8_t c22b[] = {3, 3, 3, 2};
constexpr TileRow cap2x2Rows[] = {ROW(c22a), ROW(c22b)};

// roof 6xN
constexpr uint8_t r6a[] = {0, 0, 2, 1, 2, 0, 2, 1, 2, 0, 0, 1};
constexpr uint8_t r6b[] = {2, 6, 1, 0, 1, 0, 1, 0, 1, 0, 2, 4};
constexpr uint8_t r6c[] = {0, 2, 2, 3, 2, 2, 2, 3, 2, 2, 0, 3};
constexpr TileRow roof6x4Rows[] = {ROW(r6a), ROW(r6b), ROW(r6b), ROW(r6c)};
constexpr TileRow roof6x6Rows[] = {ROW(r6a), ROW(r6b), ROW(r6b), ROW(r6b), ROW(r6b), ROW(r6c)};

// roof 6x6 left / right: the same edges, patterned inside
constexpr uint8_t r6e[] = {0, 0, 2, 0, 2, 1, 2, 0, 2, 1, 0, 1};
constexpr uint8_t r6f[] = {0, 2, 2, 2, 2, 3, 2, 2, 2, 3, 0, 3};
constexpr uint8_t r6l1[] = {2, 6, 1, 0, 1, 1, 1, 3, 1, 2, 1, 4};
constexpr uint8_t r6l2[] = {2, 6, 1, 4, 1, 5, 1, 6, 1, 6, 1, 7};
constexpr uint8_t r6l3[] = {2, 6, 1, 1, 1, 2, 1, 3, 1, 4, 1, 5};
constexpr uint8_t r6l4[] = {2, 6, 1, 5, 1, 6, 1, 6, 1, 7, 1, 2};
constexpr TileRow roof6x6LeftRows[] = {ROW(r6e), ROW(r6l1), ROW(r6l2), ROW(r6l3), ROW(r6l4), ROW(r6f)};
constexpr uint8_t r6r1[] = {1, 1, 1, 0, 1, 2, 1, 3, 1, 4, 2, 4};
constexpr uint8_t r6r2[] = {1, 5, 1, 6, 1, 7, 1, 0, 1, 1, 2, 4};
constexpr uint8_t r6r3[] = {1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 2, 4};
constexpr uint8_t r6r4[] = {1, 7, 1, 0, 1, 1, 1, 2, 1, 3, 2, 4};
constexpr TileRow roof6x6RightRows[] = {ROW(r6e), ROW(r6r1), ROW(r6r2), ROW(r6r3), ROW(r6r4), ROW(r6f)};

// roof 8x4
constexpr uint8_t r84a[] = {2, 0, 2, 1, 2, 0, 2, 1, 2, 0, 2, 1, 2, 0, 2, 1};
constexpr uint8_t r84b[] = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
constexpr uint8_t r84c[] = {2, 2, 2, 3, 2, 2, 2, 3, 2, 2, 2, 3, 2, 2, 2, 3};
constexpr TileRow roof8x4Rows[] = {ROW(r84a), ROW(r84b), ROW(r84b), ROW(r84c)};

// pad 4x4
constexpr uint8_t p44a[] = {1, 1, 2, 4, 2, 4, 1, 0};
constexpr uint8_t p44b[] = {2, 1, 0, 0, 0, 2, 2, 0};
constexpr uint8_t p44c[] = {2, 1, 0, 6, 0, 7, 2, 0};
constexpr uint8_t p44d[] = {1, 3, 2, 5, 2, 5, 1, 2};
constexpr TileRow pad4x4Rows[] = {ROW(p44a), ROW(p44b), ROW(p44c), ROW(p44d)};

// walkways
constexpr uint8_t wl1[] = {0, 1, 0, 2};
constexpr uint8_t wl3[] = {0, 3, 0, 4};
constexpr TileRow walkLowerRows[] = {ROW(wl1), TileRow{128, 0, 0, nullptr}, ROW(wl3)};
constexpr uint8_t wu1[] = {2, 4, 2, 4};
constexpr uint8_t wu2[] = {2, 4, 1, 4};
constexpr TileRow walkUpperRows[] = {ROW(wu1), ROW(wu2), ROW(wu1)};

// ground block: A B C B A four times, then A
constexpr uint8_t gA[] = {2, 0, 1, 0, 1, 0, 1, 0, 2, 0};
constexpr uint8_t gB[] = {2, 0, 2, 0, 1, 0, 2, 0, 2, 0};
constexpr uint8_t gC[] = {2, 0, 2, 0, 2, 0, 2, 0, 2, 0};
#define GROUP5 ROW(gA), ROW(gB), ROW(gC), ROW(gB), ROW(gA)
// Four groups of five rows and a closing gA give 21 rows of five cells, so the block ends as it
// begins.
constexpr TileRow groundBlockRows[] = {GROUP5, GROUP5, GROUP5, GROUP5, ROW(gA)};
#undef GROUP5
#undef ROW

template <std::size_t N>
constexpr TileTable table(const TileRow (&rows)[N], uint16_t imageSetId) {
  // N comes from the array type, so the row count follows any edit to a table. The result keeps a
  // pointer to the rows, which therefore need static storage.
  return {rows, static_cast<uint16_t>(N), imageSetId};
}

}  // namespace

namespace tile_tables {
const TileTable roof4x4 = table(roof4x4Rows, 5);
const TileTable cap2x2 = table(cap2x2Rows, 5);
const TileTable roof6x4 = table(roof6x4Rows, 5);
const TileTable roof6x6 = table(roof6x6Rows, 5);
const TileTable roof6x6Left = table(roof6x6LeftRows, 5);
const TileTable roof6x6Right = table(roof6x6RightRows, 5);
const TileTable roof8x4 = table(roof8x4Rows, 5);
const TileTable pad4x4 = table(pad4x4Rows, 38);
const TileTable walkLower = table(walkLowerRows, 2);
const TileTable walkUpper = table(walkUpperRows, 2);
const TileTable groundBlock = table(groundBlockRows, 2);
}  // namespace tile_tables

// ---- building blocks -------------------------------------------------------------------

namespace {

using namespace tile_tables;

constexpr int8_t Cap = FaceMode::RoofGroup;

// Ground offset -> top offset, frame, mode (Cap: a roof picture carrying children).
struct Face {
  int16_t gx, gy, tx, ty;
  uint8_t frame;
  int8_t mode;
};

template <class T, class... A>
T* make(A... a) {
  // Nothrow allocation turns a failure into null, which put and the factories test for.
  return new (std::nothrow) T(a...);
}

// Appends child to parent's ring. A part whose parent could not be made is
// left out with everything on it, so a null parent drops the child.
template <class T>
T* put(Sprite* parent, T* child) {
  // The child is taken over here: it ends up in the parent's ring or deleted, so callers need no
  // cleanup and can use the returned pointer as the next parent.
  if (!child) return nullptr;
  if (!parent) {
    delete child;
    return nullptr;
  }
  parent->addChildBack(child);
  return child;
}

ElevatedFace* face(ElevatedNode* anchor, const Face& f) {
  // The anchor is both the parent and the node handed to the face, so it is tested before the face
  // is made.
  if (!anchor) return nullptr;
  return put(anchor, make<ElevatedFace>(f.gx, f.gy, f.tx, f.ty, static_cast<uint16_t>(f.frame),
                                        static_cast<int32_t>(f.mode), anchor));
}

template <std::size_t N>
void faces(ElevatedNode* anchor, const Face (&list)[N]) {
  for (const Face& f : list) face(anchor, f);
}

ElevatedTileBlock* roof(ElevatedNode* anchor, int16_t x, int16_t y, const TileTable& t) {
  if (!anchor) return nullptr;
  return put(anchor, make<ElevatedTileBlock>(x, y, t.imageSetId, t.rows, t.rowCount, anchor));
}

ElevatedStructure* storey(Sprite* roofOrCap, int16_t height, int16_t lifetime, uint16_t imageSetId) {
  // The storey sits at offset (0, 0) of the roof and has a lifetime of its own, so it can vanish
  // while the structure below remains.
  if (!roofOrCap) return nullptr;
  return put(roofOrCap, make<ElevatedStructure>(int16_t{0}, int16_t{0}, height, lifetime, imageSetId));
}

void gun(Sprite* on, int16_t x, int16_t y, uint16_t type, uint16_t pattern) {
  if (on) put(on, make<GunTurret>(x, y, type, pattern));
}
void laser(Sprite* on, int16_t x, int16_t y, uint16_t angle) {
  if (on) put(on, make<LaserTurret>(x, y, uint16_t{58}, angle));
}
void roofGun(Sprite* on, uint16_t pattern) {
  if (on) put(on, make<RoofTurret>(int16_t{0}, int16_t{0}, pattern));
}
void octagon(Sprite* on, int16_t ox, int16_t oy, uint16_t gap, uint16_t edge, int16_t phase) {
  put(on, make<PulseOctagon>(ox, oy, gap, edge, phase));
}

ElevatedStructure* root(int x, int y, int height, int lifetime, uint16_t imageSetId = 7) {
  // The new root has no parent, and the factory returns it unattached.
  return make<ElevatedStructure>(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(height),
                                 static_cast<int16_t>(lifetime), imageSetId);
}

// Block walls, then a 4x4 roof.
constexpr Face faceSetA[] = {{-49, 25, -49, 25, 6, 6},   {-49, -25, -49, -25, 6, 9}, {25, 49, 25, 49, 6, 9},
                             {25, -49, 25, -49, 6, 6},   {49, -25, 49, -25, 3, 4},   {-49, -25, -49, -25, 3, 5},
                             {-25, 49, -25, 49, 3, 1},   {-25, -49, -25, -49, 3, 2}};
// Ground and top offsets are equal in this set, so the walls have no slant of their own. Four
// tiles of 25 pixels make 100, which is why the roof starts at -50. It is returned as the parent
// for whatever stands on top.
ElevatedTileBlock* withFaceSetA(ElevatedNode* s) {
  faces(s, faceSetA);
  return roof(s, -50, -50, roof4x4);
}

// Upper storey walls, then a 2x2 tile cap.
constexpr Face faceSetB[] = {{-14, -34, -24, -24, 3, 2}, {-34, -34, -24, -24, 3, 2}, {-34, -14, -24, -24, 3, 5},
                             {-34, -34, -24, -24, 3, 5}, {34, -14, 24, -24, 3, 4},   {34, -34, 24, -24, 3, 4},
                             {-14, 34, -24, 24, 3, 1},   {-34, 34, -24, 24, 3, 1}};
// The walls narrow from 34 at the foot to 24 at the top. A null node passes through as null, so a
// missing storey needs no test in the caller.
ElevatedTileBlock* withFaceSetB(ElevatedNode* s) {
  faces(s, faceSetB);
  return roof(s, -25, -25, cap2x2);
}

// Gun post walls, then its cap.
constexpr Face faceSetC[] = {{-6, -24, -5, -16, 5, 2}, {-22, -24, -18, -16, 5, 2}, {-24, -6, -16, -5, 5, 5},
                             {-24, -22, -16, -18, 5, 5}, {24, -6, 16, -5, 5, 4},   {24, -22, 16, -18, 5, 4},
                             {-6, 24, -5, 16, 5, 1},   {-22, 24, -18, 16, 5, 1}};
// The walls narrow from 24 to 16, and the cap is a single picture instead of tiles; its mode lets
// it carry a gun.
ElevatedFace* withFaceSetC(ElevatedNode* s) {
  faces(s, faceSetC);
  return face(s, {0, 0, -16, -16, 1, Cap});
}

// Parameters arrive unsigned, but a lifetime needs its sign: 65166 becomes -370, which means
// removal once y exceeds 370.
int16_t signed16(uint16_t v) { return static_cast<int16_t>(v); }

// Kinds 10 and 12 differ in two walls, the roof pattern and the storey's life.
ElevatedStructure* buildKind10Or12(int x, int y, int p1, uint16_t p2, bool right) {
  // This is kind 10's wall list. For kind 12 the loop replaces entries 4 and 5, the pair on the
  // -96 side, with walls at +96. The swap goes by index, so reordering the list would replace the
  // wrong walls.
  constexpr Face left[] = {{-96, 64, -72, 48, 10, 6}, {-96, -64, -72, -48, 10, 9}, {64, 96, 48, 72, 10, 9},
                           {64, -96, 48, -72, 10, 6}, {-96, 0, -72, 0, 9, 5},      {-96, -64, -72, -48, 9, 5},
                           {0, 96, 0, 72, 9, 1},      {-64, 96, -48, 72, 9, 1},    {0, -96, 0, -72, 9, 2},
                           {-64, -96, -48, -72, 9, 2}};
  ElevatedStructure* s = root(x, y, p1, signed16(p2));
  if (!s) return nullptr;
  for (int i = 0; i < 10; ++i) {
    Face f = left[i];
    if (right && i == 4) f = {96, 0, 72, 0, 9, 4};
    if (right && i == 5) f = {96, -64, 72, -48, 9, 4};
    face(s, f);
  }
  roof(s, -75, -75, right ? roof6x6Right : roof6x6Left);
  ElevatedFace* cap = face(s, {0, 0, -32, -32, 8, Cap});
  // These lifetimes are positive and so are scene frames: the storey goes after frame 5650 or
  // 6960, whatever p2 sets for the base.
  ElevatedStructure* top = storey(cap, 64, right ? 6960 : 5650, 7);
  if (top) {
    gun(face(top, {0, 0, -16, -16, 1, Cap}), 0, 0, 29, 0);
    faces(top, {Face{-16, -16, -16, -16, 7, 2}, Face{-16, -16, -16, -16, 7, 5}, Face{16, -16, 16, -16, 7, 4},
                Face{-16, 16, -16, 16, 7, 1}});
  }
  // The corner guns hang on the base's cap and not on the storey, so they stay when the storey's
  // time is up.
  gun(cap, -45, -45, 28, 0);
  gun(cap, -45, 45, 28, 0);
  gun(cap, 45, -45, 28, 0);
  gun(cap, 45, 45, 28, 0);
  return s;
}

// Face set A, a storey of face set B on its roof; returns the storey's roof.
ElevatedTileBlock* twoLevels(ElevatedNode* s, int16_t storeyHeight) {
  // Read from the inside out: base walls and roof, the storey on that roof, then the storey's
  // walls and cap. Lifetime 30000 is a scene frame, so the storey has no removal line on the
  // screen.
  return withFaceSetB(storey(withFaceSetA(s), storeyHeight, 30000, 7));
}

}  // namespace

// ---- the kinds ---------------------------------------------------------------------------

Sprite* createStructure8(int x, int y, int p1, uint16_t p2, uint16_t, uint16_t, uint16_t) {
  // Here p1 is the height and p2 the signed lifetime; kinds with a fixed height or lifetime pass a
  // constant to root instead.
  ElevatedStructure* s = root(x, y, p1, signed16(p2));
  if (!s) return nullptr;
  // Top offsets are half the ground ones, 192 to 96 for example, so the walls lean in to half
  // size. No roof or gun is added.
  faces(s, {Face{32, 192, 16, 96, 0, 9}, Face{-32, 192, -16, 96, 0, 1}, Face{-96, 128, -48, 64, 0, 6},
            Face{-96, 64, -48, 32, 0, 5}, Face{-96, 0, -48, 0, 0, 5}, Face{-96, -64, -48, -32, 0, 5},
            Face{-96, -128, -48, -64, 0, 5}, Face{96, 64, 48, 32, 0, 4}, Face{96, 0, 48, 0, 0, 4},
            Face{96, -64, 48, -32, 0, 4}, Face{96, -128, 48, -64, 0, 4}, Face{-96, -128, -48, -64, 0, 9},
            Face{32, -192, 16, -96, 0, 6}, Face{-32, -192, -16, -96, 0, 2}});
  return s;
}

Sprite* createStructure9(int x, int y, int p1, uint16_t p2, uint16_t, uint16_t, uint16_t) {
  ElevatedStructure* s = root(x, y, p1, signed16(p2));
  if (!s) return nullptr;
  faces(s, {Face{-64, 32, -32, 16, 5, 6}, Face{-64, -32, -32, -16, 5, 9}, Face{32, 64, 16, 32, 5, 9},
            Face{32, -64, 16, -32, 5, 6}, Face{64, -32, 32, -16, 4, 4}, Face{-64, -32, -32, -16, 4, 5},
            Face{-32, 64, -16, 32, 4, 1}, Face{-32, -64, -16, -32, 4, 2}});
  gun(face(s, {-32, -32, -32, -32, 8, Cap}), 0, 0, 27, 0);
  return s;
}

Sprite* createStructure10(int x, int y, int p1, uint16_t p2, uint16_t, uint16_t, uint16_t) {
  return buildKind10Or12(x, y, p1, p2, false);
}

Sprite* createStructure11(int x, int y, int p1, uint16_t p2, uint16_t, uint16_t, uint16_t) {
  ElevatedStructure* s = root(x, y, p1, signed16(p2));
  if (!s) return nullptr;
  faces(s, {Face{0, 64, 48, 48, 9, 0}, Face{0, 64, 0, 48, 9, 0}, Face{-64, 64, -96, 48, 9, 0},
            Face{-64, 64, -48, 48, 9, 0}, Face{0, -64, 48, -48, 9, 0}, Face{0, -64, 0, -48, 9, 0},
            Face{-64, -64, -96, -48, 9, 0}, Face{-64, -64, -48, -48, 9, 0}});
  // Eight tiles across and four down are centred by starting at (-100, -50). The boss is made only
  // if this roof exists, and rides on it as a child.
  ElevatedTileBlock* top = roof(s, -100, -50, roof8x4);
  if (top) put(top, newStage1BossA(0, 0));
  return s;
}

Sprite* createStructure12(int x, int y, int p1, uint16_t p2, uint16_t, uint16_t, uint16_t) {
  return buildKind10Or12(x, y, p1, p2, true);
}

Sprite* createStructure13(int x, int y, int p1, uint16_t p2, uint16_t, uint16_t, uint16_t) {
  ElevatedStructure* s = root(x, y, p1, signed16(p2));
  if (!s) return nullptr;
  ElevatedTileBlock* lower = roof(s, 0, -96, walkLower);
  // The upper level is a plain ElevatedNode without a lifetime test, so how long it stays depends
  // on the root. It reuses p1 as its height, so the second walkway stands as high above the first
  // as the first above the ground.
  ElevatedNode* upper = lower ? put(lower, make<ElevatedNode>(int16_t{0}, int16_t{0}, uint16_t{7},
                                                              static_cast<int16_t>(p1)))
                              : nullptr;
  if (upper) {
    roof(upper, 0, -48, walkUpper);
    faces(upper, {Face{0, -64, 32, -48, 0, 2}, Face{0, -64, 0, -48, 0, 2}, Face{0, 64, 32, 48, 0, 1},
                  Face{0, 64, 0, 48, 0, 1}});
  }
  faces(s, {Face{0, -128, 32, -96, 0, 2}, Face{0, -128, 0, -96, 0, 2}, Face{0, 128, 32, 96, 0, 1},
            Face{0, 128, 0, 96, 0, 1}});
  return s;
}

Sprite* createStructure14(int x, int y, int p1, uint16_t p2, uint16_t, uint16_t, uint16_t) {
  ElevatedStructure* s = root(x, y, p1, signed16(p2));
  if (!s) return nullptr;
  // Nothing is hung on this cap, so its pointer is not kept.
  faces(s, {Face{0, 0, -32, -32, 8, Cap}, Face{0, -32, 0, -32, 7, 8}, Face{0, 32, 0, 32, 7, 10},
            Face{-32, 0, -32, 0, 7, 11}, Face{-32, 0, -32, 0, 7, 7}});
  return s;
}

Sprite* createStructure15(int x, int y, int p1, uint16_t p2, uint16_t, uint16_t, uint16_t) {
  ElevatedStructure* s = root(x, y, p1, signed16(p2));
  if (!s) return nullptr;
  // All five guns share this cap; if it could not be made they are left out and the walls alone
  // remain.
  ElevatedFace* cap = face(s, {0, 0, -32, -32, 8, Cap});
  gun(cap, 0, 0, 29, 0);
  gun(cap, -20, -20, 28, 0);
  gun(cap, -20, 20, 28, 0);
  gun(cap, 20, -20, 28, 0);
  gun(cap, 20, 20, 28, 0);
  faces(s, {Face{0, -32, 0, -32, 7, 2}, Face{-32, -32, -32, -32, 7, 2}, Face{-32, 0, -32, 0, 7, 5},
            Face{-32, -32, -32, -32, 7, 5}, Face{32, 0, 32, 0, 7, 4}, Face{32, -32, 32, -32, 7, 4},
            Face{0, 32, 0, 32, 7, 1}, Face{-32, 32, -32, 32, 7, 1}});
  return s;
}

Sprite* createStructure26(int x, int y, int, uint16_t, uint16_t, uint16_t, uint16_t) {
  // A flat tile block needs no ElevatedStructure root, so the height and lifetime parameters are
  // unused.
  return make<TileBlock>(static_cast<int16_t>(x), static_cast<int16_t>(y), groundBlock.imageSetId, groundBlock.rows,
                         groundBlock.rowCount);
}

Sprite* createStructure27(int x, int y, int p1, uint16_t p2, uint16_t, uint16_t, uint16_t) {
  ElevatedStructure* s = root(x, y, p1, signed16(p2), 36);
  if (!s) return nullptr;
  faces(s, {Face{0, -48, 0, -63, 0, 2}, Face{-48, -48, -63, -63, 0, 2}, Face{-48, 0, -63, 0, 0, 5},
            Face{-48, -48, -63, -63, 0, 5}, Face{48, 0, 63, 0, 0, 4}, Face{48, -48, 63, -63, 0, 4},
            Face{0, 48, 0, 63, 0, 1}, Face{-48, 48, -63, 63, 0, 1}});
  ElevatedTileBlock* pad = roof(s, -64, -64, pad4x4);
  // The carrier pays out item type 4 and has 20 hit points. At 58 it sits near the lower edge of a
  // pad that starts at -64.
  if (pad) put(pad, new (std::nothrow) ItemCarrier(0, 58, 4, 20));
  return s;
}

Sprite* createStructure32(int x, int y, int p1, uint16_t, uint16_t, uint16_t, uint16_t) {
  ElevatedStructure* s = root(x, y, p1, -350, 54);
  if (!s) return nullptr;
  // Each corner gets two octagons half of the 8-step cycle apart: at clock 0 one is on step 4 and
  // the other on step 0, so one is still visible when the other has faded out.
  for (int16_t phase : {int16_t{4}, int16_t{0}}) {
    octagon(s, 20, 20, 6, 6, phase);
    octagon(s, 20, -20, 6, 6, phase);
    octagon(s, -20, 20, 6, 6, phase);
    octagon(s, -20, -20, 6, 6, phase);
  }
  faces(s, {Face{-25, -25, -12, -12, 0, 0}, Face{-25, -25, -12, -12, 0, 3}, Face{25, -25, 12, -12, 0, 3},
            Face{-25, 25, -12, 12, 0, 0}});
  gun(face(s, {0, 0, -12, -12, 1, Cap}), 0, 0, 29, 1);
  return s;
}

Sprite* createStructure34(int x, int y, int p1, uint16_t, uint16_t, uint16_t, uint16_t p5) {
  ElevatedStructure* s = root(x, y, p1, -370);
  if (!s) return nullptr;
  octagon(s, 0, 0, 50, 50, 4);
  octagon(s, 0, 0, 50, 50, 0);
  // The laser stands on the upper storey's cap, which twoLevels returns, and p5 is its angle.
  laser(twoLevels(s, 32), 0, 0, p5);
  return s;
}

Sprite* createStructure35(int x, int y, int p1, uint16_t, uint16_t, uint16_t, uint16_t) {
  ElevatedStructure* s = root(x, y, p1, -400);
  if (!s) return nullptr;
  octagon(s, 0, 0, 75, 100, 4);
  octagon(s, 0, 0, 75, 100, 0);
  faces(s, {Face{-74, 50, -74, 50, 6, 6}, Face{-74, -50, -74, -50, 6, 9}, Face{50, 74, 50, 74, 6, 9},
            Face{50, -74, 50, -74, 6, 6}, Face{74, 0, 74, 0, 3, 4}, Face{74, -50, 74, -50, 3, 4},
            Face{-74, 0, -74, 0, 3, 5}, Face{-74, -50, -74, -50, 3, 5}, Face{0, 74, 0, 74, 3, 1},
            Face{-50, 74, -50, 74, 3, 1}, Face{0, -74, 0, -74, 3, 2}, Face{-50, -74, -50, -74, 3, 2}});
  ElevatedTileBlock* top = roof(s, -75, -75, roof6x6);
  // The upper storey and the lasers after it share one roof as parent; the storey's own laser goes
  // on the small cap above.
  laser(withFaceSetB(storey(top, 32, 30000, 7)), 0, 0, 90);
  // On this roof, lasers right of the centre get angle 0 and those left of it 180.
  laser(top, 20, -55, 0);
  laser(top, 20, 55, 0);
  laser(top, -20, -55, 180);
  laser(top, -20, 55, 180);
  // Difficulty 2 replaces the single laser at the middle of each side with two, at y 20 and -20,
  // so this roof carries eight instead of six.
  if (difficulty == 2) {
    laser(top, 50, 20, 0);
    laser(top, -50, 20, 180);
    laser(top, 50, -20, 0);
    laser(top, -50, -20, 180);
  } else {
    laser(top, 50, 0, 0);
    laser(top, -50, 0, 180);
  }
  return s;
}

Sprite* createStructure37(int x, int y, int, uint16_t p2, uint16_t, uint16_t, uint16_t) {
  // The height is fixed at 40, while p2 still sets the lifetime.
  ElevatedStructure* s = root(x, y, 40, signed16(p2));
  if (!s) return nullptr;
  faces(s, {Face{0, -32, -16, -16, 7, 2}, Face{-32, -32, -16, -16, 7, 2}, Face{-32, 0, -16, -16, 7, 5},
            Face{-32, -32, -16, -16, 7, 5}, Face{32, 0, 16, -16, 7, 4}, Face{32, -32, 16, -16, 7, 4},
            Face{0, 32, -16, 16, 7, 1}, Face{-32, 32, -16, 16, 7, 1}});
  roofGun(face(s, {0, 0, -16, -16, 1, Cap}), 4);
  return s;
}

Sprite* createStructure50(int x, int y, int, uint16_t p2, uint16_t, uint16_t, uint16_t) {
  ElevatedStructure* s = root(x, y, 16, -370);
  if (!s) return nullptr;
  octagon(s, 0, 0, 50, 50, 4);
  octagon(s, 0, 0, 50, 50, 0);
  // p2 is a y line that is negated into a lifetime: 200 becomes -200, so the post goes once its y
  // exceeds 200, while the base stays until its own y exceeds 370.
  ElevatedStructure* post = storey(withFaceSetA(s), 120, static_cast<int16_t>(-signed16(p2)), 7);
  gun(withFaceSetC(post), 0, 0, 29, 3);
  return s;
}

Sprite* createStructure54(int x, int y, int, uint16_t p2, uint16_t, uint16_t, uint16_t) {
  ElevatedStructure* s = root(x, y, 80, signed16(p2));
  if (!s) return nullptr;
  // Ground offset 32 against top offset 31 draws the walls in by one pixel.
  faces(s, {Face{0, -32, 0, -31, 7, 8}, Face{0, 32, 0, 31, 7, 10}, Face{-32, 0, -31, 0, 7, 11},
            Face{-32, 0, -31, 0, 7, 7}});
  roofGun(face(s, {0, 0, -32, -32, 2, Cap}), 0);
  return s;
}

namespace {
Sprite* buildTwoLevelTower(int x, int y, uint16_t pattern) {
  // Height, storey height and removal line are fixed, so the two kinds built here differ only in
  // the roof gun's pattern.
  ElevatedStructure* s = root(x, y, 30, -400);
  if (!s) return nullptr;
  roofGun(twoLevels(s, 15), pattern);
  return s;
}
}  // namespace

Sprite* createStructure55(int x, int y, int, uint16_t, uint16_t, uint16_t, uint16_t) {
  return buildTwoLevelTower(x, y, 1);
}

Sprite* createStructure56(int x, int y, int, uint16_t, uint16_t, uint16_t, uint16_t) {
  return buildTwoLevelTower(x, y, 2);
}

Sprite* createStructure57(int x, int y, int, uint16_t, uint16_t, uint16_t, uint16_t) {
  ElevatedStructure* s = root(x, y, 30, -400);
  if (!s) return nullptr;
  faces(s, {Face{-74, 24, -74, 24, 6, 6}, Face{-74, -24, -74, -24, 6, 9}, Face{49, 49, 49, 49, 6, 9},
            Face{49, -49, 49, -49, 6, 6}, Face{74, -25, 74, -25, 3, 4}, Face{-74, -25, -74, -25, 3, 5},
            Face{0, 49, 0, 49, 3, 1}, Face{-50, 49, -50, 49, 3, 1}, Face{0, -49, 0, -49, 3, 2},
            Face{-50, -49, -50, -49, 3, 2}});
  ElevatedTileBlock* base = roof(s, -74, -49, roof6x4);
  // Three levels are chained here: the base, a middle storey 150 high and a top 16 high. The top
  // has a line of its own at 400, tested against its own y and not the root's.
  ElevatedStructure* middle = storey(base, 150, 30000, 7);
  ElevatedStructure* top = storey(withFaceSetB(middle), 16, -400, 7);
  ElevatedTileBlock* bossRoof = withFaceSetA(top);
  // The boss stands on the highest roof; if a level below it could not be made, bossRoof is null
  // and no boss is created.
  if (bossRoof) put(bossRoof, newStage6BossA(0, 0, 71));
  // These two stand on the lowest roof, so they do not depend on the storeys above.
  laser(base, -60, 0, 90);
  laser(base, 60, 0, 90);
  return s;
}

Sprite* createStructure58(int x, int y, int p1, uint16_t p2, uint16_t, uint16_t, uint16_t) {
  ElevatedStructure* s = root(x, y, p1, signed16(p2));
  if (!s) return nullptr;
  // The gun post stands directly on the root, unlike kind 50's, so p1 alone sets how high the gun
  // sits.
  gun(withFaceSetC(s), 0, 0, 29, 2);
  return s;
}
