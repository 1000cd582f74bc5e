// Object kinds of the bosses of stages 4-6, their seams to the item classes,
// and the boss recipes these bosses share (phase change, defeat, stage clear).
#pragma once

#include <cstdint>

class Sprite;
class SegmentGauge;

// Kinds 46 (Battleship) and 49 (Stage5BossA).
void registerBossKindsB();
// These bosses' programs live inside their classes: none is registered by id.
void registerBossProgramsB();

// Items are built by another family; while a pointer is null nothing is made.
namespace boss_b_hooks {
// A new Item(x, y, direction, type), unattached.
extern Sprite* (*newItem)(int16_t x, int16_t y, uint16_t direction, int type);
// A new ItemCarrier(x, y, type, hitPoints), unattached.
extern Sprite* (*newItemCarrier)(int16_t x, int16_t y, int type, uint16_t hitPoints);
}  // namespace boss_b_hooks

// An item heading 270 as the first child of display list 11 (or nothing).
void dropBossItem(int16_t x, int16_t y, int type);

namespace boss_b {

// Phase test: in phase k (0-3) hit points below thresholds[3 - k] raise the
// phase by one. True when it was raised.
bool phasePassed(uint16_t& phase, uint16_t hitPoints, const uint16_t* thresholds);
// The white flash on the game scene's tint.
void flashScreen();
// Every layer-6 child of list n becomes a score gem in list 11; then all go.
void cancelBullets(int list);
// The explosion of a phase change, as the boss's first child.
void phaseExplosion(Sprite& boss, int16_t x, int16_t y);
// The smoke and explosion of a phase change at (x, y), as the boss's first children.
void phaseSmokeAndExplosion(Sprite& boss, int16_t x, int16_t y);
// The shake a boss gives itself at a phase change.
void quake(Sprite& boss);
// 5 pulses into the defeat phase, 1 otherwise.
void phaseVibration(uint16_t newPhase);
// The explosions of one defeat update, by clock t; each becomes the first
// child of `into` (the boss or a display list).
void defeatExplosions(Sprite& boss, uint16_t t, int side, Sprite* into);
// The defeat's end test, counted in waitCount before Sprite::update.
bool defeatOver(Sprite& boss, int16_t count, int16_t bottom);
// Leaves the defeat phase: the bonus and the switch to the stage result.
void clearStage(uint16_t& phase, uint16_t bonus);
// The strength bar over `thresholds` (5 entries) in list 11.
SegmentGauge* addGauge(const uint16_t* thresholds, Sprite* owner);
// The WARNING banner as the first child of list 11.
void addWarningBanner();
// The explosions of a first form sinking away, by clock t: like the defeat's,
// into list `into` through its addChild (flag 1).
void sinkingExplosions(Sprite& boss, uint16_t t, int side, Sprite* into);
// The first frame of a first form's hand-over: the ground map slides away, a
// background layer fades in over list 6, the second form joins list 9, the
// banner list 11, and the motor pulses.
void handOver(Sprite* secondForm, uint16_t backgroundExtra);
// Display list n of the current scene, or null.
Sprite* list(int n);

extern const int16_t quakeWords[23];

}  // namespace boss_b
