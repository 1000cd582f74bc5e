#include "engine/sound.h"

// Placeholder until the mixer lands.
void soundInit() {}
void stopMixer() {}
void playSound(int, int) {}
void playMusic(int) {}
void stopMusic(int) {}
