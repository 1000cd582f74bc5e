// The six content registries keyed by small integers, and spawnObject.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"
#include "engine/ptr_array.h"

class Sprite;
class ImageSet;
struct FontDescriptor;
struct FillStyle;

using ObjectFactory = Sprite* (*)(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);

// A factory is stored as a pointer to this record, so every registry holds pointers.
struct ObjectFactoryEntry {
  ObjectFactory make;
};

extern PtrArray<ObjectFactoryEntry> objectFactories;
extern PtrArray<const MotionScript> motionScriptTable;
extern PtrArray<ImageSet> imageSetTable;
extern PtrArray<FontDescriptor> fontTable;
extern PtrArray<FillStyle> fillStyleTable;
extern PtrArray<const char> messageTable;

// Reserved before the loader thread starts, so that it never reallocates the
// image-set registry while the UI thread reads it.
constexpr std::size_t imageSetCapacity = 128;
void reserveImageSets();

void registerObjectKind(uint16_t kind, ObjectFactory make);
void registerMotionScript(uint16_t id, const MotionScript* program);
void registerImageSet(uint16_t id, ImageSet* set);
void registerFont(uint16_t id, FontDescriptor* font);
void registerFillStyle(uint16_t id, FillStyle* style);
void registerMessage(uint16_t id, const char* text);

// Lookups never grow a registry: an id that was never registered gives null.
Sprite* spawnObject(int kind, int x, int y, int p1, int p2, int p3, int p4, int p5);
ImageSet* getImageSet(uint16_t id);
const MotionScript* getMotionScript(uint16_t id);
FontDescriptor* getFont(uint16_t id);
FillStyle* getFillStyle(uint16_t id);
const char* getMessageText(uint16_t id);

// The engine's own messages (0-3, 5, 6).
void registerEngineMessages();
