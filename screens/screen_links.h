// Where the screens reach screens and sprites that live elsewhere in the game.
// connectScreenLinks() points every link at the real thing; tests point them at
// stand-ins. While a link is unset, that way out stays closed (the screen waits
// where it is) and a sprite it would make is not shown.
#pragma once

#include <cstdint>

class Scene;
class Sprite;

namespace screenLinks {

extern Scene* (*titleScreen)();       // the main menu
extern Scene* (*highScoreScreen)();   // the TOP-10 tables
extern Scene* (*replayListScreen)();  // the list of recorded games
// A new near-black full-screen background, placed first in a screen's tree.
extern Sprite* (*backgroundFill)();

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

// Points the links at the game's own screens and sprites (start-up).
void connectScreenLinks();

// The background of the link, or a sprite that clears the render target to the
// same near-black.
Sprite* newScreenBackground();
