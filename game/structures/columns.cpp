/*
 * Runs a timed series of column rows and draws the burning field on each column. A wave counts
 * updates and puts each row in a group of its own; the columns move by their script, and the group
 * picks the drawing order from their current x. Field size and flicker come from the scene clock,
 * so the fields pulse together.
 */
#include "game/structures/columns.h"

#include <new>

#include "engine/blitter.h"
#include "engine/draw.h"
#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/surface.h"
#include "game/item_objects.h"
#include "game/structures/elevated_structure.h"

namespace {

uint16_t sceneTime() { return currentScene ? currentScene->time : 0; }

// Speeds 2, 4, 6 (10 frames), 4, 2, then a 30-frame rest: 36 pixels a cycle.
constexpr int16_t columnWords[] = {3, 2, 5, 1, 3, 4, 5, 1, 3, 6, 5, 10, 3, 4, 5, 1, 3, 2, 5, 1, 3, 0, 5, 30, 11, 0};

}  // namespace

const MotionScript columnProgram{columnWords, sizeof(columnWords) / sizeof(columnWords[0])};

// ---- ColumnWave ---------------------------------------------------------------------

ColumnWave::ColumnWave(int16_t x_, int16_t y_) : Sprite(x_, y_, 1, 90, 0, 0) { script = nullptr; }

bool ColumnWave::update() {
  counter = static_cast<int16_t>(counter + 1);
  int n = counter;
  // Rows start at counts 1, 257, 513, 769, 1025 and 1281; 1537 fails the limit. Waiting until 2000
  // leaves the last row 719 more updates under the wave.
  if (n == 2000) {
    state = SpriteState::Remove;
  } else if ((n & 255) == 1 && n < 1500) {
    auto* group = new (std::nothrow) DepthSortGroup;
    if (group) {
      addChildFront(group);
      bool flip = (n & 256) != 0;
      for (int i = 0; i < 4; ++i) {
        // Columns stand 80 apart at -20, 60, 140 and 220; a flipped row is shifted by half a gap
        // to 20, 100, 180 and 260.
        int cx = (flip ? 40 : 0) + 80 * i - 20;
        auto* c = new (std::nothrow)
            Column(static_cast<int16_t>(cx), -30, 160, flip, static_cast<uint16_t>(i & 1 ? 1 : 3));
        if (c) group->addChildFront(c);
      }
    }
  }
  return Sprite::update();
}

