// A small linear congruential generator with 15-bit output (0..Max), the
// classic rand() recurrence. Each user that needs its own sequence (gameplay,
// effects drawn only for looks, work on the loader thread) keeps an instance.
#pragma once

#include <cstdint>

class Random {
 public:
  static constexpr int Max = 32767;

  explicit Random(uint32_t seed = 1) : state_(seed) {}
  void seed(uint32_t s) { state_ = s; }
  uint32_t state() const { return state_; }
  // The next value, 0..Max.
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_;
};
