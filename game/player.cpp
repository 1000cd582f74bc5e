#include "game/player.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "engine/blitter.h"
#include "engine/carry_over.h"
#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/math_tables.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/screen_tint.h"
#include "engine/surface.h"
#include "engine/vibration.h"
#include "game/bombs.h"
#include "game/game_state.h"
#include "game/scene_exits.h"
#include "game/scouts.h"
#include "game/weapons.h"

// ---- PlayerState ---------------------------------------------------------------------

namespace {

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint16_t sceneTime() { return currentScene ? currentScene->time : 0; }

Sprite* effectsList() { return currentScene ? currentScene->layers.get(11) : nullptr; }

void addToEffects(Sprite* s) {
  if (!s) return;
  if (Sprite* list = effectsList())
    list->addChild(s, 1);
  else
    delete s;
}

// Sparkles are looks only: their colours come from a generator of their own so
// that drawing (also of a paused stage) never moves the gameplay sequence.
// They carry over from ship to ship.
CarryOver<Random> sparkleRandom{Random{2210}};
CarryOver<int16_t> sparkleCountdown{0};
CarryOver<std::array<uint16_t, 12>> sparkleColours{{}};

}  // namespace

void PlayerState::write(uint8_t* out) const {
  put16(out + 0, shield);
  put16(out + 2, lives);
  put16(out + 4, power);
  put16(out + 6, weaponKind);
  put16(out + 8, scoutUpgraded);
  put16(out + 10, scoutWeaponKind);
  put16(out + 12, bombs);
  put16(out + 14, bombGauge);
  put16(out + 16, score);
  out[18] = shipType;
  out[19] = 0;
}

PlayerState PlayerState::read(const uint8_t* in) {
  PlayerState s;
  s.shield = get16(in + 0);
  s.lives = get16(in + 2);
  s.power = get16(in + 4);
  s.weaponKind = get16(in + 6);
  s.scoutUpgraded = get16(in + 8);
  s.scoutWeaponKind = get16(in + 10);
  s.bombs = get16(in + 12);
  s.bombGauge = get16(in + 14);
  s.score = get16(in + 16);
  s.shipType = in[18];
  s.reserved = in[19];
  return s;
}

int superShotShards(uint16_t power, SuperShard* out) {
  static constexpr SuperShard table[6][5] = {
      {{270, false}},
      {{270, true}},
      {{240, false}, {270, false}, {300, false}},
      {{240, false}, {270, true}, {300, false}},
      {{210, false}, {240, false}, {270, true}, {300, false}, {330, false}},
      {{210, false}, {240, true}, {270, true}, {300, true}, {330, false}},
  };
  static constexpr int counts[6] = {1, 1, 3, 3, 5, 5};
  const int p = power > maxPower ? maxPower : power;
  for (int i = 0; i < counts[p]; ++i) out[i] = table[p][i];
  return counts[p];
}

// ---- construction and equipment -------------------------------------------------------

PlayerShip::PlayerShip(int16_t x_, int16_t y_, uint8_t type, uint16_t imageSetId)
    : Sprite(x_, y_, 2, 0, 0, imageSetId) {
  collisionLayer = CollisionLayer::Player;
  hitPoints = fullShield;
  setShipType(type);
  weapon = new (std::nothrow) Emitter(x_, y_, 0, 0, 0, 0, 1);
  if (weapon) {
    updateWeapon();
    addChildFront(weapon);
  }
  if (Sprite* aura = new (std::nothrow) WarpAura(x_, y_, type)) addChildFront(aura);
  leftScout = new (std::nothrow) Scout(static_cast<int16_t>(x_ - 28), y_);
  if (leftScout) {
    leftScout->direction = 255;
    addChildFront(leftScout);
  }
  rightScout = new (std::nothrow) Scout(static_cast<int16_t>(x_ + 28), y_);
  if (rightScout) {
    rightScout->direction = 285;
    addChildFront(rightScout);
  }
}

PlayerShip::~PlayerShip() = default;

