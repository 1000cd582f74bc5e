/*
 * Decides whether a kill leaves an item and which one, moves and draws the item, and applies its
 * effect when the ship touches it. dropItem() picks a type, asks dropAllowed() whether that type's
 * gap and phase permit it, then stores the drop time that the next test reads. Carriers build
 * their item directly, so their releases neither obey nor move those times. An item flies by its
 * own braking count first and is handed to the drift program once it has slowed down.
 */
#include "game/items.h"

#include <cstdlib>
#include <new>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/surface.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/explosions.h"
#include "game/game_random.h"
#include "game/game_state.h"
#include "game/item_objects.h"
#include "game/player.h"

uint16_t itemDropTimes[6] = {};

namespace {

constexpr int16_t driftWords[] = {101, 15, 5, 10, 101, 165, 5, 20, 101, 15, 5, 10, 11, 0};

// Takes over the sprite: it ends up in the list or is deleted. Null is accepted, so the result of
// a failed allocation can be passed straight in.
void addFirstToEffects(Sprite* s) {
  if (!s) return;
  Sprite* list = currentScene ? currentScene->layer(DisplayList::Effects) : nullptr;
  if (list)
    list->addChildFront(s);
  else
    delete s;
}

// The scene time serves as the dice. From the third stage on, t % 32 gives 1 to 8 small shield, 9
// to 18 weapon, 19 to 30 scout weapon and 31 extra ship; 0 picks a big shield, which dropAllowed()
// refuses, so nothing falls.
int32_t chooseType(uint16_t t) {
  if (stageIndex == 0) return ItemType::Weapon;
  if (stageIndex == 1) return t % 16 <= 6 ? ItemType::SmallShield : ItemType::Weapon;
  const unsigned a = t % 32;
  if (a == 0) return ItemType::BigShield;
  if (a <= 8) return ItemType::SmallShield;
  if (a <= 18) return ItemType::Weapon;
  if (a <= 30) return ItemType::ScoutWeapon;
  return ItemType::ExtraShip;
}

bool dropAllowed(int32_t type, uint16_t t) {
  unsigned gap = 0;
  bool phase = false;
  switch (type) {
    case ItemType::Weapon:
    case ItemType::ScoutWeapon:
      gap = 512;
      phase = t % 256 >= 160;
      break;
    case ItemType::SmallShield:
      gap = 256;
      phase = t % 128 >= 50;
      break;
    case ItemType::ExtraShip:
      gap = 2048;
      phase = t % 512 >= 10;
      break;
    default:
      return false;  // big shields come only from carriers
  }
  // The sum is made in unsigned, not 16 bits: a weapon dropped at 65400 gives 65912, which blocks
  // further ones until the scene time wraps.
  const uint16_t last = itemDropTimes[type];
  // The scene time wraps; a time at or below the last drop skips the gap test.
  if (t > last && static_cast<unsigned>(t) < static_cast<unsigned>(last) + gap) return false;
  return phase;
}

constexpr uint16_t sparkleColour[6] = {0, 0xF800, 0xF81F, 0x421F, 0x07E0, 0xC600};

}  // namespace

const MotionScript itemDriftProgram{driftWords, sizeof driftWords / sizeof driftWords[0]};

// Zero does not mean ready at once, because the gap then counts from time 0. A small shield must
// wait for 256 and then for its phase, so its first chance after that is 306 (306 % 128 = 50).
void resetItemDrops() {
  for (uint16_t& t : itemDropTimes) t = 0;
}

Item* dropItem(int type, Sprite* source) {
  if (!source) return nullptr;
  const uint16_t t = sceneTime();
  int32_t chosen = type == 0 ? chooseType(t) : type;
  // The range test must come before dropAllowed() and the store below, since both use the type as
  // an index into six entries.
  if (chosen < 1 || chosen > 5 || !dropAllowed(chosen, t)) return nullptr;
  auto* item = new (std::nothrow) Item(source->x, source->y, 270, chosen);
  if (!item) return nullptr;
  Sprite* list = currentScene ? currentScene->layer(DisplayList::Effects) : nullptr;
  if (!list) {
    delete item;
    return nullptr;
  }
  list->addChildFront(item);
  // Stored only once the item is in the list, so a failed drop does not start a new gap.
  itemDropTimes[chosen] = t;
  return item;
}

// ---- Item -----------------------------------------------------------------------------

Item::Item(int16_t x_, int16_t y_, uint16_t direction_, int32_t type_)
    : Sprite(x_, y_, 6, direction_, 0, itemImageSet), type(type_) {
  script = nullptr;
  switch (type) {
    case ItemType::Weapon: frame = 0; break;
    case ItemType::ScoutWeapon: frame = 2; break;
    case ItemType::SmallShield: frame = 4; break;
    case ItemType::BigShield:
      frame = 4;
      growW = growH = 4;
      break;
    case ItemType::ExtraShip: frame = 5; break;
    default: break;
  }
}
Item::~Item() = default;

