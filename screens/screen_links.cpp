#include "screens/screen_links.h"

namespace screenLinks {

Scene* (*replayListScreen)() = nullptr;
Sprite* (*makePreviewShip)(int16_t, int16_t, uint8_t, uint8_t, uint8_t) = nullptr;
void (*setPreviewShipType)(Sprite*, uint8_t) = nullptr;
Sprite* (*makeScoreRow)(int16_t, int16_t, uint16_t, uint8_t) = nullptr;
void (*playScoreRow)(Sprite*, uint16_t) = nullptr;
void (*setScoreRowRecopy)(Sprite*) = nullptr;

}  // namespace screenLinks
