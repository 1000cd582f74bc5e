/*
 * Gives ground structures their removal rule and draws the pulsing outlines at their foot. Both
 * read the scene clock: a positive lifetime is compared with it, and an outline derives its step
 * from it, keeping no counter of its own.
 */
#include "game/structures/elevated_structure.h"

#include "engine/draw.h"
#include "engine/scene.h"
#include "engine/surface.h"

namespace {
uint16_t sceneTime() { return currentScene ? currentScene->time : 0; }
}  // namespace

ElevatedStructure::ElevatedStructure(int16_t x_, int16_t y_, int16_t height_, int16_t lifetime_,
                                     uint16_t imageSetId)
    : ElevatedNode(x_, y_, imageSetId, height_), lifetime(lifetime_) {}

bool ElevatedStructure::update() {
  // Lifetime 6960 ends the structure once the clock exceeds 6960; -370 ends it once y exceeds 370.
  if (lifetime > 0) {
    if (static_cast<uint16_t>(lifetime) < sceneTime()) state = SpriteState::Remove;
  } else if (y + lifetime > 0) {
    state = SpriteState::Remove;
  }
  return ElevatedNode::update();
}

PulseOctagon::PulseOctagon(int16_t offsetX_, int16_t offsetY_, uint16_t gap_, uint16_t edge_, int16_t phase_)
    : Sprite(0, 0, 0, 0, 0, 0), gap(gap_), edge(edge_), phase(phase_), offsetX(offsetX_), offsetY(offsetY_) {
  script = nullptr;
}

void PulseOctagon::draw() {
  if (!renderTarget) return;
  Surface& s = *renderTarget;
  int step = (phase + sceneTime() / 4) & 7;
  // The outermost ring has level 112 on step 0 and 0 on step 7; on step 2 the rings have 80, 72
  // and 64 going inwards.
  uint8_t level = static_cast<uint8_t>((7 - step) * 16);
  int px = parent ? parent->x : 0, py = parent ? parent->y : 0;
  int cx = px + offsetX, cy = py + offsetY;
  // The diagonals span R - h, so gap must be at least edge / 2: gap 75 with edge 100 leaves 25.
  int h = edge / 2, e = edge;
  auto i16 = [](int v) { return static_cast<int16_t>(v); };
  for (int n = step; n >= 0; --n) {
    int R = gap + n;
    hSpan(s, i16(cx - h), i16(cy + R), i16(e), 0xFFFF, level);
    hSpan(s, i16(cx - h), i16(cy - R), i16(e), 0xFFFF, level);
    vSpan(s, i16(cx - R), i16(cy - h + 1), i16(e - 1), 0xFFFF, level);
    vSpan(s, i16(cx + R), i16(cy - h), i16(e + 1), 0xFFFF, level);
    dSpan(s, i16(cx + h), i16(cy - R), i16(R - h), 0xFFFF, level);
    dSpan(s, i16(cx - R), i16(cy + h), i16(R - h), 0xFFFF, level);
    aSpan(s, i16(cx + h), i16(cy + R), i16(R - h), 0xFFFF, level);
    aSpan(s, i16(cx - R), i16(cy - h), i16(R - h), 0xFFFF, level);
    if (level > 8) level = static_cast<uint8_t>(level - 8);
  }
}
