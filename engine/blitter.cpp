#include "engine/blitter.h"

// Placeholder until the blitter lands: draws nothing.
int blit(Surface&, const Surface&, int16_t, int16_t, const Rect*, uint16_t, uint16_t, uint8_t) { return 1; }
int blitScaled(Surface&, const Surface&, const Rect&, const Rect&, uint16_t, uint16_t, uint8_t) { return 1; }