void PlayerShip::setShipType(uint8_t t) {
  shipType = t;
  static constexpr int16_t modes[3] = {BlitMode::KeyedCopy, BlitMode::RotateChannelsBack, BlitMode::SwapRedBlue};
  if (t < 3) blitMode = modes[t];
}

void PlayerShip::updateWeapon() {
  if (weapon) weapon->setScript(weaponProgram(shipType, weaponKind, power));
}

void PlayerShip::setWeaponKind(uint16_t k) {
  weaponKind = k >= 2 ? 1 : k;
  updateWeapon();
}

void PlayerShip::setScoutWeapon(uint16_t k) {
  if (leftScout) leftScout->setWeapon(k);
  if (rightScout) rightScout->setWeapon(k);
}

void PlayerShip::addPower(uint16_t n) {
  power = static_cast<uint16_t>(power + n);
  if (power > maxPower) {
    power = maxPower;
    if (n == 1) {
      if (weaponKind == 0) {
        for (int d = 0; d < 360; d += 15) addToEffects(spawnObject(19, x, y, 12, d, 28, 14, 0));
      } else {
        addToEffects(newBombBlast(x, y));
      }
      playSound(6, 0);
    }
  } else if (n == 1) {
    playSound(25, 0);
  }
  updateWeapon();
}

void PlayerShip::addItemScore(uint16_t n) {
  scoreCounter = static_cast<uint16_t>(scoreCounter + n);
  if (bombs >= maxBombs) {
    scoreCounter = static_cast<uint16_t>(scoreCounter + n);
    return;
  }
  bombGauge = static_cast<uint16_t>(bombGauge + (difficulty == 0 ? 2 * n : n));
  if (bombGauge >= (difficulty == 2 ? 200 : 100)) {
    bombGauge = 0;
    ++bombs;
  }
}

// ---- lives -------------------------------------------------------------------------------

void PlayerShip::joinStage(Scene& scene, const MotionScript& input, int16_t* inputWords,
                           const SpriteHandle<ScreenTint>& tint) {
  stage_ = &scene;
  stageInput_ = &input;
  stageWords_ = inputWords;
  stageTint_ = &tint;
  setScript(&input);
}

void PlayerShip::respawn() {
  resetKeyRepeat();
  if (stage_ && stage_->time != 0) {  // a lost ship, not a stage start
    bombs = 2;
    charge() = 0;
    hitPoints = fullShield;
    bombGauge = 0;
  }
  chainGauge = 0;
  x = shipStartX;
  y = shipStartY;
  if (Sprite* c = firstChild) {
    do {
      c->x = shipStartX;
      c->y = shipStartY;
      c = c->next;
    } while (c != firstChild);
  }
  stepPhase = 0;
  waitCount = 0;
  collisionLayer = CollisionLayer::Inert;
  growW = growH = 30;
  state = SpriteState::Focused;  // 1: flying in, no input is taken

  // The fly-in is written into the input itself, so a replay holds it too. A
  // stage long enough to leave no room for it ends the ship's script instead.
  if (int16_t* words = writableInput()) {
    if (pc < 0 || static_cast<int64_t>(pc) + flyInWords > static_cast<int64_t>(script->length)) {
      setScript(nullptr);
      speed = 0;
    } else {
      int16_t* w = words + pc;
      // A replay holds these words already, and a give-up word among them is
      // where the stage was quit while the ship flew in: it stays.
      int16_t* const end = w + flyInWords;
      int16_t* const giveUp = replaying ? std::find(w, end, PlayerWord::EndGame) : end;
      for (int k = 0; k < 30; ++k) {
        *w++ = MotionOp::SetSpeed;
        *w++ = static_cast<int16_t>(10 - ((8 * k + 1) >> 5));
        *w++ = MotionOp::SetDirection;
        *w++ = static_cast<int16_t>((270 + 6 * k) % 360);
        *w++ = MotionOp::Grow;
        *w++ = -1;
        *w++ = MotionOp::Wait;
        *w++ = 2;
      }
      *w++ = MotionOp::SetState;
      *w++ = 0;
      if (giveUp != end) *giveUp = PlayerWord::EndGame;
    }
  }

  if (Sprite* aura = new (std::nothrow) WarpAura(x, y, shipType)) addChildFront(aura);
  if (leftScout) leftScout->setAngle(255);
  if (rightScout) rightScout->setAngle(285);
}

