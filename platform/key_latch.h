// Held state of the device's keys as both backends report it to isKeyHeld.
//
// The game polls keys once a frame, and menus count a press on its release, so a
// key that goes down and up between two frames would never be seen. Such a press
// is latched: it reads as held for the whole of the next frame, then as up. Keys
// still down at a frame read as held with no latch, so holding adds no delay.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

class KeyLatch {
 public:
  // Several desktop keys and buttons may stand for one device key: it is down
  // while any of them is.
  void press(uint16_t vk) {
    if (vk >= kKeys) return;
    if (down_[vk] < 255) ++down_[vk];
    pressedSinceFrame_[vk] = 1;
  }
  void release(uint16_t vk) {
    if (vk >= kKeys) return;
    if (down_[vk]) --down_[vk];  // a release whose press went to another window
  }
  // State only, with no latch (tests set keys this way).
  void set(uint16_t vk, bool held) {
    if (vk >= kKeys) return;
    down_[vk] = held ? 1 : 0;
    if (!held) latched_[vk] = pressedSinceFrame_[vk] = 0;
  }
  // A frame is about to run: presses already released since the last frame are
  // shown through it.
  void frame() {
    for (unsigned k = 0; k < kKeys; ++k) {
      latched_[k] = pressedSinceFrame_[k] && !down_[k];
      pressedSinceFrame_[k] = 0;
    }
  }
  bool down(uint16_t vk) const { return vk < kKeys && down_[vk]; }
  bool held(uint16_t vk) const { return vk < kKeys && (down_[vk] || latched_[vk]); }
  void clear() { *this = KeyLatch{}; }

 private:
  static constexpr unsigned kKeys = 256;  // virtual key codes are one byte
  std::array<uint8_t, kKeys> down_{};
  std::array<uint8_t, kKeys> pressedSinceFrame_{};
  std::array<uint8_t, kKeys> latched_{};
};

}  // namespace platform
