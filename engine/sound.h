// Software sound mixer: 32 sound slots, 32 voices, one 22050 Hz mono stream.
#pragma once

#include <cstdint>

void soundInit();
void stopMixer();
void playSound(int slot, int repeats);
void playMusic(int slot);
void stopMusic(int slot);
