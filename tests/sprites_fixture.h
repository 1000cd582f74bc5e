// Small stand-ins shared by the ready-made sprite tests: programs, one-frame
// image sets, glyph tables and a screen-sized render target.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/image_set.h"
#include "engine/motion_script.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/surface.h"
#include "tests/support/harness.h"

namespace sprites_test {

struct Prog {
  std::vector<int16_t> words;
  MotionScript view;
  Prog(std::initializer_list<int> w) {
    for (int x : w) words.push_back(static_cast<int16_t>(x));
    view = {words.data(), words.size()};
  }
};

// One frame of w x h in `colour`; `holes` lists pixels left transparent (x, y pairs).
inline Surface* solidPicture(int w, int h, uint16_t colour, std::initializer_list<int> holes = {}) {
  Surface* s = newSurface(w, h);
  s->fill(colour);
  for (auto it = holes.begin(); it != holes.end(); it += 2) s->pixels[*(it + 1) * w + *it] = 0;
  return s;
}

inline ImageSet* oneFrameSet(int w, int h, uint16_t colour, std::initializer_list<int> holes = {}) {
  Surface* pic = solidPicture(w, h, colour, holes);
  auto* set = new ImageSet(1);
  set->addStrip(0, *pic, 1);
  pic->freePixels();
  delete pic;
  return set;
}

// Every printable glyph solid except the blank.
struct BlockFont {
  std::vector<uint8_t> table;
  FontDescriptor d;
  BlockFont(int w, int h, uint16_t colour) : table(glyphTableSize(w, h), 0) {
    d.glyphWidth = static_cast<uint8_t>(w);
    d.glyphHeight = static_cast<uint8_t>(h);
    d.glyphs = table.data();
    d.colour = colour;
    for (int g = 1; g < glyphCount; ++g)
      for (int r = 0; r < h; ++r) table[static_cast<std::size_t>(g) * h + r] = static_cast<uint8_t>((1u << w) - 1);
  }
};

// A fresh machine, a scene made current and a 240 x 320 render target of
// colour 0. Registry entries a test makes are cleared again afterwards.
class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::freshMachine("sprites");
    displayMode = 0;  // earlier tests in the same process may leave the square screen's stylus mapping
    screen.create(240, 320);
    savedTarget = renderTarget;
    renderTarget = &screen;
    currentScene = &scene;
  }
  void TearDown() override {
    currentScene = nullptr;
    renderTarget = savedTarget;
    screen.freePixels();
    // Back to what was registered before, newest first.
    for (auto it = restores.rbegin(); it != restores.rend(); ++it) (*it)();
    for (ImageSet* s : sets) delete s;
  }
  void useImageSet(uint16_t id, ImageSet* set) {
    ImageSet* old = getImageSet(id);
    restores.push_back([id, old] { registerImageSet(id, old); });
    registerImageSet(id, set);
    sets.push_back(set);
  }
  void useScript(uint16_t id, const Prog& p) {
    const MotionScript* old = getMotionScript(id);
    restores.push_back([id, old] { registerMotionScript(id, old); });
    registerMotionScript(id, &p.view);
  }
  void useFont(uint16_t id, FontDescriptor* f) {
    FontDescriptor* old = getFont(id);
    restores.push_back([id, old] { registerFont(id, old); });
    registerFont(id, f);
  }
  void useKind(uint16_t kind, ObjectFactory make) {
    ObjectFactoryEntry* e = objectFactories.get(kind);
    ObjectFactory old = e ? e->make : nullptr;
    restores.push_back([kind, old] { registerObjectKind(kind, old); });
    registerObjectKind(kind, make);
  }
  // One frame of the scene's logic.
  void frame() {
    scene.time = static_cast<uint16_t>(scene.time + 1);
    scene.update();
  }
  uint16_t at(int x, int y) const { return screen.pixel(x, y); }

  Scene scene;
  Surface screen;
  Surface* savedTarget = nullptr;
  std::vector<std::function<void()>> restores;
  std::vector<ImageSet*> sets;
};

}  // namespace sprites_test
