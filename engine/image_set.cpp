#include "engine/image_set.h"

// Placeholder until image sets land.
ImageSet::ImageSet(uint16_t n) : count(n), frames(new Surface*[n ? n : 1]()) {}
ImageSet::ImageSet(uint16_t, uint16_t n) : ImageSet(n) {}
ImageSet::~ImageSet() { delete[] frames; }
Surface* ImageSet::frameFor(uint16_t value, uint8_t&) { return frame(value); }
void ImageSet::loadFrames(uint16_t, uint16_t) {}
void ImageSet::addStrip(uint16_t, uint16_t, uint16_t) {}
