// Where the menus reach screens and sprites that live elsewhere in the game.
// Each link is set by the code that owns the other end; while one is unset
// the menu goes without it (the menu entry stays where it is, the sprite is
// not shown).
#pragma once

#include <cstdint>

class Scene;
class Sprite;

namespace screenLinks {

// The replay list (title menu REPLAY).
extern Scene* (*replayListScreen)();

// A mode-select preview ship: a PlayerShip at (x, y) of image set 9 and the
// ship type given, with speed 0, raised to power 5, its scouts turned to 250
// and 290, its weapon kind and its scouts' weapon kind as given. It fires
// continuously into display list 11 of the current scene.
extern Sprite* (*makePreviewShip)(int16_t x, int16_t y, uint8_t shipType, uint8_t weaponKind,
                                  uint8_t scoutWeaponKind);
// setShipType(type) then updateWeapon on a ship that makePreviewShip made.
extern void (*setPreviewShipType)(Sprite* ship, uint8_t shipType);

// A ScoreRow(x, y, row, style) of the high-score screen, its built-in
// scripts (10000 fade in, 10001 page flip) and its recopy flag.
extern Sprite* (*makeScoreRow)(int16_t x, int16_t y, uint16_t row, uint8_t style);
extern void (*playScoreRow)(Sprite* row, uint16_t scriptId);
extern void (*setScoreRowRecopy)(Sprite* row);

}  // namespace screenLinks
