/*
 * Carries one node of the scene tree through a frame: input, damage, motion script, movement,
 * children, drawing, plus collision between pairs. tick chains handleInput, update and draw;
 * update applies the damage that collide stored, runs script operations until one ends the step,
 * then moves the sprite along with its children. Siblings form a circular list entered through the
 * parent's firstChild, and deleting a sprite deletes its children and clears the SpriteRefs to it.
 * A script or an update can free its own sprite, so after a false or Gone result the object must
 * not be touched.
 */
#include "engine/sprite.h"

#include <vector>

#include "engine/blitter.h"
#include "engine/collision_walk.h"
#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/surface.h"

Sprite::Sprite(int16_t x_, int16_t y_, int16_t speed_, uint16_t direction_, uint16_t scriptId,
               uint16_t imageSetId)
    : x(x_), y(y_), speed(speed_), direction(direction_) {
  script = getMotionScript(scriptId);
  setImageSet(getImageSet(imageSetId));
}

// Leaves the old target's list before joining the new one at its head, because next_ can serve
// just one list at a time. A null s only detaches.
void SpriteRef::reset(Sprite* s) {
  if (target_) {
    for (SpriteRef** at = &target_->refs_.first; *at; at = &(*at)->next_)
      if (*at == this) {
        *at = next_;
        break;
      }
  }
  target_ = s;
  next_ = nullptr;
  if (s) {
    next_ = s->refs_.first;
    s->refs_.first = this;
  }
}

// References are cleared first, then the sprite leaves its ring and parent, and its children go
// last.
Sprite::~Sprite() {
  for (SpriteRef* r = refs_.first; r;) {
    SpriteRef* n = r->next_;
    r->target_ = nullptr;
    r->next_ = nullptr;
    r = n;
  }
  refs_.first = nullptr;
  next->prev = prev;
  prev->next = next;
  // The parent's child walk relies on this: it never repairs firstChild itself.
  if (parent && parent->firstChild == this) parent->firstChild = next != this ? next : nullptr;
  prev = next = this;
  // firstChild and each child's parent are nulled before the delete, so a child's destructor does
  // not reach back into this half-destroyed sprite. The next link is read early because the delete
  // frees c. Deleted siblings unlink themselves, so the final child is the one whose next is
  // itself.
  Sprite* c = firstChild;
  firstChild = nullptr;
  while (c) {
    Sprite* n = c->next;
    bool last = n == c;
    c->parent = nullptr;
    delete c;
    if (last) break;
    c = n;
  }
}

void Sprite::setImageSet(ImageSet* set) {
  imageSet = set;
  // A null set, or one without a frame 0, still replaces the old set but leaves the previous width
  // and height in place.
  if (set && set->frame(0)) {
    width = set->width();
    height = set->height();
  }
}

// Restarts at word 0 and drops a half-done wait and the movement phase. The registers keep their
// values, so one program can leave them for the next.
void Sprite::setScript(const MotionScript* program) {
  script = program;
  pc = 0;
  waitCount = 0;
  stepPhase = 0;
}

void Sprite::setScriptId(uint16_t id) { setScript(getMotionScript(id)); }

// Returns the field's own storage, so a write through the pointer changes the sprite at once.
// Signed fields are seen as uint16_t; callers cast back where the sign matters.
uint16_t* Sprite::reg(int n) {
  switch (n) {
    case 0:
    case 1:
    case 2:
    case 3:
      return reinterpret_cast<uint16_t*>(&r[n]);
    case 4:
      return reinterpret_cast<uint16_t*>(&speed);
    case 5:
      return &direction;
    case 6:
      return &spinAngle;
    case 7:
      return &spinFlag;
    case 8:
      return &hitPoints;
    case 9:
      return reinterpret_cast<uint16_t*>(&word1);
    case 10:
      return reinterpret_cast<uint16_t*>(&word2);
    case 11:
      return &damage;
    default:
      return nullptr;
  }
}

// ---- linking ------------------------------------------------------------------

void Sprite::insertBefore(Sprite* s) {
  // s must stand alone here: its old prev and next are overwritten, and a ring it still belonged
  // to would not be repaired.
  s->prev = prev;
  s->next = this;
  prev->next = s;
  prev = s;
  s->parent = parent;
}

void Sprite::insertAfter(Sprite* s) {
  s->next = next;
  s->prev = this;
  next->prev = s;
  next = s;
  s->parent = parent;
}

