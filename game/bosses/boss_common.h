// What every boss shares: strength split into phases by hit-point thresholds,
// the phase change (flash, bullets into gems, smoke and blast, shake,
// vibration, score), the defeat stream of explosions that ends the stage, and
// the hand-over from a first form to its second.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"

class Sprite;
class SegmentGauge;

namespace boss {

// Hit-point thresholds, ascending; entry 4 is the starting strength.
extern const uint16_t stage1BossBThresholds[5];
extern const uint16_t twinArmThresholds[5];
extern const uint16_t stage3BossThresholds[5];
extern const uint16_t stage4BossBThresholds[5];
extern const uint16_t stage5BossBThresholds[5];
extern const uint16_t stage6BossBThresholds[5];
extern const uint16_t stage6BossBThirdLife[3];

constexpr uint16_t defeatPhase = 4;

// One boss's values for the phase change and the defeat.
struct Recipe {
  uint8_t bulletList;    // the list the phase change empties
  uint8_t offsetRange;   // 0: the blast alone, at the boss
  bool offsetModulo;     // r % range instead of r & (range - 1)
  int16_t offsetBiasX, offsetBiasY;
  bool cancelFirst;      // bullets into gems before the smoke and blast
  bool shakeScroller;    // the ground map shakes instead of the boss
  uint16_t phaseScore;   // tens of points
  int8_t defeatList;     // -1: the explosions become the boss's own children
  int16_t side;          // sideways offset of the paired explosions
  uint16_t defeatCount;  // defeat updates counted in waitCount
  int16_t bottomLimit;   // y at which the stage clears at once
  bool bottomPastOnly;   // clears only once y is beyond the limit
  uint16_t bonus;        // tens of points, paid at the stage clear
};

extern const Recipe stage1BossBRecipe;
extern const Recipe twinArmRecipe;
extern const Recipe stage3BossRecipe;
extern const Recipe stage4BossBRecipe;
extern const Recipe stage5BossBRecipe;
extern const Recipe stage6BossBRecipe;

// The shake a boss gives itself (3 px each way for 24 frames, ending where it
// began, stopped) and the one given to the ground map (ends scrolling down).
extern const MotionScript quakeScript;
extern const MotionScript scrollerQuakeScript;
// The ground map's slide when a first form is beaten: shakes, slides down
// faster and faster, then removes itself with everything on it.
extern const MotionScript scrollerSlideScript;  // program 19

// Display list n of the current scene, or null.
Sprite* list(int n);

// When phase is 0-3 and hp is below its threshold, raises phase by one and
// returns true. One phase per call.
bool passThreshold(uint16_t& phase, uint16_t hp, const uint16_t* thresholds);
// The threshold the boss has just passed into newPhase (1-4).
inline uint16_t thresholdOf(const uint16_t* thresholds, uint16_t newPhase) { return thresholds[4 - newPhase]; }

// Steps 2-7 of a phase change. Smoke and blast go to `core` (as last
// children) when given, else to the boss (as first children).
void changePhase(Sprite& boss, const Recipe& recipe, uint16_t newPhase, Sprite* core = nullptr);
// The white flash on the game scene's tint.
void flashScreen();
// Every projectile of list n on layer 6 becomes a score gem in list 11; then
// everything in list n is deleted.
void cancelBullets(int n);

// Steps 1-3 of a defeat update: with clock t, explosions at the boss, into
// `into` (its addChild, flag 1) or, when null, as the boss's first children.
void throwDefeatExplosions(Sprite& boss, uint16_t t, int16_t side, Sprite* into);
// One counted defeat update (steps 1-5) for the bosses that count in waitCount;
// call it before the boss's Sprite::update.
void runDefeat(Sprite& boss, uint16_t& phase, const Recipe& recipe, uint16_t t);
// The defeat count test alone: compares, then increments waitCount.
bool defeatOver(Sprite& boss, const Recipe& recipe);
// Leaves the defeat phase, pays the bonus and asks for the result screen.
void clearStage(uint16_t& phase, uint16_t bonus);

// The strength bar over `thresholds`, into list 11.
SegmentGauge* addGauge(const uint16_t* thresholds, uint16_t count, Sprite* owner);
// The WARNING banner, first child of list 11.
void addWarningBanner();
// The first frame of a first form's hand-over: the map slides away, a
// background layer (extra: its tint, 0 for none) fades in over list 6, the
// second form joins list 9 and the banner list 11, and the motor pulses.
void handOver(Sprite* secondForm, uint16_t backgroundExtra);

}  // namespace boss
