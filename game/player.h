// The player's craft: driven by the input words of its script, it charges and
// releases the super shot, drops bombs, turns its Scouts, takes damage on its
// shield, and flies in again after a loss.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

class Emitter;
class Scene;
class Scout;
class ScreenTint;

// The ship's state as replay files store it: 20 bytes, little-endian.
struct PlayerState {
  static constexpr std::size_t size = 20;

  uint16_t shield = 0;
  uint16_t lives = 0;
  uint16_t power = 0;
  uint16_t weaponKind = 0;
  uint16_t scoutUpgraded = 0;
  uint16_t scoutWeaponKind = 0;
  uint16_t bombs = 0;
  uint16_t bombGauge = 0;
  uint16_t score = 0;  // tens of points
  uint8_t shipType = 0;
  uint8_t reserved = 0;

  void write(uint8_t* out) const;  // size bytes
  static PlayerState read(const uint8_t* in);
};

namespace PlayerWord {
enum : int16_t { Charge = 201, Bomb = 202, TurnScouts = 203, EndGame = 204 };
}

constexpr int16_t shipStartX = -9, shipStartY = 330;
constexpr uint16_t shipImageSet = 9;
constexpr int16_t fullShield = 40;
constexpr int16_t fullCharge = 39;
constexpr uint16_t maxPower = 5, maxBombs = 5;
// Words the fly-in writes: 30 steps of eight, then the return to state 0.
constexpr int flyInWords = 30 * 8 + 2;

// One shard of the released super shot.
struct SuperShard {
  uint16_t direction;
  bool big;
};
// The shards for a power (0-5); returns how many (at most 5).
int superShotShards(uint16_t power, SuperShard* out);

class PlayerShip : public Sprite {
 public:
  PlayerShip(int16_t x, int16_t y, uint8_t shipType, uint16_t imageSetId);
  ~PlayerShip() override;
  bool update() override;
  void draw() override;
  void onEvent(Sprite* sender, int code) override;
  int bounds(Rect& out, Sprite* other) override;

  void setShipType(uint8_t t);
  void updateWeapon();
  void addPower(uint16_t n);
  void setWeaponKind(uint16_t k);
  void setScoutWeapon(uint16_t k);
  void addItemScore(uint16_t n);
  // The stage's scene hands the ship, as it enters, what the ship asks of it:
  // `input`, the program over `inputWords` that the ship runs from now on and
  // into whose words the fly-in is written; `scene`, whose clock tells a lost
  // ship from a stage start and which a give-up leaves; and `tint`, flashed red
  // when a ship is lost. A ship never handed a stage writes no words.
  void joinStage(Scene& scene, const MotionScript& input, int16_t* inputWords, const SpriteHandle<ScreenTint>& tint);
  void respawn();
  static PlayerShip* cloneFor(const PlayerShip* old);
  void saveState(PlayerState* out) const;
  void loadState(const PlayerState* in);

  // The charge counter lives in the base's first free word.
  int16_t& charge() { return word1; }
  int16_t charge() const { return word1; }

  uint16_t lastBombTime = 0;
  uint16_t weaponKind = 0;
  uint16_t power = 0;
  uint16_t bombs = 2;
  uint16_t bombGauge = 0;
  uint16_t lives = 2;
  uint8_t shipType = 0;
  uint8_t charged = 0;
  Emitter* weapon = nullptr;
  Scout* leftScout = nullptr;
  Scout* rightScout = nullptr;

 private:
  void consumePlayerWords(bool& fired);
  void dropBomb(uint16_t now);
  void turnScouts(int16_t d);
  void releaseSuperShot();
  bool movementWordsSafe() const;
  void drawSparkles();
  // The words of the stage's input while the ship runs it, else null.
  int16_t* writableInput() const { return script == stageInput_ ? stageWords_ : nullptr; }
  Scene* stage_ = nullptr;
  const MotionScript* stageInput_ = nullptr;
  int16_t* stageWords_ = nullptr;
  const SpriteHandle<ScreenTint>* stageTint_ = nullptr;
  uint8_t lost_ = 0;  // the last ship is gone; later damage changes nothing
};