void Sprite::addChildFront(Sprite* s) {
  // The place before the first child is also the back of the ring, so it is moving firstChild that
  // makes s the front.
  if (firstChild) firstChild->insertBefore(s);
  firstChild = s;
  s->parent = this;
}

void Sprite::addChildBack(Sprite* s) {
  // Links s in the same place as addChildFront but leaves firstChild alone, so s comes last in a
  // walk along next. Into an empty holder, s enters as a ring of one.
  if (firstChild)
    firstChild->insertBefore(s);
  else
    firstChild = s;
  s->parent = this;
}

// The flag is ignored. New children go to the front, so drawChildren paints them beneath their
// older siblings.
void Sprite::addChild(Sprite* child, int) { addChildFront(child); }

// ---- the motion-script interpreter ---------------------------------------------

namespace {

// Continue runs the next operation in the same step, End stops until the next update, and Gone
// says the sprite was deleted. Each handler moves pc itself, by the length of its operation
// including the operands.
enum Step { Continue, End, Gone };

using OpHandler = Step (*)(Sprite& s);

inline int16_t operand(const Sprite& s, int i) { return s.scriptWord(i); }

Step opDestroy(Sprite& s) {
  delete &s;
  return Gone;
}
Step opYield(Sprite& s) {
  s.pc += 1;
  return End;
}
Step opSetSpeed(Sprite& s) {
  s.speed = operand(s, 1);
  s.pc += 2;
  return Continue;
}
Step opAddSpeed(Sprite& s) {
  s.speed = static_cast<int16_t>(s.speed + operand(s, 1));
  s.pc += 2;
  return Continue;
}
// Stays on the same word, counting one per update. With operand 3, the first two updates count 1
// and 2, the third resets the count and moves pc, and the following operation runs in the fourth.
// Operands of 1 or less cost one update.
Step opWait(Sprite& s) {
  s.waitCount = static_cast<int16_t>(s.waitCount + 1);
  if (s.waitCount >= operand(s, 1)) {
    s.waitCount = 0;
    s.pc += 2;
  }
  return End;
}
Step opSetReg(Sprite& s) {
  if (uint16_t* r = s.reg(operand(s, 1))) *r = static_cast<uint16_t>(operand(s, 2));
  s.pc += 3;
  return Continue;
}
Step opAddReg(Sprite& s) {
  if (uint16_t* r = s.reg(operand(s, 1))) *r = static_cast<uint16_t>(*r + operand(s, 2));
  s.pc += 3;
  return Continue;
}
// Counts the register down before testing it: a start value of 3 jumps back twice, so a body ahead
// of this word runs three times. A target of 0 or more is an absolute word; a negative one is
// relative to this operation, so -6 at pc 20 goes to 14.
Step opLoop(Sprite& s) {
  uint16_t* r = s.reg(operand(s, 1));
  int16_t t = operand(s, 2);
  // A register outside the file counts as exhausted, so the loop falls through.
  if (r && --*r != 0)
    s.pc = t >= 0 ? t : s.pc + t;
  else
    s.pc += 3;
  return Continue;
}
Step opAbsReg(Sprite& s) {
  if (uint16_t* r = s.reg(operand(s, 1))) {
    int16_t v = static_cast<int16_t>(*r);
    *r = static_cast<uint16_t>(v < 0 ? -v : v);
  }
  s.pc += 2;
  return Continue;
}
Step opSetPos(Sprite& s) {
  s.x = operand(s, 1);
  s.y = operand(s, 2);
  s.pc += 3;
  return Continue;
}
// The target is absolute, unlike the negative targets of opLoop. Outside the program scriptWord
// reads 0, so runScript ends every step there.
Step opJump(Sprite& s) {
  s.pc = operand(s, 1);
  return Continue;
}
Step opGrow(Sprite& s) {
  int16_t n = operand(s, 1);
  s.growW = static_cast<int16_t>(s.growW + n);
  s.growH = static_cast<int16_t>(s.growH + n);
  s.pc += 2;
  return Continue;
}
Step opGrowWidth(Sprite& s) {
  s.growW = static_cast<int16_t>(s.growW + operand(s, 1));
  s.pc += 2;
  return Continue;
}
Step opGrowHeight(Sprite& s) {
  s.growH = static_cast<int16_t>(s.growH + operand(s, 1));
  s.pc += 2;
  return Continue;
}
Step opSetImage(Sprite& s) {
  s.setImageSet(getImageSet(static_cast<uint16_t>(operand(s, 1))));
  s.pc += 2;
  return Continue;
}
Step opSetFrame(Sprite& s) {
  uint16_t n = static_cast<uint16_t>(operand(s, 1));
  // From 10000 up the operand names a register: 10002 shows the frame number held in register 2. A
  // register that does not exist reads as 0.
  s.frame = n >= 10000 ? static_cast<uint16_t>(s.regValue(n - 10000)) : n;
  s.pc += 2;
  return Continue;
}
Step opSetState(Sprite& s) {
  s.state = static_cast<uint8_t>(operand(s, 1));
  s.pc += 2;
  return Continue;
}
Step opSetCollisionLayer(Sprite& s) {
  s.collisionLayer = operand(s, 1);
  s.pc += 2;
  return Continue;
}
// setScript has already put pc at 0, so no length is added, and the new program begins within the
// same step.
Step opSetScript(Sprite& s) {
  s.setScriptId(static_cast<uint16_t>(operand(s, 1)));
  return s.script ? Continue : End;
}
// Reaches direct children only, and skips those on layer 0. Children update after their parent's
// script, so the new program starts in this same frame.
Step opChildScript(Sprite& s) {
  uint16_t id = static_cast<uint16_t>(operand(s, 1));
  if (Sprite* c = s.firstChild) {
    do {
      if (c->collisionLayer != 0) c->setScriptId(id);
      c = c->next;
    } while (c != s.firstChild);
  }
  s.pc += 2;
  return Continue;
}
Step opChildSpeed(Sprite& s) {
  int16_t n = operand(s, 1);
  if (Sprite* c = s.firstChild) {
    do {
      if (c->collisionLayer != 0) c->speed = n;
      c = c->next;
    } while (c != s.firstChild);
  }
  s.pc += 2;
  return Continue;
}
// pc stays on this word, so later steps end here too until something else sets the script or pc.
Step opHalt(Sprite&) { return End; }
Step opRemoveBelow(Sprite& s) {
  // Only marks the sprite. The program runs on, and update deletes the sprite at the start of its
  // next call.
  if (s.y > operand(s, 1)) s.state = SpriteState::Remove;
  s.pc += 2;
  return Continue;
}
Step opWaitTime(Sprite& s) {
  // The time is unsigned, the operand signed like every operand: a negative
  // time has always passed.
  const int now = currentScene ? currentScene->time : 0;
  // The step ends even when the time has come, so the operation after this one runs an update
  // later.
  if (now >= operand(s, 1)) s.pc += 2;
  return End;
}
Step opSpinMode(Sprite& s) {
  s.spinFlag = operand(s, 1) != 0 ? 1 : 0;
  // Spin starts from the current heading whether the mode goes on or off, so switching it on
  // causes no jump in the picture.
  s.spinAngle = s.direction;
  s.pc += 2;
  return Continue;
}
Step opSetSpin(Sprite& s) {
  s.spinAngle = static_cast<uint16_t>(operand(s, 1));
  s.pc += 2;
  return Continue;
}
Step opAddSpin(Sprite& s) {
  s.spinAngle = static_cast<uint16_t>(s.spinAngle + operand(s, 1));
  // One subtraction folds sums from 360 to 719: 350 plus 20 makes 370, stored as 10.
  if (s.spinAngle >= 360) s.spinAngle = static_cast<uint16_t>(s.spinAngle - 360);
  s.pc += 2;
  return Continue;
}
Step opPlaySound(Sprite& s) {
  playSound(operand(s, 1), operand(s, 2) & 0xFF);
  s.pc += 3;
  return Continue;
}
Step opPlayMusic(Sprite& s) {
  playMusic(operand(s, 1));
  s.pc += 2;
  return Continue;
}
Step opStopMusic(Sprite& s) {
  stopMusic(operand(s, 1));
  s.pc += 2;
  return Continue;
}
Step opSetDirection(Sprite& s) {
  s.direction = static_cast<uint16_t>(operand(s, 1));
  s.pc += 2;
  return Continue;
}
Step opAddDirection(Sprite& s) {
  s.direction = static_cast<uint16_t>(s.direction + operand(s, 1));
  if (s.direction >= 360) s.direction = static_cast<uint16_t>(s.direction - 360);
  s.pc += 2;
  return Continue;
}

// Table size, for words 0 to 102. runScript checks each word against it before indexing.
constexpr int opCount = 103;
// Filled at compile time, with opHalt first and the known operations written over it, so no entry
// is a null pointer.
struct OpTable {
  OpHandler ops[opCount] = {};
  constexpr OpTable() {
    for (auto& op : ops) op = opHalt;  // 0, 31-100: not base operations
    ops[MotionOp::Destroy] = opDestroy;
    ops[MotionOp::Yield] = opYield;
    ops[MotionOp::SetSpeed] = opSetSpeed;
    ops[MotionOp::AddSpeed] = opAddSpeed;
    ops[MotionOp::Wait] = opWait;
    ops[MotionOp::SetReg] = opSetReg;
    ops[MotionOp::AddReg] = opAddReg;
    ops[MotionOp::Loop] = opLoop;
    ops[MotionOp::AbsReg] = opAbsReg;
    ops[MotionOp::SetPos] = opSetPos;
    ops[MotionOp::Jump] = opJump;
    ops[MotionOp::Grow] = opGrow;
    ops[MotionOp::GrowWidth] = opGrowWidth;
    ops[MotionOp::GrowHeight] = opGrowHeight;
    ops[MotionOp::SetImage] = opSetImage;
    ops[MotionOp::SetFrame] = opSetFrame;
    ops[MotionOp::SetState] = opSetState;
    ops[MotionOp::SetCollisionLayer] = opSetCollisionLayer;
    ops[MotionOp::SetScript] = opSetScript;
    ops[MotionOp::ChildScript] = opChildScript;
    ops[MotionOp::ChildSpeed] = opChildSpeed;
    ops[MotionOp::Halt] = opHalt;
    ops[MotionOp::RemoveBelow] = opRemoveBelow;
    ops[MotionOp::WaitTime] = opWaitTime;
    ops[MotionOp::SpinMode] = opSpinMode;
    ops[MotionOp::SetSpin] = opSetSpin;
    ops[MotionOp::AddSpin] = opAddSpin;
    ops[MotionOp::PlaySound] = opPlaySound;
    ops[MotionOp::PlayMusic] = opPlayMusic;
    ops[MotionOp::StopMusic] = opStopMusic;
    ops[MotionOp::SetDirection] = opSetDirection;
    ops[MotionOp::AddDirection] = opAddDirection;
  }
};
constexpr OpTable opTable;

}  // namespace

