// Object kinds and motion programs of the bosses of stages 1-3.
#pragma once

#include <cstdint>

class Sprite;

// Kinds 29 (TwinArmBoss), 42 (Stage3MidBoss) and 44 (Stage3Boss).
void registerBossKindsA();
// Programs 19 (the ground map's slide at a form change), 20 (the rising
// picture of the stage 1 craft), 31-35 (boss guns) and 55 (the craft's entry).
void registerBossProgramsA();

// The stage 1 emplacement as its tower puts it on the roof: image set 32.
Sprite* newStage1BossA(int16_t x, int16_t y);
