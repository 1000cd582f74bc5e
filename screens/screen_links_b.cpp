#include "screens/screen_links_b.h"

#include "engine/sprite.h"
#include "engine/surface.h"

namespace {

// The menus' near-black backdrop, drawn under the rest of the tree.
class PlainFill : public Sprite {
 public:
  PlainFill() : Sprite(0, 0, 0, 0, 0, 0) { state = 2; }
  void draw() override {
    if (renderTarget) renderTarget->fill(1);
    drawChildren();
  }
};

}  // namespace

Sprite* newScreenBackground() {
  if (screenLinks::backgroundFill)
    if (Sprite* s = screenLinks::backgroundFill()) return s;
  return new PlainFill;
}
