// Stand-ins for the settings bytes until the settings file lands.
#include <cstdint>

uint8_t musicVolume = 4, effectsVolume = 4, vibrationOn = 1;
