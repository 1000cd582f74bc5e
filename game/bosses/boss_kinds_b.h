// Object kinds of the bosses of stages 4-6, and their seams to the items.
#pragma once

#include <cstdint>

class Sprite;

// Kinds 46 (Battleship) and 49 (Stage5BossA); also points the structures' seam
// for the stage 6 tower at Stage6BossA.
void registerBossKindsB();
// These bosses' programs live inside their classes: none is registered by id.
void registerBossProgramsB();

// Items are built by another family; while a pointer is null nothing is made.
namespace boss_b_hooks {
// A new Item(x, y, direction, type), unattached.
extern Sprite* (*newItem)(int16_t x, int16_t y, uint16_t direction, int type);
}  // namespace boss_b_hooks

// An item heading 270 as the first child of display list 11 (or nothing).
void dropBossItem(int16_t x, int16_t y, int type);
