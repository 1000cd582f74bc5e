// Keys, pad, stylus and the folder where the program keeps its files.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/platform.h"

namespace VK {
constexpr uint16_t LButton = platform::keys::Stylus;
constexpr uint16_t Return = platform::keys::Return;
constexpr uint16_t Left = platform::keys::Left, Up = platform::keys::Up;
constexpr uint16_t Right = platform::keys::Right, Down = platform::keys::Down;
}  // namespace VK

extern uint16_t lastKeyCode;       // last key-down of this frame; cleared after it
extern char lastTypedLetter;       // 'a'-'z' a desktop key typed this frame, else 0; cleared after it
extern uint16_t stylusDownX, stylusDownY;
extern uint8_t doubleTapFlag;
struct StylusTarget {
  int16_t x = 0, y = 0;  // x 0 = no target
};
extern StylusTarget stylusTarget;

bool isKeyDown(uint16_t vk);
// One event per press: none on the press itself, then after more than 250 ms,
// then every more than 100 ms, and one on release. One key is tracked at a time.
bool keyPressed(uint16_t vk);
void resetKeyRepeat();
int padAngle();  // 8-way heading from the pad, or -1
void stylusPos(uint16_t& x, uint16_t& y);
// Maps a device position to the 240x320 field (only the 240x240 screen differs).
void mapStylus(int16_t devX, int16_t devY, uint16_t& x, uint16_t& y);
int stylusAngle(int16_t x, int16_t y);
bool takeDoubleTap();
bool doubleTapHeld();

std::filesystem::path appDirectory();
std::filesystem::path appFilePath(const std::filesystem::path& name);
