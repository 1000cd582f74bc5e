// Object kinds of the bosses of stages 4-6, and the items they let go.
#pragma once

#include <cstdint>

class Sprite;

// Kinds 46 (Battleship) and 49 (Stage5BossA).
void registerBossKindsB();
// These bosses' programs live inside their classes: none is registered by id.
void registerBossProgramsB();

// An item heading 270 as the first child of display list 11 (or nothing).
void dropBossItem(int16_t x, int16_t y, int type);
