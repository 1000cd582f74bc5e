// Motion programs: signed 16-bit words run one step per frame by Sprite::update.
#pragma once

#include <cstddef>
#include <cstdint>

// A program and its length. Programs are data that lives for the whole run; the
// length lets the interpreter treat a program counter outside it as Halt, which
// matters because the player's program is recorded input read back from files.
struct MotionScript {
  const int16_t* words = nullptr;
  std::size_t length = 0;

  int16_t at(int64_t i) const { return i >= 0 && static_cast<std::size_t>(i) < length ? words[i] : 0; }
};

namespace MotionOp {
enum : int16_t {
  Destroy = 1,
  Yield = 2,
  SetSpeed = 3,
  AddSpeed = 4,
  Wait = 5,
  SetReg = 6,
  AddReg = 7,
  Loop = 8,
  AbsReg = 9,
  SetPos = 10,
  Jump = 11,
  Grow = 12,
  GrowWidth = 13,
  GrowHeight = 14,
  SetImage = 15,
  SetFrame = 16,
  SetState = 17,
  SetCollisionLayer = 18,
  SetScript = 19,
  ChildScript = 20,
  ChildSpeed = 21,
  Halt = 22,
  RemoveBelow = 23,
  WaitTime = 24,
  SpinMode = 25,
  SetSpin = 26,
  AddSpin = 27,
  PlaySound = 28,
  PlayMusic = 29,
  StopMusic = 30,
  SetDirection = 101,
  AddDirection = 102,
};
}