void PlayerShip::onEvent(Sprite* sender, int code) {
  if (sender || code != SpriteEvent::OutOfHitPoints || lost_) return;
  charge() = 0;
  if (stageTint_ && *stageTint_) (*stageTint_)->play(10001);
  vibrate(2, 250, 20);
  if (Sprite* boom = spawnObject(22, x, y, 0, 0, 0, 46, 0)) {
    if (parent)
      insertBefore(boom);
    else
      delete boom;
  }
  if (lives > 0) {
    respawn();
    --lives;
    return;
  }
  // No continues: the ship leaves the field and the game over screen follows.
  lost_ = 1;
  resetKeyRepeat();
  if (weapon) {
    weapon->state = SpriteState::Remove;
    weapon = nullptr;  // it is gone after this update
  }
  speed = 0;
  collisionLayer = CollisionLayer::Inert;
  moveBy(0, 640);
  pendingScene = gameOverScene();
}

// ---- clone and replay state -----------------------------------------------------------

PlayerShip* PlayerShip::cloneFor(const PlayerShip* old) {
  auto* s = new (std::nothrow) PlayerShip(shipStartX, shipStartY, 0, shipImageSet);
  if (!s || !old) return s;
  s->setShipType(old->shipType);
  s->hitPoints = old->hitPoints;
  s->lives = old->lives;
  s->power = old->power;
  s->setWeaponKind(old->weaponKind);
  if (s->leftScout && old->leftScout) {
    s->leftScout->weaponKind = old->leftScout->weaponKind;
    s->leftScout->upgraded = old->leftScout->upgraded;
  }
  if (s->rightScout && old->rightScout) {
    s->rightScout->weaponKind = old->rightScout->weaponKind;
    s->rightScout->upgraded = old->rightScout->upgraded;
  }
  s->bombs = old->bombs;
  s->bombGauge = old->bombGauge;
  return s;
}

void PlayerShip::saveState(PlayerState* out) const {
  if (!out) return;
  *out = PlayerState{};
  out->shield = hitPoints;
  out->lives = lives;
  out->power = power;
  out->weaponKind = weaponKind;
  out->scoutUpgraded = leftScout ? leftScout->upgraded : 0;
  out->scoutWeaponKind = leftScout ? leftScout->weaponKind : 0;
  out->bombs = bombs;
  out->bombGauge = bombGauge;
  out->score = scoreCounter;
  out->shipType = shipType;
}

// A replay file can hold anything: values the game never makes are brought
// back into range, so no table is read past its end.
void PlayerShip::loadState(const PlayerState* in) {
  if (!in) return;
  setShipType(in->shipType < 3 ? in->shipType : 0);
  hitPoints = in->shield > fullShield ? fullShield : in->shield;
  lives = in->lives;
  power = in->power > maxPower ? maxPower : in->power;
  setWeaponKind(in->weaponKind);
  for (Scout* s : {leftScout, rightScout}) {
    if (!s) continue;
    s->weaponKind = in->scoutWeaponKind ? 1 : 0;
    s->upgraded = in->scoutUpgraded ? 1 : 0;
  }
  bombs = in->bombs > maxBombs ? maxBombs : in->bombs;
  bombGauge = in->bombGauge;
  scoreCounter = in->score;
}

int PlayerShip::bounds(Rect& out, Sprite*) {
  out = Rect::make(x - 4, y - 4, x + 3, y + 4);
  return 1;
}

// ---- the frame -------------------------------------------------------------------------

void PlayerShip::dropBomb(uint16_t now) {
  if (bombs == 0 || std::abs(static_cast<int>(now) - static_cast<int>(lastBombTime)) <= 30) return;
  --bombs;
  playSound(21, 0);
  if (weaponKind == 0) {
    if (Sprite* b = newBombBurst(x, y)) addChildFront(b);
  } else {
    addToEffects(newMegaBomb(x, y));
  }
  lastBombTime = now;
}