Sprite* createColumnWave(int x, int y, int, uint16_t, uint16_t, uint16_t, uint16_t) {
  return new (std::nothrow) ColumnWave(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

// ---- Column ---------------------------------------------------------------------------

Column::Column(int16_t x_, int16_t y_, int16_t height_, bool flip, uint16_t variant)
    : ElevatedNode(x_, y_, 84, height_) {
  direction = flip ? 180 : 0;
  struct Wall {
    int16_t gx, gy, tx, ty;
    int32_t mode;
  };
  // Ground offsets of 16 meet top offsets of 32, so the walls flare outwards towards the roof.
  static constexpr Wall walls[] = {{-16, 16, -32, 32, 1}, {-16, -16, -32, -32, 2}, {-16, -16, -32, -32, 5},
                                   {16, -16, 32, -32, 4}};
  for (const Wall& w : walls)
    if (auto* f = new (std::nothrow) ElevatedFace(w.gx, w.gy, w.tx, w.ty, variant, w.mode, this)) addChildBack(f);
  if (auto* glow = new (std::nothrow) PulseOctagon(0, 0, 32, 32, 1)) addChildBack(glow);
  cap = new (std::nothrow) ElevatedFace(0, 0, -16, -16, 0, FaceMode::RoofGroup, this);
  // Field and carrier hang on the cap to sit at roof height; without a cap both are left out.
  if (cap) {
    addChildBack(cap);
    if (auto* field = new (std::nothrow) ForceField(variant)) cap->addChildBack(field);
    if (Sprite* carrier = new (std::nothrow) ItemCarrier(0, 0, 0, 1)) cap->addChildBack(carrier);
  }
  setScript(&columnProgram);
}

bool Column::update() {
  if (y > 336) {
    state = SpriteState::Remove;
  } else if (x < -30) {
    x = static_cast<int16_t>(x + 320);
  } else if (x > 270) {
    x = static_cast<int16_t>(x - 320);
  }
  return ElevatedNode::update();
}

// ---- ForceField -------------------------------------------------------------------------

ForceField::ForceField(uint16_t variant) : Sprite(0, 0, 0, 0, 0, 0) {
  script = nullptr;
  collisionLayer = CollisionLayer::Air;
  blitMode = variant == 1 ? BlitMode::SwapRedBlue : BlitMode::RotateChannels;
}

bool ForceField::update() {
  // d runs from -15 to 16, one step per 2 frames, so the radius grows from 30 to 45 and shrinks to
  // 29 over 64 frames.
  int d = ((sceneTime() >> 1) & 31) - 15;
  radius = static_cast<uint16_t>(45 - (d < 0 ? -d : d));
  return Sprite::update();
}

// Calling this with a Player-layer sprite has a side effect: within radius + 8 on both axes, so
// under 53 at radius 45, the sprite gets damage 2. The value is assigned, not added, so
// overlapping fields do not stack.
int ForceField::bounds(Rect& out, Sprite* other) {
  if (other) {
    int dx = other->x - x, dy = other->y - y, reach = radius + 8;
    if ((dx < 0 ? -dx : dx) < reach && (dy < 0 ? -dy : dy) < reach && other->collisionLayer == CollisionLayer::Player)
      other->damage = 2;
  }
  return Sprite::bounds(out, other);
}

void ForceField::draw() {
  if (!renderTarget) return;
  Surface& s = *renderTarget;
  uint16_t time = sceneTime();
  ImageSet* set = getImageSet(5);
  Surface* f = set ? set->frame(3) : nullptr;
  if (f && f->pixels) {
    uint16_t param = (time & 2) == 0 ? 0xF800 : 0;
    Rect src = Rect::make(0, 0, f->width, f->height);
    struct Quarter {
      int dx, dy;
      uint8_t flags;
    };
    // One picture makes all four quarters; flag bit 1 is set for the left half and bit 2 for the
    // lower half.
    static constexpr Quarter quarters[] = {{-32, -32, 1}, {0, -32, 0}, {-32, 0, 3}, {0, 0, 2}};
    for (const Quarter& q : quarters)
      blitScaled(s, *f, Rect::make(x + q.dx, y + q.dy, x + q.dx + 32, y + q.dy + 32), src,
                 static_cast<uint16_t>(blitMode), param, q.flags);
  }
  uint16_t level = 160;
  // Works from the outside in: level 160 at radius + 5 falls by 8 a ring to 120 at the radius. The
  // one-pixel offsets below give each corner to a single side.
  for (int k = 5; k >= 0; --k) {
    int r = radius + k;
    auto i16 = [](int v) { return static_cast<int16_t>(v); };
    hSpan(s, i16(x - r + 1), i16(y + r), i16(2 * r), 0xF800, level);
    hSpan(s, i16(x - r), i16(y - r), i16(2 * r), 0xF800, level);
    vSpan(s, i16(x - r), i16(y - r + 1), i16(2 * r), 0xF800, level);
    vSpan(s, i16(x + r), i16(y - r), i16(2 * r), 0xF800, level);
    if (level > 8) level = static_cast<uint16_t>(level - 8);
  }
}

// ---- DepthSortGroup -------------------------------------------------------------------------

DepthSortGroup::DepthSortGroup() : Sprite(0, 0, 0, 0, 0, 0) { script = nullptr; }

void DepthSortGroup::draw() {
  // Slots 0 and 1 take the outer bands, so columns at -20, 60, 140 and 220 draw in the order -20,
  // 220, 60, 140. A later child replaces an earlier one in a full band, so the group suits up to
  // four children spaced 80 apart.
  Sprite* slots[4] = {};
  if (Sprite* c = firstChild) {
    do {
      if (c->x < 40 || c->x >= 200)
        slots[slots[0] ? 1 : 0] = c;
      else if (c->x < 120)
        slots[2] = c;
      else
        slots[3] = c;
      c = c->next;
    } while (c != firstChild);
  }
  for (Sprite* s : slots)
    if (s) s->draw();
}
