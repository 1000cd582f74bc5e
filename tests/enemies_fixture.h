// A small game-like scene for enemy tests on the started game: display lists
// 0-13 with the ship as list 12 and the subject, the gameplay generator seeded
// as at a stage start, and what sounds and item drops came of it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/sprites/engine_kinds.h"
#include "engine/surface.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/explosions.h"
#include "game/enemies/projectiles.h"
#include "game/game_random.h"
#include "game/game_state.h"
#include "game/item_objects.h"
#include "game/items.h"
#include "tests/support/game_start.h"
#include "tests/support/harness.h"

namespace enemies_test {

// Every sprite of class T among s's children, in ring order.
template <class T>
std::vector<T*> childrenOf(const Sprite* s) {
  std::vector<T*> v;
  if (!s) return v;
  if (Sprite* c = s->firstChild) do {
      if (auto* t = dynamic_cast<T*>(c)) v.push_back(t);
      c = c->next;
    } while (c != s->firstChild);
  return v;
}

// The items the real drop put into the effects list (11), newest first.
struct DroppedItems {
  std::vector<Item*> items() const {
    return childrenOf<Item>(currentScene ? currentScene->layer(DisplayList::Effects) : nullptr);
  }
  std::size_t size() const { return items().size(); }
  bool empty() const { return items().empty(); }
  Item& operator[](std::size_t i) const { return *items().at(i); }
  // Takes the items away and forgets when each type last came down.
  void clear() const {
    for (Item* item : items()) delete item;
    resetItemDrops();
  }
};
inline constexpr DroppedItems drops;
// What a drop of type 0 (the stage's choice) brings on stage 1.
inline constexpr int32_t stageOneChoice = ItemType::Weapon;
// A scene time at which a weapon item may come down (the drop has its phases).
inline constexpr uint16_t weaponDropTime = 1024 + 200;

// Voices started on a slot since the last silence().
inline int soundsOn(int slot) {
  int n = 0;
  for (const Voice& v : voices) n += v.active.load() && v.slot.load() == slot;
  return n;
}
inline void silence() {
  for (Voice& v : voices) v.active.store(0);
}

inline int childCount(const Sprite* s) {
  int n = 0;
  if (Sprite* c = s->firstChild) do {
      ++n;
      c = c->next;
    } while (c != s->firstChild);
  return n;
}
inline std::vector<Sprite*> children(const Sprite* s) {
  std::vector<Sprite*> v;
  if (Sprite* c = s->firstChild) do {
      v.push_back(c);
      c = c->next;
    } while (c != s->firstChild);
  return v;
}

class EnemyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing_support::freshMachine("enemies");
    testing_support::startedGame();
  }
  void SetUp() override {
    screen.create(240, 320);
    savedTarget = renderTarget;
    renderTarget = &screen;
    scene = new Scene;
    for (int i = 0; i < 14; ++i) {
      if (i == 12) continue;
      lists[i] = new Sprite(0, 0, 0, 0, 0, 0);
      scene->setLayer(lists[i], static_cast<std::size_t>(i));
    }
    ship = new Sprite(120, 280, 0, 270, 0, 0);
    shipPicture.create(20, 20);
    shipPicture.fill(0xFFFF);
    shipSet = new ImageSet(1);
    shipSet->addStrip(0, shipPicture, 1);
    ship->setImageSet(shipSet);
    ship->collisionLayer = CollisionLayer::Player;
    lists[12] = ship;
    scene->setLayer(ship, 12);
    scene->subject = ship;
    scene->time = 1000;
    currentScene = scene;
    seedGameRand(2210);
    scoreCounter = chainGauge = 0;
    difficulty = 1;
    stageIndex = 0;
    resetItemDrops();
    explosionSoundTime = gemSoundTime = laserSoundTime = 0;
    explosionFrameCounter = burstFrameCounter = burstAngle = 0;
    silence();
  }
  void TearDown() override {
    currentScene = nullptr;
    delete scene;
    delete shipSet;
    shipPicture.freePixels();
    renderTarget = savedTarget;
    screen.freePixels();
    silence();
  }
  // One frame of the scene's logic.
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      scene->time = static_cast<uint16_t>(scene->time + 1);
      scene->update();
    }
  }
  // Removes everything in list n (at the list's next update).
  void clearList(int n) {
    for (Sprite* s : children(lists[n])) s->state = SpriteState::Remove;
    while (lists[n]->firstChild) frame();
  }
  // Puts s into list n as the game would (unshifted).
  template <class T>
  T* place(T* s, int n) {
    lists[n]->addChild(s, 1);
    return s;
  }

  Scene* scene = nullptr;
  Sprite* lists[14] = {};
  Sprite* ship = nullptr;
  Surface shipPicture;
  ImageSet* shipSet = nullptr;
  Surface screen;
  Surface* savedTarget = nullptr;
};

}  // namespace enemies_test