void PlayerShip::turnScouts(int16_t d) {
  if (!leftScout || !rightScout) return;
  uint16_t a = static_cast<uint16_t>(leftScout->direction + d);
  if (a < 95) a = 95;
  if (a > 255) a = 255;
  leftScout->setAngle(a);
  rightScout->setAngle(static_cast<uint16_t>(a > 180 ? 540 - a : 180 - a));
}

void PlayerShip::consumePlayerWords(bool& fired) {
  const uint16_t now = sceneTime();
  // Each word moves pc forward and words past the program read as 0, so this ends.
  for (;;) {
    switch (scriptWord()) {
      case PlayerWord::Charge:
        fired = true;
        if (charge() < fullCharge) {
          if (++charge() == fullCharge) {
            charged = 1;
            playSound(24, 0);
          }
        } else if (difficulty == 0 && now % 32 == 0 && hitPoints < fullShield) {
          ++hitPoints;
        }
        pc += 1;
        break;
      case PlayerWord::Bomb:
        dropBomb(now);
        pc += 1;
        break;
      case PlayerWord::TurnScouts:
        turnScouts(scriptWord(1));
        pc += 2;
        break;
      case PlayerWord::EndGame:
        // Read behind the transition into the stage (a replay of a stage quit
        // there), the word waits for its end: a change started now would take
        // the place of the running one.
        if (transitionRunning) return;
        pendingScene = startTransition(stage_, titleScene(), 14);
        pc += 1;
        break;
      default:
        return;
    }
  }
}

void PlayerShip::releaseSuperShot() {
  SuperShard shards[5];
  const int n = superShotShards(power, shards);
  for (int i = 0; i < n; ++i) addToEffects(newBombShard(x, y, shards[i].direction, shards[i].big));
}

// The words a recording holds after the player's own: movement, the fly-in and
// the yield. Anything else (only an edited replay can bring it) could destroy
// the ship, jump or rewrite its registers, so the ship stops running the file.
bool PlayerShip::movementWordsSafe() const {
  if (!script || pc < 0 || static_cast<std::size_t>(pc) >= script->length) return false;
  for (int64_t i = pc; i < static_cast<int64_t>(script->length); i += 2) {
    const int16_t w = script->at(i);
    switch (w) {
      case MotionOp::Yield:
        return true;
      case MotionOp::Wait:
        return true;  // ends the step whatever its count
      case MotionOp::SetSpeed:
      case MotionOp::AddSpeed:
      case MotionOp::Grow:
      case MotionOp::SetDirection:
        break;
      case MotionOp::SetState: {
        const int16_t s = script->at(i + 1);
        if (s != SpriteState::Normal && s != SpriteState::Focused) return false;
        break;
      }
      default:
        // The player's words and anything else the interpreter does not know end
        // the step without effect; every other base operation is refused.
        return w >= 103 || w <= 0;
    }
  }
  return true;
}

bool PlayerShip::update() {
  const uint16_t now = sceneTime();
  bool fired = false;
  if (script) consumePlayerWords(fired);
  if (!fired) charge() = 0;

  if (weapon) {
    if (charge() > 0)
      weapon->setScript(nullptr);  // no fire while the button is held
    else if (!weapon->script)
      updateWeapon();
  }

  // The tint is set before a release, so the frame of the shot still shows it.
  blitParam = charged && (now & 2) ? static_cast<int16_t>(0xF800) : 0;
  if (charged && charge() == 0) {  // let go at full charge
    charged = 0;
    playSound(21, 0);
    releaseSuperShot();
  }

  if (!lost_) {
    if (currentScene && currentScene->root) currentScene->root->collide(this);
    if (damage != 0) {
      charge() = 0;
      charged = 0;
      hitsTaken = static_cast<uint16_t>(hitsTaken + 1);
    }
  }

  if (script && !movementWordsSafe()) {
    setScript(nullptr);
    speed = 0;
  }
  return Sprite::update();
}

