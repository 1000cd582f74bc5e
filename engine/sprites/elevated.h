// Buildings that rise toward the viewer: an anchor that projects its height
// away from the screen centre, and the walls and roofs drawn from it.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

struct Surface;

// The anchor of a building. Its children (faces, tile blocks) hold offsets
// from it, so moving the node moves the whole building.
class ElevatedNode : public Sprite {
 public:
  ElevatedNode(int16_t x, int16_t y, uint16_t imageSetId, int16_t height);

  void moveBy(int16_t dx, int16_t dy) override;  // the node alone
  bool update() override;
  void draw() override;  // the children only

  int16_t projX = 0, projY = 0;  // where the roof plane sits on screen
  // Rise in 1/256 steps; hides Sprite::height, the frame size.
  int16_t height = 0;

 protected:
  void project();
};

namespace FaceMode {
// 0-11 are walls drawn by the beam of the same index (see ElevatedFace::draw).
enum : int32_t { RoofGroup = 12 };
}

// One wall swept from a ground point to a projected top point, or (mode 12)
// a roof picture at the top point carrying children placed on the roof.
class ElevatedFace : public Sprite {
 public:
  ElevatedFace(int16_t x, int16_t y, int16_t topX, int16_t topY, uint16_t frameIndex, int32_t mode,
               ElevatedNode* anchor);

  bool update() override;
  void draw() override;
  bool collide(Sprite* other) override;

  int16_t topX = 0, topY = 0;
  Surface* texture = nullptr;
  ElevatedNode* anchor = nullptr;
  int32_t mode = 0;
};

// Children of roofs hold offsets from their anchor's projected place. These
// run each child there for the one call and hand its offset back after, in
// the same ring walk as Sprite::update.
void updateChildrenAt(Sprite& group, int16_t dx, int16_t dy);
void drawChildrenAt(Sprite& group, int16_t dx, int16_t dy);
bool collideChildrenAt(Sprite& group, int16_t dx, int16_t dy, Sprite* other);
