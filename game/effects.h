// Score gems and hit sparks made by the player's side. Null when not made.
#pragma once

#include <cstdint>

class Sprite;

Sprite* newScoreGem(int16_t x, int16_t y, uint16_t imageSetId);
Sprite* newHitSpark(int16_t x, int16_t y, uint16_t imageSetId);