// ---- drawing ---------------------------------------------------------------------------

void PlayerShip::drawSparkles() {
  if (charge() > 0) sparkleCountdown = static_cast<int16_t>(10 - charge() % 10);
  const int t = sparkleCountdown;
  if (t <= 0 || t >= 10) return;
  if (t == 9) {
    static constexpr uint16_t palette[6] = {0x07FF, 0xF81F, 0x07E0, 0xFFE0, 0x387F, 0xF100};
    for (uint16_t& c : sparkleColours) c = palette[sparkleRandom.next() % 6];
  }
  ImageSet* set = getImageSet(37);
  Surface* f = set ? set->frame(static_cast<uint16_t>(3 - t / 3)) : nullptr;
  if (f && f->pixels && renderTarget) {
    for (int i = 0; i < 6; ++i) {
      for (int ring = 0; ring < 2; ++ring) {
        int16_t dx, dy;
        if (ring == 0)
          polarOffset(t + 60 * i, 4 * t + 10, dx, dy);
        else
          polarOffset(t + 60 * i + 30, 2 * t + 5, dx, dy);
        blit(*renderTarget, *f, static_cast<int16_t>(x + dx - f->width / 2),
             static_cast<int16_t>(y + dy - f->height / 2), nullptr, BlitMode::OrColour, sparkleColours[2 * i + ring],
             0);
      }
    }
  }
  sparkleCountdown = static_cast<int16_t>(t - 1);
}

void PlayerShip::draw() {
  const uint16_t now = sceneTime();
  drawShadow();  // before the banking frame is chosen: the shadow lags it by a frame
  const bool moving = speed > 0;
  if (!moving || direction == 90 || direction == 270)
    frame = 0;
  else
    frame = speed <= 3 ? 1 : 2;
  const uint8_t flags = direction > 90 && direction < 270 ? BlitFlags::MirrorX : 0;

  Surface* f = imageSet ? imageSet->frame(frame) : nullptr;
  if (renderTarget && f && f->pixels) {
    Surface& dst = *renderTarget;
    const uint16_t param = hitFlash ? 0xFFFF : static_cast<uint16_t>(blitParam);
    const auto mode = static_cast<uint16_t>(blitMode);
    if (growW != 0 || growH != 0) {
      const int w = f->width + growW, h = f->height + growH;
      Rect box = Rect::make(x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h);
      if (!box.empty) blitScaled(dst, *f, box, Rect::make(0, 0, f->width, f->height), mode, param, flags);
    } else {
      const int16_t left = static_cast<int16_t>(x - f->width / 2), top = static_cast<int16_t>(y - f->height / 2);
      if (charged) {
        static constexpr uint16_t colours[4] = {0xFFFF, 0xFFE0, 0xF800, 0xFFE0};
        static constexpr int16_t lift[4] = {1, 3, 4, 3};
        blit(dst, *f, left, static_cast<int16_t>(top - lift[now & 3]), nullptr, BlitMode::Silhouette,
             colours[now & 3], flags);
      }
      blit(dst, *f, left, top, nullptr, mode, param, flags);
    }

    // Engine flames: steady while moving off the horizontal, flickering otherwise.
    int flameFrame = 0;
    if (moving && direction > 180 && direction < 360)
      flameFrame = 3;
    else if (moving && direction > 0 && direction < 180)
      flameFrame = 4;
    else
      flameFrame = (now & 3) == 0 ? 0 : (now & 3) == 2 ? 3 : 4;
    if (flameFrame) {
      if (Surface* fl = imageSet->frame(static_cast<uint16_t>(flameFrame)); fl && fl->pixels) {
        const int16_t top = static_cast<int16_t>(y + growH / 2 + 12);
        blit(dst, *fl, static_cast<int16_t>(x - growW / 2 - 6), top, nullptr, mode, 0, 0);
        blit(dst, *fl, static_cast<int16_t>(x + growW / 2 + 2), top, nullptr, mode, 0, 0);
      }
    }
  }
  if (!charged) drawSparkles();
  drawChildren();
}