// Builds a program from named operations, one a line, with labels so that jump
// and loop targets are not hand-counted:
//   constexpr auto prog = script::assemble<N>({script::setReg(0, 6), script::label(1), script::wait(20),
//                                             script::addSpeed(1), script::loop(0, 1), script::halt()});
// A bare number is one word, for the words of a runner class of its own.
namespace script {

// A program over a word array of the program's data.
template <std::size_t N>
constexpr MotionScript view(const int16_t (&words)[N]) {
  return {words, N};
}

// One operation: up to six words, one of which may stand for a label's word
// index; or, with no words, the definition of a label at this place.
struct Item {
  static constexpr std::size_t maxWords = 6;
  int32_t words[maxWords] = {};
  uint8_t count = 0;
  int8_t refAt = -1;    // which word is a label reference
  int16_t defines = -1;  // a label defined here
  constexpr Item(int word) : words{word}, count(1) {}
  // kind 0 word, 1 label definition, 2 label reference
  constexpr Item(int32_t v, uint8_t kind) : words{v}, count(kind == 1 ? 0 : 1) {
    if (kind == 1) defines = static_cast<int16_t>(v);
    if (kind == 2) refAt = 0;
  }
  template <class... W>
  static constexpr Item of(W... w) {
    Item it(0);
    it.count = 0;
    ((it.words[it.count++] = static_cast<int32_t>(w)), ...);
    return it;
  }
  // The same words, the last of which is label id's word index.
  template <class... W>
  static constexpr Item withRef(int id, W... w) {
    Item it = of(w..., id);
    it.refAt = static_cast<int8_t>(it.count - 1);
    return it;
  }
};
constexpr Item label(int id) { return {id, uint8_t{1}}; }
constexpr Item ref(int id) { return {id, uint8_t{2}}; }
// Any operation by its words, for runner classes with opcodes of their own.
template <class... W>
constexpr Item op(W... w) {
  return Item::of(w...);
}

// Base operations (every sprite).
constexpr Item destroy() { return op(MotionOp::Destroy); }
constexpr Item yield() { return op(MotionOp::Yield); }
constexpr Item speed(int n) { return op(MotionOp::SetSpeed, n); }
constexpr Item addSpeed(int n) { return op(MotionOp::AddSpeed, n); }
constexpr Item wait(int frames) { return op(MotionOp::Wait, frames); }
constexpr Item setReg(int r, int n) { return op(MotionOp::SetReg, r, n); }
constexpr Item addReg(int r, int n) { return op(MotionOp::AddReg, r, n); }
// Register r counts down; back to the label while it is not 0.
constexpr Item loop(int r, int toLabel) { return Item::withRef(toLabel, MotionOp::Loop, r); }
constexpr Item absReg(int r) { return op(MotionOp::AbsReg, r); }
constexpr Item moveTo(int x, int y) { return op(MotionOp::SetPos, x, y); }
constexpr Item jump(int toLabel) { return Item::withRef(toLabel, MotionOp::Jump); }
constexpr Item grow(int n) { return op(MotionOp::Grow, n); }
constexpr Item growWidth(int n) { return op(MotionOp::GrowWidth, n); }
constexpr Item growHeight(int n) { return op(MotionOp::GrowHeight, n); }
constexpr Item image(int id) { return op(MotionOp::SetImage, id); }
constexpr Item frame(int n) { return op(MotionOp::SetFrame, n); }
constexpr Item state(int n) { return op(MotionOp::SetState, n); }
constexpr Item layer(int n) { return op(MotionOp::SetCollisionLayer, n); }
constexpr Item runProgram(int id) { return op(MotionOp::SetScript, id); }
constexpr Item childProgram(int id) { return op(MotionOp::ChildScript, id); }
constexpr Item childSpeed(int n) { return op(MotionOp::ChildSpeed, n); }
constexpr Item halt() { return op(MotionOp::Halt); }
constexpr Item removeBelow(int y) { return op(MotionOp::RemoveBelow, y); }
// Waits for the scene's frame counter.
constexpr Item untilTime(int t) { return op(MotionOp::WaitTime, t); }
constexpr Item spinMode(int f) { return op(MotionOp::SpinMode, f); }
constexpr Item spin(int a) { return op(MotionOp::SetSpin, a); }
constexpr Item addSpin(int a) { return op(MotionOp::AddSpin, a); }
constexpr Item sound(int slot, int repeats) { return op(MotionOp::PlaySound, slot, repeats); }
constexpr Item music(int slot) { return op(MotionOp::PlayMusic, slot); }
constexpr Item stopMusic(int slot) { return op(MotionOp::StopMusic, slot); }
constexpr Item heading(int a) { return op(MotionOp::SetDirection, a); }
constexpr Item turn(int a) { return op(MotionOp::AddDirection, a); }

// Emitter operations (Emitter, and Formation through it).
constexpr Item shot(int kind, int script, int extra, int image) { return op(100, kind, script, extra, image); }
constexpr Item shotSpeed(int v) { return op(103, v); }
constexpr Item addShotSpeed(int v) { return op(104, v); }
constexpr Item fan(int n, int step, int offset) { return op(105, n, step, offset); }
constexpr Item fire() { return op(106); }
constexpr Item into(int list) { return op(107, list); }
constexpr Item aim(int a) { return op(108, a); }
constexpr Item addAim(int d) { return op(109, d); }
constexpr Item fire(int dx, int dy) { return op(110, dx, dy); }
constexpr Item addFlag(int f) { return op(111, f); }
constexpr Item shotLoop(int r, int toLabel) { return Item::withRef(toLabel, 112, r); }
// A shot at a screen position, from an emitter standing at the field's centre
// (the stage timelines).
constexpr Item place(int x, int y) { return fire(x - 120, y - 160); }

// Formation operations.
constexpr Item count(int kills) { return op(200, kills); }
constexpr Item waitClear() { return op(201); }

template <std::size_t N>
struct Program {
  int16_t words[N] = {};
  std::size_t length = 0;
  MotionScript view() const { return {words, length}; }
};

// N is an upper bound on the number of words.
template <std::size_t N, std::size_t M>
constexpr Program<N> assemble(const Item (&items)[M]) {
  Program<N> p{};
  int32_t labels[64] = {};
  std::size_t n = 0;
  for (std::size_t i = 0; i < M; ++i) {
    if (items[i].defines >= 0) labels[items[i].defines] = static_cast<int32_t>(n);
    n += items[i].count;
  }
  n = 0;
  for (std::size_t i = 0; i < M; ++i)
    for (std::size_t k = 0; k < items[i].count; ++k)
      p.words[n++] = static_cast<int16_t>(static_cast<int>(k) == items[i].refAt ? labels[items[i].words[k]]
                                                                                : items[i].words[k]);
  p.length = n;
  return p;
}

}  // namespace script