// Hitting the operation limit is no error: the step ends with pc where it stands and the next
// update resumes there. Without a script it returns true at once.
bool Sprite::runScript() {
  for (int n = 0; n < maxOpsPerStep && script; ++n) {
    int16_t w = scriptWord();
    if (w < 1 || w >= opCount) return true;  // unknown words end the step, pc stays
    switch (opTable.ops[w](*this)) {
      case Continue:
        break;
      case End:
        return true;
      // The sprite is freed memory now, so this has to return before the loop condition reads
      // script again.
      case Gone:
        return false;
    }
  }
  return true;
}

// The sprite's own step is added to whatever its parent put into moveX and moveY, then handed down
// before its own update. If the parent moves by 3 and the child's own step is 2, the child moves
// by 5. A speed of 0 or less adds no step of its own.
void Sprite::moveAndUpdateChildren() {
  if (speed > 0) {
    int16_t dx, dy;
    polarStep(stepPhase, direction, speed, dx, dy);
    moveX = static_cast<int16_t>(moveX + dx);
    moveY = static_cast<int16_t>(moveY + dy);
  }
  updateChildRing(*this, [this](Sprite* c) {
    c->moveX = moveX;
    c->moveY = moveY;
    return c->update();
  });
  // Position changes after the children have run, so during their update they still see the
  // parent's old position.
  x = static_cast<int16_t>(x + moveX);
  y = static_cast<int16_t>(y + moveY);
  moveX = moveY = 0;
}