bool Item::update() {
  ++age;
  // Speed falls 5, 4, 3, 2 over the first four updates. The drift program is set once, on reaching
  // 2, as this test fails from then on.
  if (brake > 2) {
    --brake;
    speed = static_cast<int16_t>(brake);
    if (brake == 2) setScript(&itemDriftProgram);
  }
  // The picture flips at ages 1, 65, 129 and so on. It is also the choice on offer: frames 0 and 1
  // are the weapon kinds, 2 and 3 the scout weapons.
  if (age % 64 == 1) {
    if (type == ItemType::Weapon) frame = frame == 0 ? 1 : 0;
    if (type == ItemType::ScoutWeapon) frame = frame == 2 ? 3 : 2;
  }
  // The ship is the subject of the scene the item is updated in.
  auto* ship = currentScene ? dynamic_cast<PlayerShip*>(currentScene->subject) : nullptr;
  // The state test keeps an item already marked for removal from paying out again.
  if (ship && std::abs(ship->x - x) <= 12 && std::abs(ship->y - y) <= 12 && state != SpriteState::Remove) {
    switch (type) {
      case ItemType::Weapon:
        // A weapon of the kind already carried raises power; the other kind replaces it and leaves
        // power as it was.
        if (ship->weaponKind == frame)
          ship->addPower(1);
        else
          playSound(6, 0);
        ship->setWeaponKind(frame);
        break;
      case ItemType::ScoutWeapon:
        ship->setScoutWeapon(static_cast<uint16_t>(frame - 2));
        playSound(13, 0);
        break;
      case ItemType::SmallShield:
      case ItemType::BigShield: {
        // Added up in unsigned and capped before it is narrowed to 16 bits.
        unsigned hp = ship->hitPoints + (type == ItemType::SmallShield ? 12u : 20u);
        ship->hitPoints = static_cast<uint16_t>(hp > static_cast<unsigned>(fullShield) ? fullShield : hp);
        playSound(9, 0);
        break;
      }
      case ItemType::ExtraShip:
        ship->lives = static_cast<uint16_t>(ship->lives + 1);
        playSound(7, 0);
        break;
      default:
        break;
    }
    state = SpriteState::Remove;
  }
  return Sprite::update();
}

void Item::draw() {
  if (state == SpriteState::Hidden) return;
  // Skips the picture on odd ages from 51 to 63 of each 64, a warning that the flip is near.
  const bool blinking = (type == ItemType::Weapon || type == ItemType::ScoutWeapon) && age % 64 > 50 && (age & 1);
  if (!blinking) drawSelf();
  // Three arms stand 120 degrees apart and advance 4 a frame. After 29 (116 degrees) the restart
  // at 0 puts the next arm at 120, so the ring turns without a jump.
  if (++sparkle >= 30) sparkle = 0;
  ImageSet* set = getImageSet(37);
  if (!set || !renderTarget || type < 1 || type > 5) return;
  const uint16_t colour = sparkleColour[type];
  for (int i = 0; i < 3; ++i) {
    int c = (4 * sparkle + 120 * i) % 360;
    for (int j = 0; j < 4; ++j) {
      int16_t phase = 0, dx = 0, dy = 0;
      polarStep(phase, c, 32, dx, dy);
      if (Surface* f = set->frame(static_cast<uint16_t>(j)); f && f->pixels)
        blit(*renderTarget, *f, static_cast<int16_t>(x + dx - 3), static_cast<int16_t>(y + dy - 3), nullptr,
             BlitMode::OrColour, colour, 0);
      // Each arm is four pictures, each 20 degrees behind the one before; c can drop below 0 here,
      // hence the wrap.
      c = wrapAngle(c - 20);
    }
  }
}

// ---- ItemCarrier ----------------------------------------------------------------------

ItemCarrier::ItemCarrier(int16_t x_, int16_t y_, int32_t type_, uint16_t hitPoints_)
    : Sprite(x_, y_, 0, 0, 0, 0), type(type_) {
  hitPoints = hitPoints_;
  collisionLayer = CollisionLayer::Air;
}
ItemCarrier::~ItemCarrier() = default;

void ItemCarrier::onEvent(Sprite*, int) {
  // Only a real item type uses up the carrier. With any other type it throws three gems 120
  // degrees apart, and its state is left as it is.
  if (type >= 1 && type <= 5) {
    state = SpriteState::Remove;
    addToList(DisplayList::Effects, spawnObject(22, x, y, 0, 0, 0, 46, 0));
    addFirstToEffects(new (std::nothrow) Item(x, y, 270, type));
    return;
  }
  for (int d = 0; d < 360; d += 120) {
    const auto speed = static_cast<int16_t>(3 + gameRand() % 4);
    addToList(DisplayList::Effects, new (std::nothrow) ScoreGem(x, y, speed, static_cast<uint16_t>(d), 0, 15));
  }
}

int ItemCarrier::bounds(Rect& out, Sprite*) {
  out = Rect::make(x - 1, y - 1, x + 1, y + 1);
  return 1;
}
