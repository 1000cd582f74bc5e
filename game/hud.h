// The heads-up display drawn over a stage (GameScene::drawShield and the rest,
// defined in hud.cpp) and the few values it keeps.
#pragma once

#include <cstdint>

// Red through yellow to green, one colour per shield point (40).
const uint16_t* shieldColours();
// The name shown for a difficulty; null for a value no name exists for.
const char* difficultyName(uint8_t d);
// The chain gauge's colour for a bar of b pixels (0-31).
uint16_t chainColour(int b);