// Removal comes first, so a sprite marked Remove takes no more damage and runs no more script.
// False means it is freed, and callers must stop using it.
bool Sprite::update() {
  if (state == SpriteState::Remove) {
    delete this;
    return false;
  }
  if (damage == 0) {
    hitFlash = 0;
  } else {
    // Damage equal to the hit points already counts as out: 10 points less 4 leaves 6, but less 10
    // raises the event. An onEvent override must leave the sprite alive, since fields are written
    // right after the call.
    if (damage < hitPoints) {
      hitPoints = static_cast<uint16_t>(hitPoints - damage);
    } else {
      hitPoints = 0;
      onEvent(nullptr, SpriteEvent::OutOfHitPoints);
    }
    damage = 0;
    hitFlash = 1;
  }
  if (script && !runScript()) return false;
  moveAndUpdateChildren();
  return true;
}

// ---- other virtual operations ------------------------------------------------------

void Sprite::moveBy(int16_t dx, int16_t dy) {
  // Shifts the whole subtree immediately, separate from the moveX and moveY that update applies.
  x = static_cast<int16_t>(x + dx);
  y = static_cast<int16_t>(y + dy);
  if (Sprite* c = firstChild) {
    do {
      c->moveBy(dx, dy);
      c = c->prev;
    } while (c != firstChild);
  }
}

