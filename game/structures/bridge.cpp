/*
 * Builds a scrolling bridge from a fixed set of parts that are reused as it moves. The root makes
 * the pillars and plates as its children and runs the motion script; each part then tests its own
 * y and jumps back by one bridge length. Pillars and plates need the same wrap line and length, or
 * they drift apart.
 */
#include "game/structures/bridge.h"

#include <new>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/scene.h"
#include "engine/surface.h"
#include "game/enemies/turrets.h"
#include "game/item_objects.h"

namespace {

// A 3 sets the speed and a 5 waits that many frames: speed drops 3, 2, 1, returns to 2 for 800
// frames, then climbs one step every 5 frames from 3 to 12.
constexpr int16_t bridgeWords[] = {
    5, 105, 3, 3, 5, 15, 3, 2, 5, 15, 3, 1, 5, 9, 101, 90, 5, 10, 3, 2, 5, 800,  //
    3, 3, 5, 5, 3, 4, 5, 5, 3, 5, 5, 5, 3, 6, 5, 5, 3, 7, 5, 5,                   // speeding up
    3, 8, 5, 5, 3, 9, 5, 5, 3, 10, 5, 5, 3, 11, 5, 5,                             //
    3, 12, 5, 300, 3, 13, 101, 120, 5, 90, 1,
};

// The bridge is 12 segments of 32 pixels; whatever leaves the bottom
// comes back at its top.
constexpr int16_t bridgeLength = 384;

}  // namespace

const MotionScript bridgeProgram{bridgeWords, sizeof(bridgeWords) / sizeof(bridgeWords[0])};

// ---- Bridge ------------------------------------------------------------------------------

Bridge::Bridge(int16_t x_, int16_t y_) : Sprite(x_, y_, 4, 160, 0, 0) {
  script = nullptr;
  for (int i = 0; i < 12; ++i) {
    auto py = static_cast<int16_t>(y + 32 * i);
    if (auto* p = new (std::nothrow) BridgePillar(static_cast<int16_t>(x - 87), py, 160, 1)) addChildFront(p);
    if (auto* p = new (std::nothrow) BridgePillar(static_cast<int16_t>(x + 87), py, 160, 0)) addChildFront(p);
  }
  // Rows 0, 4 and 8 get no plate, so nine plates leave a gap every 128 pixels.
  for (int i = 0; i < 12; ++i)
    if (i % 4 != 0)
      if (auto* d = new (std::nothrow) BridgeDeck(x, static_cast<int16_t>(y + 32 * i))) addChildFront(d);
  setScript(&bridgeProgram);
}

bool Bridge::update() {
  counter = static_cast<int16_t>(counter + 1);
  // True at counts 10, 138, 266 and so on; the speed test holds towers back while the script runs
  // at 3 or more.
  if ((counter & 127) == 10 && speed < 3) {
    if (auto* t = new (std::nothrow) BridgeTower(static_cast<int16_t>(x - 39), 30, 160)) addChildBack(t);
    if (auto* t = new (std::nothrow) BridgeTower(static_cast<int16_t>(x + 39), -40, 160)) addChildBack(t);
  }
  return Sprite::update();
}

Sprite* createBridge(int x, int y, int, uint16_t, uint16_t, uint16_t, uint16_t) {
  return new (std::nothrow) Bridge(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

// ---- BridgePillar ------------------------------------------------------------------------

BridgePillar::BridgePillar(int16_t x_, int16_t y_, int16_t height_, uint16_t side_)
    : ElevatedNode(x_, y_, 84, height_), side(side_) {
  // The frames swap with the side so that frame 3 faces the roadway: at +40 on the left pillar, at
  // -40 on the right one.
  uint16_t inner = side ? 1 : 3, outer = side ? 3 : 1;
  if (auto* f = new (std::nothrow) ElevatedFace(-40, -16, -33, -32, inner, 5, this)) addChildBack(f);
  if (auto* f = new (std::nothrow) ElevatedFace(40, -16, 33, -32, outer, 4, this)) addChildBack(f);
  cap = new (std::nothrow) ElevatedFace(0, 0, -35, -32, 2, FaceMode::RoofGroup, this);
  if (cap) addChildBack(cap);
}

bool BridgePillar::update() {
  if (y > 336) {
    // Subtracting the length instead of setting a fixed y keeps the overshoot, and with it the
    // 32-pixel spacing: 337 becomes -47, 345 becomes -39.
    y = static_cast<int16_t>(y - bridgeLength);
    // A left pillar has to wrap in exactly this frame, so changing the script's speeds or the
    // starting y can lose the carrier.
    if (currentScene && currentScene->time == bridgeExtraShipTime && x < 120 && cap)
      if (Sprite* carrier = new (std::nothrow) ItemCarrier(0, 0, 5, 10)) cap->addChildBack(carrier);
  }
  return ElevatedNode::update();
}

// ---- BridgeTower ---------------------------------------------------------------------------

BridgeTower::BridgeTower(int16_t x_, int16_t y_, int16_t height_) : ElevatedNode(x_, y_, 84, height_) {
  if (auto* cap = new (std::nothrow) ElevatedFace(0, 0, -46, -21, 4, FaceMode::RoofGroup, this)) {
    addChildBack(cap);
    if (auto* gun = new (std::nothrow) RoofTurret(0, 0, 3)) cap->addChildBack(gun);
  }
}

bool BridgeTower::update() {
  // Towers are not recycled, because the root adds new ones while it is slow.
  if (y > 336) state = SpriteState::Remove;
  return ElevatedNode::update();
}

// ---- BridgeDeck ------------------------------------------------------------------------------

BridgeDeck::BridgeDeck(int16_t x_, int16_t y_) : Sprite(x_, y_, 0, 0, 0, 84) {
  script = nullptr;
  frame = 0;
}

bool BridgeDeck::update() {
  if (y > 336) y = static_cast<int16_t>(y - bridgeLength);
  return Sprite::update();
}

void BridgeDeck::draw() {
  if (!renderTarget || !imageSet) return;
  Surface* f = imageSet->frame(0);
  if (!f || !f->pixels) return;
  int w = width, h = height;
  int top = y - h / 2;
  // Three copies sit edge to edge: with x 120 and width 32 they start at 104, 72 and 136, covering
  // 72 to 168.
  for (int left : {x - w / 2, x - w - w / 2, x + w / 2})
    blit(*renderTarget, *f, static_cast<int16_t>(left), static_cast<int16_t>(top), nullptr, BlitMode::SwapGreenBlue,
         0, 0);
}
