// The scene-graph node and base of every object: position, motion script,
// movement, damage, picture, collision layer and a ring of children.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"
#include "engine/rect.h"

class ImageSet;
struct Surface;

namespace CollisionLayer {
enum : int32_t { Inert = 0, Ground = 2, PlayerShot = 3, Air = 4, Player = 5, EnemyShot = 6, Blast = 7 };
}

namespace SpriteState {
enum : uint8_t { Normal = 0, Focused = 1, Remove = 3, Hidden = 4 };
}

namespace SpriteEvent {
enum : int { Destroyed = 0, OutOfHitPoints = 3 };
}

class SpriteRef;

class Sprite {
 public:
  Sprite(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);

  // The eleven virtual operations, in their fixed order.
  virtual ~Sprite();
  virtual void moveBy(int16_t dx, int16_t dy);
  virtual bool handleInput();
  virtual bool update();  // false: the sprite destroyed itself
  virtual void draw();
  virtual void onEvent(Sprite* sender, int code);
  virtual void drawShadow();
  virtual void tick();
  virtual bool collide(Sprite* mover);
  virtual void addChild(Sprite* child, int flag);
  virtual int bounds(Rect& out, Sprite* other);  // 1: the whole box is solid

  void setScript(const MotionScript* program);
  void setScriptId(uint16_t id);
  void setSpeed(int16_t n) { speed = n; }
  void setImageSet(ImageSet* set);  // also takes the size of frame 0
  void moveFocus(bool flag, bool towardsPrev);
  void insertBefore(Sprite* s);
  void insertAfter(Sprite* s);
  void addChildFront(Sprite* s);
  void addChildBack(Sprite* s);
  void drawSelf();
  void drawChildren();

  // The frame shown for the sprite's heading or frame number, with the
  // orientation flags it needs; null when there is nothing to draw.
  Surface* currentFrame(bool useSpin, uint8_t& flags) const;

  // Register n of the script's register file (0-3 scratch, 4 speed, 5 direction,
  // 6 spin angle, 7 spin flag, 8 hit points, 9-10 the free words, 11 damage);
  // null outside it.
  uint16_t* reg(int n);
  int16_t regValue(int n) {
    uint16_t* r = reg(n);
    return r ? static_cast<int16_t>(*r) : 0;
  }
  // Word at pc + offset of the current program; 0 (no operation) outside it.
  int16_t scriptWord(int offset = 0) const { return script ? script->at(static_cast<int64_t>(pc) + offset) : 0; }
  // An operand that may name a register: n >= 10000 reads register n - 10000.
  int16_t valueOrReg(int16_t n) { return n >= 10000 ? regValue(n - 10000) : n; }

  int32_t collisionLayer = 0;
  int16_t x = 0, y = 0;
  uint16_t width = 0, height = 0;
  int16_t growW = 0, growH = 0;
  int16_t moveX = 0, moveY = 0;
  int16_t waitCount = 0;
  int16_t stepPhase = 0;
  int32_t pc = 0;
  int16_t r[4] = {};
  int16_t speed = 0;
  uint16_t direction = 0;
  uint16_t spinAngle = 0;
  uint16_t spinFlag = 0;  // only the low byte counts
  uint16_t hitPoints = 0;
  int16_t word1 = 0, word2 = 0;  // free for subclasses
  uint16_t damage = 0;
  uint8_t hitFlash = 0;
  uint8_t blitFlags = 0;
  const MotionScript* script = nullptr;
  ImageSet* imageSet = nullptr;
  uint16_t frame = 0;
  int16_t blitMode = 0;
  int16_t blitParam = 0;
  Sprite* parent = nullptr;
  Sprite* prev = this;
  Sprite* next = this;
  Sprite* firstChild = nullptr;
  uint8_t state = 0;
  // A sweep made a score gem of this enemy shot: it is gone and gives no other.
  bool swept = false;

 protected:
  // Runs the base interpreter from pc until an operation ends the step.
  // Returns false when the program destroyed the sprite (it is gone).
  bool runScript();
  // Steps 4-6 of the update: polar move, children, apply the move.
  void moveAndUpdateChildren();

 private:
  friend class SpriteRef;
  // Bound on the operations of one step: recorded input read back from a file
  // can hold a jump to itself, which must not hang the game. The fuzzing build
  // stops sooner, so that such a loop costs the fuzzer microseconds a frame.
#ifdef SKYLANCE_FUZZING
  static constexpr int maxOpsPerStep = 1 << 8;
#else
  static constexpr int maxOpsPerStep = 1 << 16;
#endif

  // The references kept to this sprite, cleared when it goes. A copy of a
  // sprite is referred to by nobody.
  struct RefList {
    SpriteRef* first = nullptr;
    RefList() = default;
    RefList(const RefList&) {}
    RefList& operator=(const RefList&) { return *this; }
  } refs_;
};

// A sprite kept by an object that does not own it, such as a gauge reading its
// boss: it reads null once the sprite is destroyed, whichever of the two goes
// first.
class SpriteRef {
 public:
  SpriteRef() = default;
  explicit SpriteRef(Sprite* s) { reset(s); }
  ~SpriteRef() { reset(nullptr); }
  SpriteRef(const SpriteRef&) = delete;
  SpriteRef& operator=(const SpriteRef&) = delete;

  void reset(Sprite* s);
  Sprite* get() const { return target_; }

 private:
  friend class Sprite;
  Sprite* target_ = nullptr;
  SpriteRef* next_ = nullptr;
};

// A SpriteRef to a sprite of class T.
template <class T>
class SpriteHandle : public SpriteRef {
 public:
  SpriteHandle() = default;
  explicit SpriteHandle(T* s) : SpriteRef(s) {}
  void reset(T* s) { SpriteRef::reset(s); }
  SpriteHandle& operator=(T* s) {
    reset(s);
    return *this;
  }
  T* get() const { return static_cast<T*>(SpriteRef::get()); }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
};

// One frame's walk over holder's children: visit(child) updates it and returns
// false when the child destroyed itself. Every child in the ring when the walk
// starts and still there is visited exactly once, whichever child goes; a child
// a sibling links in right after itself, or at the back, is visited too. The
// walk runs past the child that was last at the start rather than stopping at
// firstChild, since a first child that goes moves firstChild on to the very
// sprite the walk visits next.
template <class Visit>
void updateChildRing(Sprite& holder, Visit&& visit) {
  Sprite* c = holder.firstChild;
  if (!c) return;
  Sprite* const last = c->prev;
  bool pastLast = false;
  for (;;) {
    Sprite* oldNext = c->next;
    bool alone = oldNext == c;
    if (c == last) pastLast = true;
    Sprite* after;
    if (visit(c)) {
      after = c->next;
    } else {
      // Its destructor moved holder.firstChild on if it was first. An only
      // child's old next is itself, freed now.
      if (alone || !holder.firstChild) return;
      after = oldNext;
    }
    if (pastLast && after == holder.firstChild) return;
    c = after;
  }
}