bool Sprite::handleInput() {
  if (state == SpriteState::Focused) {
    if (keyPressed(VK::Down)) {
      moveFocus(false, true);
      return true;
    }
    if (keyPressed(VK::Up)) {
      moveFocus(false, false);
      return true;
    }
  }
  // Asks the first child, then the others from the back of the ring. The first one to handle the
  // input ends the search, so one key press does not act twice.
  if (Sprite* c = firstChild) {
    do {
      if (c->handleInput()) return true;
      c = c->prev;
    } while (c != firstChild);
  }
  return false;
}

// Swaps state with the nearest sibling in the wanted state, going round the ring. With flag false
// this sprite gives Focused to a Normal sibling; with flag true it takes Focused from the sibling
// that has it. Hidden siblings are passed over, and with no match nothing changes.
void Sprite::moveFocus(bool flag, bool towardsPrev) {
  uint8_t wanted = flag ? 1 : 0;
  for (Sprite* s = towardsPrev ? prev : next; s != this; s = towardsPrev ? s->prev : s->next) {
    if (s->state == wanted) {
      s->state = flag ? 0 : 1;
      state = wanted;
      return;
    }
  }
}

// Hidden suppresses the whole subtree's drawing, while update and handleInput still run. Children
// are drawn after their parent and so lie on top of it.
void Sprite::draw() {
  if (state == SpriteState::Hidden) return;
  drawSelf();
  drawChildren();
}

void Sprite::drawChildren() {
  if (Sprite* c = firstChild) {
    do {
      c->draw();
      c = c->next;
    } while (c != firstChild);
  }
}

void Sprite::onEvent(Sprite*, int) {}

void Sprite::tick() {
  handleInput();
  if (!update()) return;
  draw();
}

// Sets of other kinds leave flags untouched, so drawSelf keeps the sprite's stored blitFlags for
// them. Collision and shadow pass useSpin false and get the frame for direction even while the
// sprite spins.
Surface* Sprite::currentFrame(bool useSpin, uint8_t& flags) const {
  if (!imageSet) return nullptr;
  if (imageSet->kind == ImageSet::Rotated)
    return imageSet->frameFor(useSpin && (spinFlag & 0xFF) ? spinAngle : direction, flags);
  return imageSet->frame(frame);
}

void Sprite::drawSelf() {
  if (!imageSet || !renderTarget) return;
  Surface* f = currentFrame(true, blitFlags);
  if (!f || !f->pixels) return;
  uint16_t param = hitFlash == 1 ? 0xFFFF : static_cast<uint16_t>(blitParam);
  if (growW == 0 && growH == 0) {
    blit(*renderTarget, *f, static_cast<int16_t>(x - f->width / 2), static_cast<int16_t>(y - f->height / 2),
         nullptr, static_cast<uint16_t>(blitMode), param, blitFlags);
    return;
  }
  // Growth is added to the frame size and split evenly around the centre: width 32 with growW 8
  // gives 40, drawn from x - 20 to x + 20. Halving drops the odd pixel, so 33 becomes a box 32
  // wide.
  uint16_t w = static_cast<uint16_t>(growW + f->width), h = static_cast<uint16_t>(growH + f->height);
  int16_t hw = static_cast<int16_t>(w / 2), hh = static_cast<int16_t>(h / 2);
  Rect box;
  box.left = static_cast<int16_t>(x - hw);
  box.top = static_cast<int16_t>(y - hh);
  box.right = static_cast<int16_t>(x + hw);
  box.bottom = static_cast<int16_t>(y + hh);
  if (box.updateEmpty()) return;
  blitScaled(*renderTarget, *f, box, Rect::make(0, 0, f->width, f->height), static_cast<uint16_t>(blitMode), param,
             blitFlags);
}

void Sprite::drawShadow() {
  if (!imageSet || !renderTarget) return;
  uint8_t flags = 0;
  Surface* f = currentFrame(false, flags);
  if (!f || !f->pixels) return;
  // Pulls the shadow an eighth of the way towards (120, 160): x = 40 becomes 50. Taking off a
  // quarter of the width centres a picture of half size, so a 32-wide frame starts at 42.
  int16_t left = static_cast<int16_t>(x + ((120 - x) >> 3) - f->width / 4);
  int16_t top = static_cast<int16_t>(y + ((160 - y) >> 3) - f->height / 4);
  blit(*renderTarget, *f, left, top, nullptr, BlitMode::Shadow, 0, flags);
}

