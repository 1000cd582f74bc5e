/*
 * Holds the global tables that map small integer ids to content, and creates objects through
 * registered factories. Register functions store a pointer at its id, growing the table when
 * needed, and lookups read it back without growing anything. The tables keep bare pointers, so
 * whatever is registered must outlive its use. Image sets alone go through atomic access, as two
 * threads share that table.
 */
#include "engine/registry.h"

#include <atomic>

PtrArray<ObjectFactoryEntry> objectFactories;
PtrArray<const MotionScript> motionScriptTable;
PtrArray<ImageSet> imageSetTable;
PtrArray<FontDescriptor> fontTable;
PtrArray<FillStyle> fillStyleTable;
PtrArray<const char> messageTable;

namespace {
ObjectFactoryEntry factoryEntries[256];
}

void reserveImageSets() { imageSetTable.reserve(imageSetCapacity); }

void registerObjectKind(uint16_t kind, ObjectFactory make) {
  if (kind >= 256) return;
  factoryEntries[kind].make = make;
  // The table points into the fixed factoryEntries array, so registering a kind again replaces its
  // factory in place.
  objectFactories.at(kind) = &factoryEntries[kind];
}
void registerMotionScript(uint16_t id, const MotionScript* program) { motionScriptTable.at(id) = program; }
void registerImageSet(uint16_t id, ImageSet* set) {
  // The loader thread stores entries while the UI thread reads them.
  ImageSet*& slot = imageSetTable.at(id);
  // Pairs with the acquire load in getImageSet: a reader that sees this pointer also sees what the
  // loader wrote to the set before registering it.
  std::atomic_ref<ImageSet*>(slot).store(set, std::memory_order_release);
}
void registerFont(uint16_t id, FontDescriptor* font) { fontTable.at(id) = font; }
void registerFillStyle(uint16_t id, FillStyle* style) { fillStyleTable.at(id) = style; }
void registerMessage(uint16_t id, const char* text) { messageTable.at(id) = text; }

Sprite* spawnObject(int kind, int x, int y, int p1, int p2, int p3, int p4, int p5) {
  if (kind < 0) return nullptr;
  ObjectFactoryEntry* e = objectFactories.get(static_cast<std::size_t>(kind));
  if (!e || !e->make) return nullptr;
  return e->make(x, y, p1, static_cast<uint16_t>(p2), static_cast<uint16_t>(p3), static_cast<uint16_t>(p4),
                 static_cast<uint16_t>(p5));
}

ImageSet* getImageSet(uint16_t id) {
  // slot() checks the capacity, not the count, which the loader thread may be changing.
  ImageSet** slot = imageSetTable.slot(id);
  if (!slot) return nullptr;
  return std::atomic_ref<ImageSet*>(*slot).load(std::memory_order_acquire);
}
const MotionScript* getMotionScript(uint16_t id) { return motionScriptTable.get(id); }
FontDescriptor* getFont(uint16_t id) { return fontTable.get(id); }
FillStyle* getFillStyle(uint16_t id) { return fillStyleTable.get(id); }
const char* getMessageText(uint16_t id) { return messageTable.get(id); }

void registerEngineMessages() {
  registerMessage(0, "");
  registerMessage(1, "STAGE %d");
  registerMessage(2, "LEVEL %d");
  registerMessage(3, "Dec 18 2026");  // a fixed build stamp keeps builds reproducible
  registerMessage(5, "GAME OVER");
  registerMessage(6, "WARNING");
}
