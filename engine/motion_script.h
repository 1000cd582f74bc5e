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

// Builds a program from words, with labels so jump targets are not hand-counted:
//   constexpr auto prog = script::assemble<N>({... , script::label(1), ..., 11, script::ref(1)});
namespace script {

// A program over a word array of the program's data.
template <std::size_t N>
constexpr MotionScript view(const int16_t (&words)[N]) {
  return {words, N};
}

struct Item {
  int32_t value;
  uint8_t kind;  // 0 word, 1 label definition, 2 label reference
  constexpr Item(int word) : value(word), kind(0) {}
  constexpr Item(int32_t v, uint8_t k) : value(v), kind(k) {}
};
constexpr Item label(int id) { return {id, uint8_t{1}}; }
constexpr Item ref(int id) { return {id, uint8_t{2}}; }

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
    if (items[i].kind == 1)
      labels[items[i].value] = static_cast<int32_t>(n);
    else
      ++n;
  }
  n = 0;
  for (std::size_t i = 0; i < M; ++i) {
    if (items[i].kind == 0)
      p.words[n++] = static_cast<int16_t>(items[i].value);
    else if (items[i].kind == 2)
      p.words[n++] = static_cast<int16_t>(labels[items[i].value]);
  }
  p.length = n;
  return p;
}

}  // namespace script
