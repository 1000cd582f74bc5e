/*
 * Projects a building's anchor away from the point (120, 160) and draws walls and roofs between
 * its ground and projected positions. The node's update refreshes projX and projY, which its faces
 * read through their anchor pointer, so the node has to be updated before they draw and must
 * outlive them. Roof children are shifted to the projected place for one call at a time and
 * shifted back.
 */
#include "engine/sprites/elevated.h"

#include "engine/blitter.h"
#include "engine/collision_walk.h"
#include "engine/draw.h"
#include "engine/image_set.h"
#include "engine/surface.h"

namespace {

void shift(Sprite& s, int16_t dx, int16_t dy) {
  s.x = static_cast<int16_t>(s.x + dx);
  s.y = static_cast<int16_t>(s.y + dy);
}

using Beam = void (*)(Surface&, const Surface&, int16_t, int16_t, int16_t, int16_t);
// Indexed by ElevatedFace::mode, so the order is fixed: 3 is drawBeamX, 9 is drawBeamAnti.
constexpr Beam wallBeams[12] = {drawBeamY,    drawBeamYBack,     drawBeamYFwd,      drawBeamX,
                                drawBeamXBack, drawBeamXFwd,     drawBeamDiag,      drawBeamDiagFlat,
                                drawBeamDiagSteep, drawBeamAnti, drawBeamAntiBack, drawBeamAntiFwd};

}  // namespace

void updateChildrenAt(Sprite& g, int16_t dx, int16_t dy) {
  updateChildRing(g, [dx, dy](Sprite* c) {
    shift(*c, dx, dy);
    if (!c->update()) return false;  // gone: nothing to give back
    // Subtracting the shift, not restoring a saved position, keeps the child's own movement:
    // offset 4 at shift 150 becomes 154, moves to 155 and returns as 5.
    shift(*c, static_cast<int16_t>(-dx), static_cast<int16_t>(-dy));
    return true;
  });
}

void drawChildrenAt(Sprite& g, int16_t dx, int16_t dy) {
  Sprite* c = g.firstChild;
  if (!c) return;
  do {
    shift(*c, dx, dy);
    c->draw();
    shift(*c, static_cast<int16_t>(-dx), static_cast<int16_t>(-dy));
    c = c->next;
  } while (c != g.firstChild);
}

bool collideChildrenAt(Sprite& g, int16_t dx, int16_t dy, Sprite* other) {
  return collideChildRing(g, [dx, dy, other](Sprite* c) {
    shift(*c, dx, dy);
    bool hit = c->collide(other);
    // Undone on a hit as well, so the child has to survive its own collide call.
    shift(*c, static_cast<int16_t>(-dx), static_cast<int16_t>(-dy));
    return hit;
  });
}

// ---- ElevatedNode -------------------------------------------------------------

ElevatedNode::ElevatedNode(int16_t x_, int16_t y_, uint16_t imageSetId, int16_t height_)
    : Sprite(x_, y_, 0, 0, 0, imageSetId), height(height_) {
  script = nullptr;
  // Gives faces a valid projection before the first frame.
  ElevatedNode::update();
}

void ElevatedNode::project() {
  // At x 200 and height 64 the push is 64 * 80 >> 8 = 20, giving 220; a point on the centre stays
  // put. Call again after moveBy, which leaves the projection as it was.
  projX = static_cast<int16_t>(x + ((height * (x - 120)) >> 8));
  projY = static_cast<int16_t>(y + ((height * (y - 160)) >> 8));
}

void ElevatedNode::moveBy(int16_t dx, int16_t dy) {
  x = static_cast<int16_t>(x + dx);
  y = static_cast<int16_t>(y + dy);
}

bool ElevatedNode::update() {
  // Projected first because the base call walks the children, and roof groups place theirs by
  // projX and projY.
  project();
  return Sprite::update();
}

void ElevatedNode::draw() { drawChildren(); }

// ---- ElevatedFace -------------------------------------------------------------

ElevatedFace::ElevatedFace(int16_t x_, int16_t y_, int16_t topX_, int16_t topY_, uint16_t frameIndex,
                           int32_t mode_, ElevatedNode* anchor_)
    : Sprite(x_, y_, 0, 0, 0, 0), topX(topX_), topY(topY_), anchor(anchor_), mode(mode_) {
  script = nullptr;
  imageSet = nullptr;
  if (anchor && anchor->imageSet) texture = anchor->imageSet->frame(frameIndex);
}

bool ElevatedFace::update() {
  if (mode == FaceMode::RoofGroup && anchor) updateChildrenAt(*this, anchor->projX, anchor->projY);
  return true;
}

void ElevatedFace::draw() {
  if (!anchor || !renderTarget) return;
  int16_t tx = static_cast<int16_t>(anchor->projX + topX), ty = static_cast<int16_t>(anchor->projY + topY);
  if (mode == FaceMode::RoofGroup) {
    if (texture && texture->pixels) blit(*renderTarget, *texture, tx, ty, nullptr, BlitMode::KeyedCopy, 0, 0);
    drawChildrenAt(*this, anchor->projX, anchor->projY);
    return;
  }
  if (mode < 0 || mode >= 12 || !texture) return;
  // The foot uses the plain anchor position and the top the projected one, which makes the wall
  // lean outward.
  int16_t gx = static_cast<int16_t>(anchor->x + x), gy = static_cast<int16_t>(anchor->y + y);
  wallBeams[mode](*renderTarget, *texture, gx, gy, tx, ty);
}

bool ElevatedFace::collide(Sprite* other) {
  if (mode != FaceMode::RoofGroup || !anchor) return false;
  return collideChildrenAt(*this, anchor->projX, anchor->projY, other);
}