// Uses the size of frame 0 plus growth, not that of the current frame. Returning 0 sends collide
// on to the pixel test.
int Sprite::bounds(Rect& out, Sprite*) {
  uint16_t w = static_cast<uint16_t>(growW + width), h = static_cast<uint16_t>(growH + height);
  int16_t hw = static_cast<int16_t>(w / 2), hh = static_cast<int16_t>(h / 2);
  out.left = static_cast<int16_t>(x - hw);
  out.top = static_cast<int16_t>(y - hh);
  out.right = static_cast<int16_t>(x + hw);
  out.bottom = static_cast<int16_t>(y + hh);
  out.updateEmpty();
  return 0;
}

// ---- collision ----------------------------------------------------------------------

namespace {

// Neighbouring layers meet, in either order: 3 with 2 and 4, 5 with 4 and 6. The extra pairs of
// layer 7 count only when it is the mover.
bool layersPair(int32_t t, int32_t m) { return t == m + 1 || t + 1 == m || (m == 7 && (t == 2 || t == 4)); }

// One scratch mask reused by every test: an allocation failure mid-game would
// turn hits into misses and break replays.
Surface& scratchMask(int w, int h) {
  static Surface s;
  static std::vector<uint16_t> store;
  std::size_t n = static_cast<std::size_t>(w) * h;
  // The store grows but never shrinks, and it keeps the last test's pixels, so the caller has to
  // fill the mask. The next call reuses the same surface.
  if (store.size() < n) store.resize(n);
  s.pixels = store.data();
  s.width = static_cast<uint16_t>(w);
  s.height = static_cast<uint16_t>(h);
  s.resetClip();
  return s;
}

// Draws (or tests) a sprite's collision frame into the mask at its box.
int maskBlit(Surface& mask, Sprite& s, Surface& f, uint8_t flags, const Rect& box, uint16_t mode) {
  if (s.growW == 0 && s.growH == 0) return blit(mask, f, box.left, box.top, nullptr, mode, 0, flags);
  return blitScaled(mask, f, box, Rect::make(0, 0, f.width, f.height), mode, 0, flags);
}

}  // namespace

// Children are tested first, and a hit on one ends the test without trying this sprite itself.
// Otherwise the checks go from cheap to costly: layers, boxes, then pixels.
bool Sprite::collide(Sprite* m) {
  if (collideChildRing(*this, [m](Sprite* c) { return c->collide(m); })) return true;
  if (!layersPair(collisionLayer, m->collisionLayer)) return false;
  Rect rM, rT, rI;
  int fM = m->bounds(rM, this);
  int fT = bounds(rT, m);
  if (Rect::intersect(rT, rM, rI)) return false;
  // When this sprite's box is solid, overlapping boxes are enough and the pixels are skipped.
  if (fT != 1) {
    Surface& mask = scratchMask(rI.right - rI.left, rI.bottom - rI.top);
    if (fM == 1) {
      mask.fill(0xFFFF);
    } else {
      uint8_t flags = 0;
      Surface* f = m->currentFrame(false, flags);
      if (!f || !f->pixels) return false;
      mask.fill(0);
      // Moves the box into mask coordinates, whose origin is the corner of the intersection: a
      // left edge of 96 against 100 becomes -4.
      rM.offset(static_cast<int16_t>(-rI.left), static_cast<int16_t>(-rI.top));
      maskBlit(mask, *m, *f, flags, rM, BlitMode::Mask);
    }
    uint8_t flags = 0;
    Surface* f = currentFrame(false, flags);
    if (!f || !f->pixels) return false;
    rT.offset(static_cast<int16_t>(-rI.left), static_cast<int16_t>(-rI.top));
    // A nonzero result from the overlap test means the pictures do not touch.
    if (maskBlit(mask, *this, *f, flags, rT, BlitMode::OverlapTest) != 0) return false;
  }
  // Each side takes the other's hit points as damage, summed over several hits and subtracted in
  // its next update. Hit points 5 against 20 leave the second with 15 and the first with none.
  damage = static_cast<uint16_t>(damage + m->hitPoints);
  m->damage = static_cast<uint16_t>(m->damage + hitPoints);
  hitFlash = 1;
  m->hitFlash = 1;
  return true;
}
