/*
 * Runs the firing words of a sprite's program ahead of the base interpreter. Emitter::update
 * consumes its own words in a row within one frame and leaves pc on the first word it doesn't
 * know, which Sprite::update then takes. Shots are built from the settings that earlier words
 * stored, so SetShot, speed and aim must come before the word that fires. Formation handles its
 * two extra words before passing on to Emitter, and counts kills through onEvent.
 */
#include "engine/sprites/emitter.h"

#include <new>

#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sprites/bullet.h"
#include "engine/ways_up.h"

namespace {
// A program of emitter words alone never ends its step; this bounds the damage.
constexpr int maxEmitterOpsPerStep = 1 << 16;
}  // namespace

Emitter::Emitter(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                 uint16_t imageSetId, uint16_t target_)
    : Sprite(x_, y_, speed_, direction_, scriptId, imageSetId), target(target_) {}

Emitter::~Emitter() = default;

void Emitter::fire(int16_t fromX, int16_t fromY, int angle) {
  // C goes before B: bullet kinds read (program, image set, strength and extra).
  Sprite* shot = spawnObject(shotKind, fromX, fromY, shotSpeed, angle, shotA, shotC, shotB);
  if (!shot) return;
  Sprite* into = this;
  // Until addChild the shot belongs to this method, so it is deleted when there is no scene or no
  // such layer.
  if (target != ownChildren) into = currentScene ? currentScene->layer(target) : nullptr;
  if (!into) {
    delete shot;
    return;
  }
  into->addChild(shot, addFlag);
}

bool Emitter::update() {
  if (!script) return Sprite::update();
  for (int n = 0; n < maxEmitterOpsPerStep; ++n) {
    auto arg = [this](int i) { return scriptWord(i); };
    switch (static_cast<uint16_t>(scriptWord())) {
      case EmitterOp::SetShot:
        shotKind = static_cast<uint16_t>(arg(1));
        shotA = static_cast<uint16_t>(arg(2));
        shotB = static_cast<uint16_t>(arg(3));
        shotC = static_cast<uint16_t>(arg(4));
        pc += 5;
        break;
      case EmitterOp::SetShotSpeed:
        shotSpeed = arg(1);
        pc += 2;
        break;
      case EmitterOp::AddShotSpeed:
        shotSpeed = static_cast<int16_t>(shotSpeed + arg(1));
        pc += 2;
        break;
      case EmitterOp::Fan: {
        // Operands are read relative to pc and so must be fetched before pc moves. With aim 90,
        // count 3, step 20 and offset -20 the shots head for 70, 90 and 110; a count of 0 or less
        // fires nothing.
        const int count = valueOrReg(arg(1)), step = valueOrReg(arg(2));
        int angle = foldAngleOnce(aim + valueOrReg(arg(3)));
        pc += 4;
        for (int i = 0; i < count; ++i) {
          fire(x, y, angle);
          angle = foldAngleOnce(angle + step);
        }
        break;
      }
      case EmitterOp::Fire:
        pc += 1;
        fire(x, y, aim);
        break;
      case EmitterOp::SetTarget:
        target = static_cast<uint16_t>(arg(1));
        pc += 2;
        break;
      case EmitterOp::SetAim:
        if (arg(1) == aimAtSubject) {
          Sprite* s = currentScene ? currentScene->subject : nullptr;
          // Without a scene or a subject the aim falls back to 90.
          aim = s ? angleOf(static_cast<int16_t>(s->x - x), static_cast<int16_t>(s->y - y)) : 90;
        } else {
          aim = static_cast<uint16_t>(arg(1));
        }
        pc += 2;
        break;
      case EmitterOp::AddAim:
        aim = static_cast<uint16_t>(aim + arg(1));
        if (aim >= 360) aim = static_cast<uint16_t>(aim - 360);
        pc += 2;
        break;
      case EmitterOp::FireAt: {
        const int16_t fx = static_cast<int16_t>(x + arg(1)), fy = static_cast<int16_t>(y + arg(2));
        pc += 3;
        fire(fx, fy, aim);
        break;
      }
      case EmitterOp::SetAddFlag:
        addFlag = arg(1) >= 1 ? 1 : 0;
        pc += 2;
        break;
      case EmitterOp::Loop: {
        // The jump target is an absolute position in the program. A register holding 3 jumps back
        // twice and then falls through, so a body placed before this word runs three times. Load
        // at least 1: a 0 wraps to 65535 and keeps jumping.
        uint16_t* r = reg(arg(1));
        // A register outside the file counts as exhausted, as in the base loop.
        if (r && --*r != 0)
          pc = arg(2);
        else
          pc += 3;
        break;
      }
      default:
        return Sprite::update();
    }
  }
  // Reached only when the limit is used up; the base update still gets its turn this frame.
  return Sprite::update();
}

// ---- Formation -------------------------------------------------------------------

Formation::Formation(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
                     uint16_t imageSetId, uint16_t followScriptId)
    : Emitter(x_, y_, speed_, direction_, scriptId, imageSetId, ownChildren), followScript(followScriptId) {
  // Lets the program fire with the formation's own heading and speed before it sets any.
  aim = direction_;
  shotSpeed = speed_;
}

Formation::~Formation() = default;

bool Formation::update() {
  if (script) {
    // Formation words are recognised only when pc rests on them at the start of an update. Met
    // later in the frame, they go from Emitter::update to Sprite::update unhandled.
    while (static_cast<uint16_t>(scriptWord()) == FormationOp::SetCount) {
      remaining = static_cast<uint16_t>(scriptWord(1));
      pc += 2;
    }
    // Only the formation's own ring counts, so shots sent to a layer by SetTarget don't hold the
    // wait. Once the ring is empty, the words after it run in the same frame.
    if (static_cast<uint16_t>(scriptWord()) == FormationOp::WaitClear && !firstChild) pc += 1;
  }
  return Emitter::update();
}

void Formation::onEvent(Sprite* sender, int code) {
  if (code != SpriteEvent::Destroyed) return;
  // From 0 the count wraps to 65535, so a late kill never pays twice.
  remaining = static_cast<uint16_t>(remaining - 1);
  // With a count of 3 the third kill gets past this line; the follow program then starts where
  // that last member was, if the sender is known.
  if (remaining != 0) return;
  if (sender) {
    x = sender->x;
    y = sender->y;
  }
  setScriptId(followScript);
  uint16_t& score = gameScoreCounter();
  score = static_cast<uint16_t>(score + bonusTens);
}

// ---- factories -------------------------------------------------------------------

Sprite* createEmitter(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                      uint16_t p5) {
  return new (std::nothrow) Emitter(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(speed),
                                    direction, scriptId, imageSetId, p5);
}

Sprite* createFormation(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                        uint16_t p5) {
  return new (std::nothrow) Formation(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                      static_cast<int16_t>(speed), direction, scriptId, imageSetId, p5);
}
